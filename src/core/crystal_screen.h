// The saver's screen as every host runs it: its own state over pixels the host owns and shows (a
// DIB section, an X image, a page's buffer). The host makes it when the saver starts, ticks it on
// its own clock with the settings of that moment, shows what each tick changed, and reshapes it
// when its pixels change size.
#pragma once

#include <cstdint>

#include "surface.h"
#include "tick_scheduler.h"

class CrystalScreen {
 public:
  // Borrows screen and picture, which the host keeps alive until the next Reshape or the end of
  // this object, and draws the background on the screen: black, or the picture. The picture is
  // what a wipe puts back when the settings are not black, of any size, drawn at (0, 0).
  // outsideCount: a count of crystals the host keeps beyond one screen (the Windows saver's
  // DrawnCount), or none for this screen's own, which starts at 0.
  CrystalScreen(Surface& screen, const Surface& picture, bool blackBackground,
                std::int32_t* outsideCount = nullptr);
  CrystalScreen(const CrystalScreen&) = delete;
  CrystalScreen& operator=(const CrystalScreen&) = delete;

  // One tick of the saver's timer.
  TickResult Tick(const TickSettings& settings);
  // A new screen over new pixels, such as a resized window's: the background drawn, no crystals
  // counted.
  void Reshape(Surface& screen, const Surface& picture, bool blackBackground);

  const Surface& Shown() const { return *screen_; }
  // Crystals on the screen since its start or its last wipe.
  std::int32_t Drawn() const { return *count_; }

 private:
  Surface* screen_;
  const Surface* picture_;
  std::int32_t ownCount_ = 0;
  std::int32_t* count_;
};
