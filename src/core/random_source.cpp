#include "random_source.h"

std::uint32_t RandomSeed = 0;

namespace {
constexpr std::uint32_t kMultiplier = 134775813;  // 0x08088405
}  // namespace

std::int32_t RandomInt(std::int32_t range) {
  RandomSeed = RandomSeed * kMultiplier + 1;
  const std::uint64_t product =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(range)) * RandomSeed;
  return static_cast<std::int32_t>(product >> 32);
}
