// The saver's screen as every host runs it: its own state over pixels the host owns and shows (a
// DIB section, an X image, a page's buffer). The host makes it when the saver starts or its
// pixels change size, ticks it on its own clock with the settings of that moment, and shows what
// each tick changed.
#pragma once

#include <cstdint>
#include <vector>

#include "surface.h"
#include "tick_rules.h"

// What a host keeps of the saver beyond one screen, when it keeps anything: the count of crystals
// since the last wipe and the random seed (the Windows saver's DrawnCount and RandomSeed, which
// last as long as its program).
struct CarriedState {
  std::int32_t& drawnCount;
  std::uint32_t& randomSeed;
};

class CrystalScreen {
 public:
  // Borrows screen and picture, which the host keeps alive as long as this object, and draws the
  // background on the screen: black, or the picture. The picture is what a wipe puts back when
  // the settings are not black, of any size, drawn at (0, 0).
  // The screen's count and seed are its own, both 0 at its start.
  CrystalScreen(Surface& screen, const Surface& picture, bool blackBackground);
  // The host's count and seed, which the screen goes on from and leaves where its ticks took them.
  CrystalScreen(Surface& screen, const Surface& picture, bool blackBackground,
                const CarriedState& carried);
  CrystalScreen(const CrystalScreen&) = delete;
  CrystalScreen& operator=(const CrystalScreen&) = delete;

  // One tick of the saver's timer: the wipe to the background if due, the count, the parameters
  // and the crystal.
  TickResult Tick(const TickSettings& settings);

 private:
  // Whether the wipe took the whole screen.
  bool Wipe(bool blackBackground);
  void Remember(const PixelRect& drawn);

  Surface& screen_;
  const Surface& picture_;
  bool blackShown_;  // the background the screen shows under its crystals
  // The rectangles drawn on since the last wipe, none within another, while their summed area is
  // below the screen's; past that, the next wipe restores the whole screen.
  std::vector<PixelRect> drawn_;
  std::int64_t drawnArea_ = 0;
  bool wipeWhole_ = false;
  std::vector<PixelRect> changed_;  // what the last tick changed
  std::int32_t ownCount_ = 0;
  std::uint32_t ownSeed_ = 0;
  std::int32_t& count_;
  std::uint32_t& seed_;
};
