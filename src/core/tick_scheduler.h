// What one tick of the saver does: wipe the screen once it holds more crystals than the count
// setting, then draw one crystal at a random place with random proportions.
#pragma once

#include <cstdint>

#include "crystal.h"
#include "surface.h"

// Crystals drawn since the last wipe; 0 at program start, carried across runs of the saver.
extern std::int32_t DrawnCount;

// Milliseconds between ticks for a speed of 1 .. 25 (961 .. 1).
constexpr std::int32_t TickInterval(std::int32_t speed) {
  return 1001 - 40 * speed;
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

// Draws a crystal's parameters from RandomInt, twelve calls in a fixed order: X, Y, Length, Arms,
// BaseAngle, Spread, Steps, FirstStep, Period, LengthBase, StepDivisor, LengthFactor.
// size and minimum are the size field's value and MinValue.
CrystalParams DrawCrystalParams(std::int32_t width, std::int32_t height, std::int32_t size,
                                std::int32_t minimum);

// What a tick needs from the saver window: the live settings, read at the moment they are needed,
// the picture of what the window shows, and a way to show a changed part of it.
class TickHost {
 public:
  virtual ~TickHost() = default;

  virtual std::int32_t CrystalCount() = 0;        // VintrellaSpinEdit value
  virtual std::int32_t CrystalSize() = 0;         // SizeSpinEdit value
  virtual std::int32_t CrystalSizeMinimum() = 0;  // SizeSpinEdit MinValue
  virtual bool BlackBackground() = 0;             // BlackScrRadioButton checked
  // What the window shows, of its client size; crystals are drawn into it.
  virtual Surface& Screen() = 0;
  // The desktop picture captured at this start, which a wipe to "the current screen" puts back.
  virtual const Surface& Picture() = 0;
  // Shows the changed part of Screen() on the window.
  virtual void Present(const PixelRect& changed) = 0;
};

// One whole tick: the wipe if due (the screen reset to black or to the picture), the count, the
// parameters, the crystal drawn into the screen, and one Present: of the whole screen after a
// wipe, else of the crystal's bounding box. Returns the crystal's parameters.
CrystalParams RunTick(TickHost& host);
