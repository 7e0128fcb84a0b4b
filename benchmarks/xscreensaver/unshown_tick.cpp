// The unshown build's tick: the crystals drawn into the image as the hack draws them, with nothing
// reported changed, so nothing is shown; beside the hack and its floor it parts drawing from
// showing.
#include "hack_tick.h"

std::span<const PixelRect> TickScreen(CrystalScreen& screen, const TickSettings& settings) {
  screen.Tick(settings);
  return {};
}
