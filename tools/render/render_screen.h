// The saver's screen tick by tick, from the start of a fresh run.
#pragma once

#include <cstdint>
#include <functional>

#include "crystal_screen.h"
#include "surface.h"

// Runs `ticks` ticks of a saver screen of width x height pixels from the state a new process
// starts in (RandomSeed and DrawnCount at 0), so that every call gives the same screens. The
// picture, which must be of the screen's size, is the background when settings say it is not
// black. `visit` sees the start as tick 0, then the screen after each tick; it returns false to
// stop early.
void RenderScreens(std::int32_t width, std::int32_t height, const ScreenSettings& settings,
                   const Surface* picture, std::int32_t ticks,
                   const std::function<bool(std::int32_t tick, const Surface& screen)>& visit);
