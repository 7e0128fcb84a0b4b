/*
 * Passes one and the same surface to visit after each tick, so a visitor that needs a screen later
 * must copy it before returning.
 */
#include "render_screen.h"

#include "crystal_screen.h"

void RenderScreens(std::int32_t width, std::int32_t height, const TickSettings& settings,
                   const Surface* picture, std::int32_t ticks,
                   const std::function<bool(std::int32_t tick, const Surface& screen)>& visit) {
  Surface shown(width, height);
  // Stands in for a null picture, which must not be dereferenced.
  const Surface none(0, 0);
  CrystalScreen screen(shown, picture != nullptr ? *picture : none, settings.blackBackground);
  if (!visit(0, shown)) {
    return;
  }
  for (std::int32_t tick = 1; tick <= ticks; ++tick) {
    screen.Tick(settings);
    if (!visit(tick, shown)) {
      return;
    }
  }
}
