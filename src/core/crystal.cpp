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

// A crystal's segments in the order the canvas gets them, each as the three calls the renderer
// makes for it: the pen's colour, a move to its start, a line to its end. They are held back a
// few hundred at a time and then handed over together, so that the arithmetic runs in loops of
// its own rather than around a call a segment, and one Grow serves every kind of canvas.
class Segments {
 public:
  struct Segment {
    std::uint32_t colour;
    std::int32_t x0;
    std::int32_t y0;
    std::int32_t x1;
    std::int32_t y1;
  };
  using Handover = void (*)(void* canvas, const Segment* segments, int count);

  Segments(void* canvas, Handover handover) : canvas_(canvas), handover_(handover) {}
  Segments(const Segments&) = delete;
  Segments& operator=(const Segments&) = delete;
  ~Segments() { Flush(); }

  void Add(std::uint32_t colour, std::int32_t x0, std::int32_t y0, std::int32_t x1,
           std::int32_t y1) {
    if (count_ == kCapacity) [[unlikely]] {
      Flush();
    }
    held_[count_++] = {colour, x0, y0, x1, y1};
  }
  void Flush() {
    handover_(canvas_, held_, count_);
    count_ = 0;
  }

 private:
  static constexpr int kCapacity = 256;
  void* canvas_;
  Handover handover_;
  int count_ = 0;
  Segment held_[kCapacity];
};

template <class Canvas>
void HandOver(void* canvas, const Segments::Segment* segments, int count) {
  Canvas& c = *static_cast<Canvas*>(canvas);
  for (int i = 0; i < count; ++i) {
    const Segments::Segment& s = segments[i];
    c.SetPenColor(s.colour);
    c.MoveTo(s.x0, s.y0);
    c.LineTo(s.x1, s.y1);
  }
}

// DrawBranch once its direction is known, its line in lineColour and everything that grows from
// it in colour. A sub-branch without steps is only its line, so it is drawn here at once, without
// the call and with the directions of both sides looked up once a branch; spikes share their end
// offsets too. The segments are the plain recursion's, in its order.
void Grow(Segments& out, std::uint32_t& seed, const Shape& shape, const Stem& b,
          const Direction& direction, std::uint32_t lineColour, std::uint32_t colour) {
  const Offset end = DirectionOffset(direction, b.length);
  out.Add(lineColour, b.x, b.y, b.x + end.dx, b.y + end.dy);
  if (b.steps == 0 || b.firstStep > b.steps - 1) {
    return;
  }
  // Sub-branches start their own subdivision at 1.
  const std::int32_t leftAngle = b.angle + shape.spread;
  const std::int32_t rightAngle = b.angle - shape.spread;
  const Direction left = shape.directions.At(leftAngle);
  const Direction right = shape.directions.At(rightAngle);
  const Offset leftSpike = DirectionOffset(left, shape.spikeLength);
  const Offset rightSpike = DirectionOffset(right, shape.spikeLength);
  // In a register across the loop rather than behind a reference.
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
      out.Add(colour, x, y, x + leftSpike.dx, y + leftSpike.dy);
      out.Add(colour, x, y, x + rightSpike.dx, y + rightSpike.dy);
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
      Grow(out, seed, shape, Stem{x, y, leftAngle, length, steps, 1}, left, colour, colour);
      Grow(out, seed, shape, Stem{x, y, rightAngle, length, steps, 1}, right, colour, colour);
      r = seed;
    } else {
      const Offset leftTip = DirectionOffset(left, length);
      const Offset rightTip = DirectionOffset(right, length);
      out.Add(colour, x, y, x + leftTip.dx, y + leftTip.dy);
      out.Add(colour, x, y, x + rightTip.dx, y + rightTip.dy);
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

void Branch(Segments& out, std::uint32_t& seed, const Shape& shape, const BranchParams& b) {
  Grow(out, seed, shape, Stem{b.X, b.Y, b.Angle, b.Length, b.Steps, b.FirstStep},
       shape.directions.At(b.Angle), b.Colour, b.SubColour);
}

void Crystal(Segments& out, std::uint32_t& seed, const CrystalParams& c) {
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
    Branch(out, seed, shape, arm);
    arm.Angle = a + Div(180, c.Arms);
    arm.Length = Div(c.Length, 2);
    Branch(out, seed, shape, arm);
  }
}

}  // namespace

void DrawCrystal(CrystalCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal) {
  Segments out(&canvas, HandOver<CrystalCanvas>);
  Crystal(out, seed, crystal);
}

void DrawCrystal(SurfaceCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal) {
  Segments out(&canvas, HandOver<SurfaceCanvas>);
  Crystal(out, seed, crystal);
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
  Segments out(&canvas, HandOver<CrystalCanvas>);
  Branch(out, seed, ShapeOf(branch), branch);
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
