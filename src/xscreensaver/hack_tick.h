// One tick of the hack's screen, in a file of its own: the benchmark's floor build links the hack
// with a tick of its own in its place.
#pragma once

#include <span>

#include "crystal_screen.h"

// Ticks the screen; gives what the tick changed, valid until the screen's next tick.
std::span<const PixelRect> TickScreen(CrystalScreen& screen, const TickSettings& settings);
