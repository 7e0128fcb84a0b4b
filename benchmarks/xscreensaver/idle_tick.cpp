// The floor build's tick: the hack's own wake-ups on its own clock, with nothing drawn or shown.
#include "hack_tick.h"

std::span<const PixelRect> TickScreen(CrystalScreen& /*screen*/, const TickSettings& /*settings*/) {
  return {};
}
