#include "crystal_screen.h"

CrystalScreen::CrystalScreen(int width, int height, const ScreenSettings& settings,
                             const Surface* picture)
    : settings_(settings), screen_(width, height), picture_(width, height) {
  if (picture != nullptr) {
    picture_.CopyFrom(*picture);
  }
  if (!settings_.blackBackground) {
    screen_.CopyFrom(picture_);
  }
}

PixelRect CrystalScreen::Tick() {
  changed_ = {};
  last_ = RunTick(*this);
  return changed_;
}
