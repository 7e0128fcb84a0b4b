// The saver's one pseudo-random source: a seed that only RandomInt changes. The Windows saver
// keeps its seed for the whole program; every other host's screen keeps its own.
#pragma once

#include <cstdint>

// Advances the seed once and returns a number in 0 .. range - 1 (0 when range is 0). Inline: the
// renderer draws one for every point of a crystal.
inline std::int32_t RandomInt(std::uint32_t& seed, std::int32_t range) {
  constexpr std::uint32_t kMultiplier = 134775813;  // 0x08088405
  seed = seed * kMultiplier + 1;
  const std::uint64_t product =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(range)) * seed;
  return static_cast<std::int32_t>(product >> 32);
}
