#include "tick_scheduler.h"

#include "random_source.h"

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
  c.LengthFactor = 5.0 / (RandomInt(10) + 5);
  c.Jitter = 2;
  return c;
}

CrystalParams RunTick(TickHost& host) {
  const std::int32_t n = host.CrystalCount();
  if (WipeDue(n, DrawnCount)) {
    if (host.BlackBackground()) {
      host.WipeBlack();
    } else {
      host.WipeToScreenBitmap();
    }
    DrawnCount = 0;
  }
  ++DrawnCount;
  const std::int32_t width = host.ClientWidth();
  const std::int32_t height = host.ClientHeight();
  const std::int32_t size = host.CrystalSize();
  const std::int32_t minimum = host.CrystalSizeMinimum();
  const CrystalParams c = DrawCrystalParams(width, height, size, minimum);
  DrawCrystal(host.Canvas(), c.X, c.Y, c.Arms, c.BaseAngle, c.Spread, c.Length, c.Steps,
              c.FirstStep, c.Period, c.LengthBase, c.StepDivisor, c.SpikeLength, c.LengthFactor,
              c.Jitter);
  return c;
}
