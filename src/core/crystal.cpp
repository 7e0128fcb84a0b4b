#include "crystal.h"

#include <cassert>

#include "geometry.h"
#include "random_source.h"
#include "surface_canvas.h"

namespace {

// The 32-bit product the subdivision points are computed with, wrapping like the machine's.
std::int32_t Multiply32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// A pale grey (red = green = r) tinted blue by as much as b exceeds r.
std::uint32_t ArmColour(std::uint32_t r, std::uint32_t b) {
  return r | (r << 8) | (b << 16);
}

// What a branch hands on unchanged to everything that grows from it.
struct Shape {
  std::int32_t spread;
  std::int32_t periodPlusOne;
  std::int32_t lengthBase;
  std::int32_t stepDivisor;
  std::int32_t spikeLength;
  std::int32_t jitter;
  std::int32_t jitterRange;  // 2 * jitter + 1
  double lengthFactor;
  Directions directions;
};

// What differs from branch to branch: where it starts, where it points, its size.
struct Stem {
  std::int32_t x;
  std::int32_t y;
  std::int32_t angle;
  std::int32_t length;
  std::int32_t steps;
  std::int32_t firstStep;
};

// DrawBranch once the pen has the branch's colour and its direction is known. A sub-branch
// without steps draws only its line, so it is drawn here at once, without the call and with the
// directions of both sides looked up once a branch; spikes share their end offsets too. The
// canvas sees the same calls as from the plain recursion. A template, so that the saver's own
// canvas is called directly rather than through a virtual call a segment.
template <class Canvas>
void Grow(Canvas& canvas, std::uint32_t& seed, const Shape& shape, const Stem& b,
          const Direction& direction, std::uint32_t colour) {
  const Offset end = DirectionOffset(direction, b.length);
  canvas.MoveTo(b.x, b.y);
  canvas.LineTo(b.x + end.dx, b.y + end.dy);
  if (b.steps == 0 || b.firstStep > b.steps - 1) {
    return;
  }
  // Everything that grows from here has the sub-colour, and its sub-branches start their own
  // subdivision at 1.
  const std::int32_t leftAngle = b.angle + shape.spread;
  const std::int32_t rightAngle = b.angle - shape.spread;
  const Direction left = shape.directions.At(leftAngle);
  const Direction right = shape.directions.At(rightAngle);
  const Offset leftSpike = DirectionOffset(left, shape.spikeLength);
  const Offset rightSpike = DirectionOffset(right, shape.spikeLength);
  // In a register across the canvas's calls, which could otherwise change it.
  std::uint32_t r = seed;
  for (std::int32_t s = b.firstStep; s <= b.steps - 1; ++s) {
    std::int32_t p = Div(Multiply32(b.length, s), b.steps);
    const std::int32_t j = RandomInt(r, shape.jitterRange) - shape.jitter;
    if (0 <= p + j && p + j <= b.length) {
      p += j;
    }
    const Offset point = DirectionOffset(direction, p);
    const std::int32_t x = b.x + point.dx;
    const std::int32_t y = b.y + point.dy;
    assert(shape.periodPlusOne != 0);
    if (Mod(s, shape.periodPlusOne) != 0) {
      canvas.SetPenColor(colour);
      canvas.MoveTo(x, y);
      canvas.LineTo(x + leftSpike.dx, y + leftSpike.dy);
      canvas.SetPenColor(colour);
      canvas.MoveTo(x, y);
      canvas.LineTo(x + rightSpike.dx, y + rightSpike.dy);
      continue;
    }
    const std::int64_t divisor = RoundScaled(s, shape.lengthFactor, shape.lengthBase);
    // At least 2 with the tick's ranges: factor > 0 and base >= 2.
    assert(divisor != 0);
    assert(shape.stepDivisor != 0);
    const auto length = static_cast<std::int32_t>(std::int64_t{b.length} / divisor);
    const std::int32_t steps = Div(b.steps, shape.stepDivisor);
    if (steps != 0) {
      seed = r;
      canvas.SetPenColor(colour);
      Grow(canvas, seed, shape, Stem{x, y, leftAngle, length, steps, 1}, left, colour);
      canvas.SetPenColor(colour);
      Grow(canvas, seed, shape, Stem{x, y, rightAngle, length, steps, 1}, right, colour);
      r = seed;
    } else {
      const Offset leftTip = DirectionOffset(left, length);
      const Offset rightTip = DirectionOffset(right, length);
      canvas.SetPenColor(colour);
      canvas.MoveTo(x, y);
      canvas.LineTo(x + leftTip.dx, y + leftTip.dy);
      canvas.SetPenColor(colour);
      canvas.MoveTo(x, y);
      canvas.LineTo(x + rightTip.dx, y + rightTip.dy);
    }
  }
  seed = r;
}

Shape ShapeOf(const BranchParams& b) {
  return {.spread = b.Spread,
          .periodPlusOne = b.Period + 1,
          .lengthBase = b.LengthBase,
          .stepDivisor = b.StepDivisor,
          .spikeLength = b.SpikeLength,
          .jitter = b.Jitter,
          .jitterRange = 2 * b.Jitter + 1,
          .lengthFactor = b.LengthFactor,
          .directions = {}};
}

template <class Canvas>
void Branch(Canvas& canvas, std::uint32_t& seed, const Shape& shape, const BranchParams& b) {
  canvas.SetPenColor(b.Colour);
  Grow(canvas, seed, shape, Stem{b.X, b.Y, b.Angle, b.Length, b.Steps, b.FirstStep},
       shape.directions.At(b.Angle), b.SubColour);
}

template <class Canvas>
void Crystal(Canvas& canvas, std::uint32_t& seed, const CrystalParams& c) {
  for (std::int32_t i = 1; i <= c.Arms; ++i) {
    const std::int32_t r = RandomInt(seed, 48) + 192;
    const std::int32_t b = RandomInt(seed, 256 - r) + r;
    const std::uint32_t colour =
        ArmColour(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(b));
    // Two separate divisions: the half arm is not at (2i + 1) * 180 div Arms.
    const std::int32_t a = Div(i * 360, c.Arms) + c.BaseAngle;
    BranchParams arm{.X = c.X,
                     .Y = c.Y,
                     .Angle = a,
                     .Spread = c.Spread,
                     .Length = c.Length,
                     .Steps = c.Steps,
                     .FirstStep = c.FirstStep,
                     .Period = c.Period,
                     .LengthBase = c.LengthBase,
                     .StepDivisor = c.StepDivisor,
                     .SpikeLength = c.SpikeLength,
                     .LengthFactor = c.LengthFactor,
                     .Jitter = c.Jitter,
                     .Colour = colour,
                     .SubColour = colour};
    const Shape shape = ShapeOf(arm);
    Branch(canvas, seed, shape, arm);
    arm.Angle = a + Div(180, c.Arms);
    arm.Length = Div(c.Length, 2);
    Branch(canvas, seed, shape, arm);
  }
}

}  // namespace

