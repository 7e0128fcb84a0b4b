#include "crystal_screen.h"

CrystalScreen::CrystalScreen(Surface& screen, const Surface& picture, bool blackBackground,
                             std::int32_t* outsideCount)
    : screen_(&screen), picture_(&picture), count_(outsideCount ? outsideCount : &ownCount_) {
  DrawBackground(screen, picture, blackBackground);
}

TickResult CrystalScreen::Tick(const TickSettings& settings) {
  return RunTick(*screen_, *picture_, settings, *count_);
}

void CrystalScreen::Reshape(Surface& screen, const Surface& picture, bool blackBackground) {
  screen_ = &screen;
  picture_ = &picture;
  *count_ = 0;
  DrawBackground(screen, picture, blackBackground);
}
