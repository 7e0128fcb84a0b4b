/*
 * Advances the screen one tick and passes on only the changed rectangles.
 */
#include "hack_tick.h"

std::span<const PixelRect> TickScreen(CrystalScreen& screen, const TickSettings& settings) {
  return screen.Tick(settings).changed;
}
