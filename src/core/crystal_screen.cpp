#include "crystal_screen.h"

#include <cstddef>
#include <vector>

#include "surface_canvas.h"

namespace {

// Whether inner, not empty, lies within outer.
bool Holds(const PixelRect& outer, const PixelRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

CrystalScreen::CrystalScreen(Surface& screen, const Surface& picture, bool blackBackground)
    : CrystalScreen(screen, picture, blackBackground, {ownCount_, ownSeed_}) {}

CrystalScreen::CrystalScreen(Surface& screen, const Surface& picture, bool blackBackground,
                             const CarriedState& carried)
    : screen_(screen),
      picture_(picture),
      blackShown_(blackBackground),
      count_(carried.drawnCount),
      seed_(carried.randomSeed) {
  DrawBackground(screen, picture, blackBackground);
}

TickResult CrystalScreen::Tick(const TickSettings& settings) {
  TickResult result;
  changed_.clear();
  bool wipedWhole = false;
  if (WipeDue(settings.count, count_)) {
    wipedWhole = Wipe(settings.blackBackground);
    count_ = 0;
    result.wiped = true;
  }
  ++count_;
  result.crystal = DrawCrystalParams(seed_, screen_.Width(), screen_.Height(), settings.size,
                                     settings.sizeMinimum);
  SurfaceCanvas canvas(screen_);
  DrawCrystal(canvas, seed_, result.crystal);
  result.crystalRect = canvas.Changed();
  Remember(result.crystalRect);
  // After a whole-screen wipe, the screen's rectangle holds the crystal's.
  if (!wipedWhole) {
    changed_.push_back(result.crystalRect);
  }
  result.changed = changed_;
  return result;
}

// What the crystals covered goes back to the background, which is all that differs from it;
// the whole screen when they covered as much as it, or when the background itself changes.
bool CrystalScreen::Wipe(bool blackBackground) {
  const bool whole = wipeWhole_ || blackBackground != blackShown_;
  if (whole) {
    DrawBackground(screen_, picture_, blackBackground);
    changed_.push_back(screen_.Bounds());
  } else {
    for (const PixelRect& rect : drawn_) {
      DrawBackground(screen_, picture_, blackBackground, rect);
    }
    changed_.swap(drawn_);
  }
  blackShown_ = blackBackground;
  drawn_.clear();
  drawnArea_ = 0;
  wipeWhole_ = false;
  return whole;
}

// A rectangle within one already kept adds nothing to restore or show, and those within the new
// one are dropped, so that no pixel is restored or shown twice for them.
void CrystalScreen::Remember(const PixelRect& drawn) {
  if (wipeWhole_ || drawn.Empty()) {
    return;
  }
  for (const PixelRect& rect : drawn_) {
    if (Holds(rect, drawn)) {
      return;
    }
  }
  std::size_t kept = 0;
  for (const PixelRect& rect : drawn_) {
    if (Holds(drawn, rect)) {
      drawnArea_ -= rect.Area();
    } else {
      drawn_[kept++] = rect;
    }
  }
  drawn_.erase(drawn_.begin() + static_cast<std::ptrdiff_t>(kept), drawn_.end());
  drawnArea_ += drawn.Area();
  if (drawnArea_ >= screen_.Bounds().Area()) {
    wipeWhole_ = true;
    drawn_.clear();
    return;
  }
  drawn_.push_back(drawn);
}
