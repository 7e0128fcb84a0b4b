/*
 * Steps the seed modulo 2^32, then scales it by multiply-and-shift, so its high bits weigh most.
 */
#include "random_source.h"

std::int32_t RandomInt(std::uint32_t& seed, std::int32_t range) {
  constexpr std::uint32_t kMultiplier = 134775813;  // 0x08088405
  seed = seed * kMultiplier + 1;
  const std::uint64_t product =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(range)) * seed;
  return static_cast<std::int32_t>(product >> 32);
}
