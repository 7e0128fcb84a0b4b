// The rules of the saver's tick: its interval, when a screen is wiped (once it holds more
// crystals than the count setting) and to what, and how a crystal's place and proportions are
// drawn. Plain values in and out: the host owns the pixels, the settings and the clock, and
// CrystalScreen runs the tick by these rules.
#pragma once

#include <cstdint>
#include <span>

#include "crystal.h"
#include "setting_table.h"
#include "surface.h"

// Milliseconds between ticks for a speed of 1 .. 25 (961 .. 1), as the saver's timer is set.
constexpr std::int32_t TickInterval(std::int32_t speed) {
  return 1001 - 40 * speed;
}

// The shortest interval the Windows timer keeps: it spaces shorter ones this far apart.
inline constexpr std::int32_t kTickIntervalFloor = 10;

// Milliseconds between ticks for a host that runs its own clock: the saver's interval, no shorter
// than the saver's timer really waits, so that every host paces the crystals alike.
constexpr std::int32_t PacedTickInterval(std::int32_t speed) {
  return TickInterval(speed) > kTickIntervalFloor ? TickInterval(speed) : kTickIntervalFloor;
}

// Whether this tick wipes first: decided before the new crystal is counted, so a screen holds
// count + 1 crystals.
constexpr bool WipeDue(std::int32_t count, std::int32_t drawnCount) {
  return count < drawnCount;
}

// Spike length for a crystal of this length: 1 below 20, 3 below 50, else 5.
constexpr std::int32_t SpikeLengthFor(std::int32_t length) {
  return length < 20 ? 1 : length < 50 ? 3 : 5;
}

// Draws a crystal's parameters from RandomInt on seed, twelve calls in a fixed order: X, Y, Length,
// Arms, BaseAngle, Spread, Steps, FirstStep, Period, LengthBase, StepDivisor, LengthFactor. size
// and minimum are the size setting and the least value it allows.
CrystalParams DrawCrystalParams(std::uint32_t& seed, std::int32_t width, std::int32_t height,
                                std::int32_t size, std::int32_t minimum);

// The settings as they are at the moment of a tick; a host may change them between ticks.
struct TickSettings {
  std::int32_t count = kCountSetting.fallback;  // a screen holds count + 1 crystals, then is wiped
  std::int32_t size = kSizeSetting.fallback;    // the crystal size setting
  std::int32_t sizeMinimum = kSizeSetting.min;  // the least size the setting allows
  bool blackBackground = true;                  // a wipe goes to black, else to the picture
  friend bool operator==(const TickSettings&, const TickSettings&) = default;
};

// What a tick did, for the host to show.
struct TickResult {
  CrystalParams crystal{};
  PixelRect crystalRect;  // the pixels the crystal drew on
  bool wiped = false;
  // What to show again: crystalRect, and after a wipe what the wipe restored (the rectangles drawn
  // since the last one, or the whole screen). Valid until the screen's next tick.
  std::span<const PixelRect> changed;
};

// The screen's background: black, or the picture drawn at (0, 0), black wherever it does not
// reach; on the whole screen, or on rect alone.
void DrawBackground(Surface& screen, const Surface& picture, bool blackBackground);
void DrawBackground(Surface& screen, const Surface& picture, bool blackBackground,
                    const PixelRect& rect);
