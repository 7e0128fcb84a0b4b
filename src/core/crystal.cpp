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

// DrawBranch once the pen has the branch's colour and its direction is known. A sub-branch
// without steps draws only its line, so it is drawn here at once, without the call and with the
// directions of both sides looked up once a branch; spikes share their end offsets too. The
// canvas sees the same calls as from the plain recursion. A template, so that the saver's own
// canvas is called directly rather than through a virtual call a segment.
template <class Canvas>
void Grow(Canvas& canvas, std::uint32_t& seed, const BranchParams& b, const Direction& direction) {
  const Offset end = DirectionOffset(direction, b.Length);
  canvas.MoveTo(b.X, b.Y);
  canvas.LineTo(b.X + end.dx, b.Y + end.dy);
  if (b.Steps == 0 || b.FirstStep > b.Steps - 1) {
    return;
  }
  // Sub-branches inherit everything but their start, direction, size and colours, and always
  // start their own subdivision at 1.
  BranchParams sub = b;
  sub.FirstStep = 1;
  sub.Colour = b.SubColour;
  const std::int32_t angles[2] = {b.Angle + b.Spread, b.Angle - b.Spread};
  const Direction sides[2] = {DirectionAt(angles[0]), DirectionAt(angles[1])};
  const Offset spikes[2] = {DirectionOffset(sides[0], b.SpikeLength),
                            DirectionOffset(sides[1], b.SpikeLength)};
  for (std::int32_t s = b.FirstStep; s <= b.Steps - 1; ++s) {
    std::int32_t p = Div(Multiply32(b.Length, s), b.Steps);
    const std::int32_t j = RandomInt(seed, 2 * b.Jitter + 1) - b.Jitter;
    if (0 <= p + j && p + j <= b.Length) {
      p += j;
    }
    const Offset point = DirectionOffset(direction, p);
    sub.X = b.X + point.dx;
    sub.Y = b.Y + point.dy;

    sub.Length = b.SpikeLength;
    sub.Steps = 0;
    assert(b.Period + 1 != 0);
    const bool full = Mod(s, b.Period + 1) == 0;
    if (full) {
      const std::int64_t divisor = RoundScaled(s, b.LengthFactor, b.LengthBase);
      // At least 2 with the tick's ranges: factor > 0 and base >= 2.
      assert(divisor != 0);
      assert(b.StepDivisor != 0);
      sub.Length = static_cast<std::int32_t>(std::int64_t{b.Length} / divisor);
      sub.Steps = Div(b.Steps, b.StepDivisor);
    }
    for (int side = 0; side < 2; ++side) {
      sub.Angle = angles[side];
      canvas.SetPenColor(sub.Colour);
      if (sub.Steps != 0) {
        Grow(canvas, seed, sub, sides[side]);
      } else {
        const Offset tip = full ? DirectionOffset(sides[side], sub.Length) : spikes[side];
        canvas.MoveTo(sub.X, sub.Y);
        canvas.LineTo(sub.X + tip.dx, sub.Y + tip.dy);
      }
    }
  }
}

template <class Canvas>
void Branch(Canvas& canvas, std::uint32_t& seed, const BranchParams& b) {
  canvas.SetPenColor(b.Colour);
  Grow(canvas, seed, b, DirectionAt(b.Angle));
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
    Branch(canvas, seed, arm);
    arm.Angle = a + Div(180, c.Arms);
    arm.Length = Div(c.Length, 2);
    Branch(canvas, seed, arm);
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
  Branch(canvas, seed, branch);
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
