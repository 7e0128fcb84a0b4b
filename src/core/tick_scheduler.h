// What one tick of the saver does: wipe the screen once it holds more crystals than the count
// setting, then draw one crystal at a random place with random proportions.
#pragma once

#include <cstdint>

#include "crystal.h"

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

// The parameters of one crystal, as DrawCrystal takes them.
struct CrystalParams {
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Arms;
  std::int32_t BaseAngle;
  std::int32_t Spread;
  std::int32_t Length;
  std::int32_t Steps;
  std::int32_t FirstStep;
  std::int32_t Period;
  std::int32_t LengthBase;
  std::int32_t StepDivisor;
  std::int32_t SpikeLength;
  double LengthFactor;
  std::int32_t Jitter;
  friend bool operator==(const CrystalParams&, const CrystalParams&) = default;
};

// Draws a crystal's parameters from RandomInt, twelve calls in a fixed order: X, Y, Length, Arms,
// BaseAngle, Spread, Steps, FirstStep, Period, LengthBase, StepDivisor, LengthFactor.
// size and minimum are the size field's value and MinValue.
CrystalParams DrawCrystalParams(std::int32_t width, std::int32_t height, std::int32_t size,
                                std::int32_t minimum);

// What a tick needs from the saver window: the live settings, read at the moment they are needed,
// the two ways of wiping, and the surface to draw on.
class TickHost {
 public:
  virtual ~TickHost() = default;

  virtual std::int32_t CrystalCount() = 0;        // VintrellaSpinEdit value
  virtual std::int32_t CrystalSize() = 0;         // SizeSpinEdit value
  virtual std::int32_t CrystalSizeMinimum() = 0;  // SizeSpinEdit MinValue
  virtual bool BlackBackground() = 0;             // BlackScrRadioButton checked
  virtual void WipeBlack() = 0;                   // repaint the window at once (black)
  virtual void WipeToScreenBitmap() = 0;          // draw ScreenBitmap at (0, 0)
  virtual std::int32_t ClientWidth() = 0;
  virtual std::int32_t ClientHeight() = 0;
  virtual CrystalCanvas& Canvas() = 0;
};

// One whole tick: the wipe if due, the count, the parameters, the crystal. Returns the crystal's
// parameters.
CrystalParams RunTick(TickHost& host);
