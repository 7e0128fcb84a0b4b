// The saver's one pseudo-random source: a seed that only RandomInt changes. The Windows saver
// keeps its seed for the whole program; every other host's screen keeps its own.
#pragma once

#include <cstdint>

// Advances the seed once and returns a number in 0 .. range - 1 (0 when range is 0).
std::int32_t RandomInt(std::uint32_t& seed, std::int32_t range);
