// A saver screen with fixed settings, ticking in memory: what the native renderer and the X11 host
// run. It starts as the saver does, black or over the picture, and each Tick is one tick of the
// saver's timer on a window of the same size.
#pragma once

#include <cstdint>

#include "settings_rules.h"
#include "surface.h"
#include "tick_scheduler.h"

struct ScreenSettings {
  std::int32_t count = kCountDefault;
  std::int32_t size = kSizeDefault;
  bool blackBackground = true;
};

class CrystalScreen final : private TickHost {
 public:
  // picture: the desktop as captured at the start, drawn at (0, 0) when the background is not
  // black; none stands for black.
  CrystalScreen(int width, int height, const ScreenSettings& settings,
                const Surface* picture = nullptr);
  CrystalScreen(const CrystalScreen&) = delete;
  CrystalScreen& operator=(const CrystalScreen&) = delete;

  // One tick; returns the part of the screen it changed.
  PixelRect Tick();
  // What the screen shows now.
  const Surface& Shown() const { return screen_; }
  const CrystalParams& LastCrystal() const { return last_; }

 private:
  std::int32_t CrystalCount() override { return settings_.count; }
  std::int32_t CrystalSize() override { return settings_.size; }
  std::int32_t CrystalSizeMinimum() override { return kSizeMin; }
  bool BlackBackground() override { return settings_.blackBackground; }
  Surface& Screen() override { return screen_; }
  const Surface& Picture() override { return picture_; }
  void Present(const PixelRect& changed) override { changed_ = changed; }

  ScreenSettings settings_;
  Surface screen_;
  Surface picture_;
  PixelRect changed_;
  CrystalParams last_{};
};
