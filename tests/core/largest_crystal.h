// The worst case of the renderer, for the tests and benchmarks that measure or bound it.
#pragma once

#include "crystal.h"

// The largest crystal the tick's ranges allow, at (0, 0): 9 arms of Length 258 with 21 steps,
// sprouting from the first point, full sub-branches at every third and half the steps for them;
// 20 178 segments. Tests and benchmarks place it where they need it.
inline constexpr CrystalParams kLargestCrystal{.X = 0,
                                               .Y = 0,
                                               .Arms = 9,
                                               .BaseAngle = 45,
                                               .Spread = 40,
                                               .Length = 258,
                                               .Steps = 21,
                                               .FirstStep = 1,
                                               .Period = 2,
                                               .LengthBase = 2,
                                               .StepDivisor = 2,
                                               .SpikeLength = 5,
                                               .LengthFactor = 5.0 / 14,
                                               .Jitter = 2};
