// The program's one pseudo-random source.
#pragma once

#include <cstdint>

// Program-wide seed: 0 at start, changed only by RandomInt.
extern std::uint32_t RandomSeed;

// Advances RandomSeed once and returns a number in 0 .. range - 1 (0 when range is 0).
std::int32_t RandomInt(std::int32_t range);
