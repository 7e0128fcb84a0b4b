// A starting point for tests that draw one branch: each sets only what it is about.
#pragma once

#include "crystal.h"

// A bare pale grey line of 100 pixels straight down from (0, 0), without steps; a spread of 90
// keeps whatever grows from it on the axes.
inline constexpr BranchParams kBareBranch{.X = 0,
                                          .Y = 0,
                                          .Angle = 0,
                                          .Spread = 90,
                                          .Length = 100,
                                          .Steps = 0,
                                          .FirstStep = 1,
                                          .Period = 2,
                                          .LengthBase = 2,
                                          .StepDivisor = 2,
                                          .SpikeLength = 1,
                                          .LengthFactor = 1.0,
                                          .Jitter = 2,
                                          .Colour = 0x00C0C0C0,
                                          .SubColour = 0x00C0C0C0};
