#include "render_screen.h"

#include <utility>

#include "random_source.h"
#include "tick_scheduler.h"

void RenderScreens(std::int32_t width, std::int32_t height, const ScreenSettings& settings,
                   const Surface* picture, std::int32_t ticks,
                   const std::function<bool(std::int32_t tick, const Surface& screen)>& visit) {
  RandomSeed = 0;
  DrawnCount = 0;
  CrystalScreen screen(width, height, settings, picture);
  // Read through a const view: the non-const Screen() is the tick's own, and private.
  const Surface& shown = std::as_const(screen).Screen();
  if (!visit(0, shown)) {
    return;
  }
  for (std::int32_t tick = 1; tick <= ticks; ++tick) {
    screen.Tick();
    if (!visit(tick, shown)) {
      return;
    }
  }
}
