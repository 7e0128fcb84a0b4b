/*
 * Advances the saver by one crystal per call: wipe if due, roll the parameters, draw through a
 * canvas that gathers the touched rectangle, report what to show again. The caller keeps the count
 * between ticks, and with the count setting it decides the next wipe.
 */
#include "tick_scheduler.h"

#include "random_source.h"
#include "surface_canvas.h"

std::int32_t DrawnCount = 0;

CrystalParams DrawCrystalParams(std::int32_t width, std::int32_t height, std::int32_t size,
                                std::int32_t minimum) {
  CrystalParams c{};
  c.X = RandomInt(width);
  c.Y = RandomInt(height);
  // The range is size + minimum - 1, so lengths reach size + 8 with the minimum of 5.
  c.Length = RandomInt(size + minimum - 1) + minimum;
  c.SpikeLength = SpikeLengthFor(c.Length);
  c.Arms = RandomInt(4) + 6;
  c.BaseAngle = RandomInt(90);
  c.Spread = RandomInt(20) + 30;
  c.Steps = RandomInt(Div(c.Length, 20)) + 10;
  c.FirstStep = RandomInt(3) + 1;
  c.Period = RandomInt(2) + 2;
  c.LengthBase = RandomInt(3) + 2;
  c.StepDivisor = RandomInt(3) + 2;
  // The rolls 0 .. 9 give 5.0 / 5 = 1.0 down to 5.0 / 14, about 0.36.
  c.LengthFactor = 5.0 / (RandomInt(10) + 5);
  c.Jitter = 2;
  return c;
}

void DrawBackground(Surface& screen, const Surface& picture, bool blackBackground) {
  // CopyFrom changes only the overlap, so a smaller picture would leave old crystals beyond its
  // edges.
  if (blackBackground || picture.Width() < screen.Width() || picture.Height() < screen.Height()) {
    screen.Fill(kBlackPixel);
  }
  if (!blackBackground) {
    screen.CopyFrom(picture);
  }
}

TickResult RunTick(Surface& screen, const Surface& picture, const TickSettings& settings,
                   std::int32_t& drawnCount) {
  TickResult result;
  if (WipeDue(settings.count, drawnCount)) {
    DrawBackground(screen, picture, settings.blackBackground);
    // Reset before the increment below, so the new crystal counts as 1.
    drawnCount = 0;
    result.wiped = true;
  }
  ++drawnCount;
  result.crystal =
      DrawCrystalParams(screen.Width(), screen.Height(), settings.size, settings.sizeMinimum);
  SurfaceCanvas canvas(screen);
  DrawCrystal(canvas, result.crystal);
  result.crystalRect = canvas.Changed();
  result.changed = result.wiped ? screen.Bounds() : result.crystalRect;
  return result;
}
