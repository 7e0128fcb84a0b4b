/*
 * Draws a crystal's random parameters by advancing the caller's seed, and repaints a screen's
 * background from black and the picture, clipped to both surfaces.
 */
#include "tick_rules.h"

#include "geometry.h"
#include "random_source.h"

CrystalParams DrawCrystalParams(std::uint32_t& seed, std::int32_t width, std::int32_t height,
                                std::int32_t size, std::int32_t minimum) {
  CrystalParams c{};
  // Each draw moves the seed on, so reordering them changes the crystal a seed gives.
  c.X = RandomInt(seed, width);
  c.Y = RandomInt(seed, height);
  // The range is size + minimum - 1, so lengths reach size + 8 with the minimum of 5.
  c.Length = RandomInt(seed, size + minimum - 1) + minimum;
  c.SpikeLength = SpikeLengthFor(c.Length);
  c.Arms = RandomInt(seed, 4) + 6;
  c.BaseAngle = RandomInt(seed, 90);
  c.Spread = RandomInt(seed, 20) + 30;
  c.Steps = RandomInt(seed, Div(c.Length, 20)) + 10;
  c.FirstStep = RandomInt(seed, 3) + 1;
  c.Period = RandomInt(seed, 2) + 2;
  c.LengthBase = RandomInt(seed, 3) + 2;
  c.StepDivisor = RandomInt(seed, 3) + 2;
  // The divisor runs from 5 to 14, so the factor lies between 1.0 and about 0.36.
  c.LengthFactor = 5.0 / (RandomInt(seed, 10) + 5);
  c.Jitter = 2;
  return c;
}

void DrawBackground(Surface& screen, const Surface& picture, bool blackBackground) {
  DrawBackground(screen, picture, blackBackground, screen.Bounds());
}

void DrawBackground(Surface& screen, const Surface& picture, bool blackBackground,
                    const PixelRect& rect) {
  const PixelRect area = rect.Intersected(screen.Bounds());
  const PixelRect pictured = blackBackground ? PixelRect{} : area.Intersected(picture.Bounds());
  // Black is needed only where the copy below leaves pixels of the area uncovered.
  if (pictured != area) {
    screen.Fill(area, kBlackPixel);
  }
  // With a black background pictured is empty, so this copies nothing.
  screen.CopyFrom(picture, pictured);
}
