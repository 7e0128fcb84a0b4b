#include "crystal.h"

#include <cassert>

#include "random_source.h"

namespace {

// The 32-bit product the subdivision points are computed with, wrapping like the machine's.
std::int32_t Multiply32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// A pale grey (red = green = r) tinted blue by as much as b exceeds r.
std::uint32_t ArmColour(std::uint32_t r, std::uint32_t b) {
  return r | (r << 8) | (b << 16);
}

}  // namespace

void DrawCrystal(CrystalCanvas& canvas, std::int32_t X, std::int32_t Y, std::int32_t Arms,
                 std::int32_t BaseAngle, std::int32_t Spread, std::int32_t Length,
                 std::int32_t Steps, std::int32_t FirstStep, std::int32_t Period,
                 std::int32_t LengthBase, std::int32_t StepDivisor, std::int32_t SpikeLength,
                 double LengthFactor, std::int32_t Jitter) {
  for (std::int32_t i = 1; i <= Arms; ++i) {
    const std::int32_t r = RandomInt(48) + 192;
    const std::int32_t b = RandomInt(256 - r) + r;
    const std::uint32_t c = ArmColour(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(b));
    // Two separate divisions: the half arm is not at (2i + 1) * 180 div Arms.
    const std::int32_t a = Div(i * 360, Arms) + BaseAngle;
    DrawBranch(canvas, X, Y, a, Spread, Length, Steps, FirstStep, Period, LengthBase, StepDivisor,
               SpikeLength, LengthFactor, Jitter, c, c);
    DrawBranch(canvas, X, Y, a + Div(180, Arms), Spread, Div(Length, 2), Steps, FirstStep, Period,
               LengthBase, StepDivisor, SpikeLength, LengthFactor, Jitter, c, c);
  }
}

void DrawBranch(CrystalCanvas& canvas, std::int32_t X, std::int32_t Y, std::int32_t Angle,
                std::int32_t Spread, std::int32_t Length, std::int32_t Steps,
                std::int32_t FirstStep, std::int32_t Period, std::int32_t LengthBase,
                std::int32_t StepDivisor, std::int32_t SpikeLength, double LengthFactor,
                std::int32_t Jitter, std::uint32_t Colour, std::uint32_t SubColour) {
  canvas.SetPenColor(Colour);
  const Offset end = DirectionOffset(Angle, Length);
  canvas.MoveTo(X, Y);
  canvas.LineTo(X + end.dx, Y + end.dy);
  if (Steps == 0) {
    return;
  }
  for (std::int32_t s = FirstStep; s <= Steps - 1; ++s) {
    std::int32_t p = Div(Multiply32(Length, s), Steps);
    const std::int32_t j = RandomInt(2 * Jitter + 1) - Jitter;
    if (0 <= p + j && p + j <= Length) {
      p += j;
    }
    const Offset point = DirectionOffset(Angle, p);
    const std::int32_t bx = X + point.dx;
    const std::int32_t by = Y + point.dy;

    std::int32_t length = SpikeLength;
    std::int32_t steps = 0;
    assert(Period + 1 != 0);
    if (Mod(s, Period + 1) == 0) {
      const std::int64_t divisor = RoundScaled(s, LengthFactor, LengthBase);
      // At least 2 with the scheduler's ranges: factor > 0 and base >= 2.
      assert(divisor != 0);
      assert(StepDivisor != 0);
      length = static_cast<std::int32_t>(std::int64_t{Length} / divisor);
      steps = Div(Steps, StepDivisor);
    }
    DrawBranch(canvas, bx, by, Angle + Spread, Spread, length, steps, 1, Period, LengthBase,
               StepDivisor, SpikeLength, LengthFactor, Jitter, SubColour, SubColour);
    DrawBranch(canvas, bx, by, Angle - Spread, Spread, length, steps, 1, Period, LengthBase,
               StepDivisor, SpikeLength, LengthFactor, Jitter, SubColour, SubColour);
  }
}