void DrawCrystal(CrystalCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal) {
  Crystal(canvas, seed, crystal);
}

void DrawCrystal(SurfaceCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal) {
  Crystal(canvas, seed, crystal);
}

void DrawCrystal(CrystalCanvas& canvas, std::uint32_t& seed, std::int32_t X, std::int32_t Y,
                 std::int32_t Arms, std::int32_t BaseAngle, std::int32_t Spread,
                 std::int32_t Length, std::int32_t Steps, std::int32_t FirstStep,
                 std::int32_t Period, std::int32_t LengthBase, std::int32_t StepDivisor,
                 std::int32_t SpikeLength, double LengthFactor, std::int32_t Jitter) {
  DrawCrystal(canvas, seed,
              CrystalParams{X, Y, Arms, BaseAngle, Spread, Length, Steps, FirstStep, Period,
                            LengthBase, StepDivisor, SpikeLength, LengthFactor, Jitter});
}

void DrawBranch(CrystalCanvas& canvas, std::uint32_t& seed, const BranchParams& branch) {
  Branch(canvas, seed, ShapeOf(branch), branch);
}

void DrawBranch(CrystalCanvas& canvas, std::uint32_t& seed, std::int32_t X, std::int32_t Y,
                std::int32_t Angle, std::int32_t Spread, std::int32_t Length, std::int32_t Steps,
                std::int32_t FirstStep, std::int32_t Period, std::int32_t LengthBase,
                std::int32_t StepDivisor, std::int32_t SpikeLength, double LengthFactor,
                std::int32_t Jitter, std::uint32_t Colour, std::uint32_t SubColour) {
  DrawBranch(canvas, seed,
             BranchParams{X, Y, Angle, Spread, Length, Steps, FirstStep, Period, LengthBase,
                          StepDivisor, SpikeLength, LengthFactor, Jitter, Colour, SubColour});
}
