// The saver's screen tick by tick, from the start of a fresh run.
#pragma once

#include <cstdint>
#include <functional>

#include "surface.h"
#include "tick_rules.h"

// Runs `ticks` ticks of a new saver screen of width x height pixels from the random seed a new
// process starts with, so that every call gives the same screens. The picture, which must be of
// the screen's size, is the background when settings say it is not black. `visit` sees the start as
// tick 0, then the screen after each tick; it returns false to stop early.
void RenderScreens(std::int32_t width, std::int32_t height, const TickSettings& settings,
                   const Surface* picture, std::int32_t ticks,
                   const std::function<bool(std::int32_t tick, const Surface& screen)>& visit);
