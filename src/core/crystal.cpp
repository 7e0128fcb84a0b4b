#include "crystal.h"

#include <cassert>

#include "crystal_segments.h"
#include "geometry.h"
#include "random_source.h"
#include "surface_canvas.h"

namespace {

// The 32-bit product the subdivision points are computed with, wrapping like the machine's.
std::int32_t Multiply32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// DirectionOffset out of line, for the offsets that come once an arm or once a full point: the
// inline one stays with the points and lines of every branch, and the saver stays small.
[[gnu::noinline]] Offset OffsetAlong(const Direction& direction, std::int32_t length) {
  return DirectionOffset(direction, length);
}

// length / divisor, truncated, as a 64-bit division whose quotient is kept to 32 bits. A divisor
// of 32 bits (all of the tick's) needs only a 32-bit division, which a 32-bit processor does in
// one instruction rather than a library call; -1 stays 64-bit, where -INT32_MIN is not a 32-bit
// quotient.
std::int32_t SubLength(std::int32_t length, std::int64_t divisor) {
  const auto narrow = static_cast<std::int32_t>(divisor);
  if (narrow == divisor && narrow != -1) {
    return Div(length, narrow);
  }
  return static_cast<std::int32_t>(std::int64_t{length} / divisor);
}

// A pale grey (red = green = r) tinted blue by as much as b exceeds r.
std::uint32_t ArmColour(std::uint32_t r, std::uint32_t b) {
  return r | (r << 8) | (b << 16);
}

// A crystal's segments in the order the canvas gets them, held back a few hundred at a time and
// then handed over together, so that the arithmetic runs in loops of its own rather than around
// a call a segment, and one Grow serves every kind of canvas.
class Segments {
 public:
  Segments(void* canvas, SegmentSink sink) : canvas_(canvas), sink_(sink) {}
  Segments(const Segments&) = delete;
  Segments& operator=(const Segments&) = delete;

  void Add(std::uint32_t colour, std::int32_t x0, std::int32_t y0, std::int32_t x1,
           std::int32_t y1) {
    if (count_ == kCapacity) [[unlikely]] {
      Flush();
    }
    held_[count_++] = {colour, x0, y0, x1, y1};
  }
  void Flush() {
    sink_(canvas_, held_, count_);
    count_ = 0;
  }

 private:
  static constexpr int kCapacity = 256;
  void* canvas_;
  SegmentSink sink_;
  int count_ = 0;
  CrystalSegment held_[kCapacity];
};

// Where one branch starts, how long it is and how it divides; where it points is its side.
struct Stem {
  std::int32_t x;
  std::int32_t y;
  std::int32_t length;
  std::int32_t steps;
  std::int32_t firstStep;
};

// Grows the branches of one crystal, or of one DrawBranch, and everything that grows from them.
// What every branch hands on unchanged to its sub-branches is kept here once, with what follows
// from it alone: the sides' directions and spikes, and the divisors of the sub-branches' lengths.
class Grower {
 public:
  Grower(Segments& out, std::uint32_t& seed, const BranchParams& b)
      : out_(out),
        seed_(seed),
        spread_(b.Spread),
        periodPlusOne_(b.Period + 1),
        lengthBase_(b.LengthBase),
        stepDivisor_(b.StepDivisor),
        spikeLength_(b.SpikeLength),
        jitter_(b.Jitter),
        jitterRange_(2 * b.Jitter + 1),
        lengthFactor_(b.LengthFactor) {}
  Grower(const Grower&) = delete;
  Grower& operator=(const Grower&) = delete;

  // DrawBranch once the colours are known.
  void Branch(std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t length,
              std::int32_t steps, std::int32_t firstStep, std::uint32_t lineColour,
              std::uint32_t colour) {
    Side& own = sides_[0];
    own.direction = directions_.At(angle);
    own.spike = OffsetAlong(own.direction, spikeLength_);
    own.known = true;
    colour_ = colour;
    Grow(Stem{x, y, length, steps, firstStep}, 0, lineColour);
  }

 private:
  // A direction that many branches of an arm share, with the end of a spike along it. An arm's
  // branches turn from it by whole spreads, and the sides are numbered by those turns, modulo
  // kSides: more than a crystal can turn either way with a StepDivisor of 2 or more.
  struct Side {
    Direction direction;
    Offset spike;
    bool known;
  };
  static constexpr int kSides = 64;

  // The side one spread to the left (turn +1) or right (-1) of side `from`, looked up where its
  // slot holds another angle or none.
  const Side& SideOf(int from, int turn) {
    const std::int32_t degrees = sides_[from].direction.degrees + turn * spread_;
    Side& side = sides_[(from + turn) & (kSides - 1)];
    if (!side.known || side.direction.degrees != degrees) {
      side.direction = directions_.At(degrees);
      side.spike = OffsetAlong(side.direction, spikeLength_);
      side.known = true;
    }
    return side;
  }

  // The divisor of a full sub-branch's length at point s.
  std::int64_t Divisor(std::int32_t s) {
    if (s < 0 || s >= kDivisors) {
      return RoundScaled(s, lengthFactor_, lengthBase_);
    }
    if (!divisorKnown_[s]) {
      divisors_[s] = RoundScaled(s, lengthFactor_, lengthBase_);
      divisorKnown_[s] = true;
    }
    return divisors_[s];
  }

  // One branch in the direction of side `side`, its line in lineColour and everything that
  // grows from it in colour_. A sub-branch without steps is only its line, so it is drawn here
  // at once, without the call. The segments are the plain recursion's, in its order.
  void Grow(const Stem& b, int side, std::uint32_t lineColour);

  Segments& out_;
  std::uint32_t& seed_;
  const std::int32_t spread_;
  const std::int32_t periodPlusOne_;
  const std::int32_t lengthBase_;
  const std::int32_t stepDivisor_;
  const std::int32_t spikeLength_;
  const std::int32_t jitter_;
  const std::int32_t jitterRange_;
  const double lengthFactor_;
  const Directions directions_;
  std::uint32_t colour_ = 0;
  Side sides_[kSides] = {};
  static constexpr int kDivisors = 64;
  std::int64_t divisors_[kDivisors] = {};
  bool divisorKnown_[kDivisors] = {};
};

void Grower::Grow(const Stem& b, int side, std::uint32_t lineColour) {
  const Direction& direction = sides_[side].direction;
  const Offset end = DirectionOffset(direction, b.length);
  out_.Add(lineColour, b.x, b.y, b.x + end.dx, b.y + end.dy);
  if (b.steps == 0 || b.firstStep > b.steps - 1) {
    return;
  }
  const std::uint32_t colour = colour_;
  const Side& left = SideOf(side, +1);
  const Side& right = SideOf(side, -1);
  // In a register across the loop rather than behind a reference.
  std::uint32_t r = seed_;
  for (std::int32_t s = b.firstStep; s <= b.steps - 1; ++s) {
    std::int32_t p = Div(Multiply32(b.length, s), b.steps);
    const std::int32_t j = RandomInt(r, jitterRange_) - jitter_;
    if (0 <= p + j && p + j <= b.length) {
      p += j;
    }
    const Offset point = DirectionOffset(direction, p);
    const std::int32_t x = b.x + point.dx;
    const std::int32_t y = b.y + point.dy;
    assert(periodPlusOne_ != 0);
    if (Mod(s, periodPlusOne_) != 0) {
      out_.Add(colour, x, y, x + left.spike.dx, y + left.spike.dy);
      out_.Add(colour, x, y, x + right.spike.dx, y + right.spike.dy);
      continue;
    }
    const std::int64_t divisor = Divisor(s);
    // At least 2 with the tick's ranges: factor > 0 and base >= 2.
    assert(divisor != 0);
    assert(stepDivisor_ != 0);
    const std::int32_t length = SubLength(b.length, divisor);
    const std::int32_t steps = Div(b.steps, stepDivisor_);
    if (steps != 0) {
      seed_ = r;
      Grow(Stem{x, y, length, steps, 1}, (side + 1) & (kSides - 1), colour);
      Grow(Stem{x, y, length, steps, 1}, (side - 1) & (kSides - 1), colour);
      r = seed_;
    } else {
      const Offset leftTip = OffsetAlong(left.direction, length);
      const Offset rightTip = OffsetAlong(right.direction, length);
      out_.Add(colour, x, y, x + leftTip.dx, y + leftTip.dy);
      out_.Add(colour, x, y, x + rightTip.dx, y + rightTip.dy);
    }
  }
  seed_ = r;
}

void Crystal(Segments& out, std::uint32_t& seed, const CrystalParams& c) {
  // What the arms share; their own angles, lengths and colours come with each.
  Grower grower(out, seed,
                BranchParams{.X = c.X,
                             .Y = c.Y,
                             .Angle = 0,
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
                             .Colour = 0,
                             .SubColour = 0});
  for (std::int32_t i = 1; i <= c.Arms; ++i) {
    const std::int32_t r = RandomInt(seed, 48) + 192;
    const std::int32_t b = RandomInt(seed, 256 - r) + r;
    const std::uint32_t colour =
        ArmColour(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(b));
    // Two separate divisions: the half arm is not at (2i + 1) * 180 div Arms.
    const std::int32_t a = Div(i * 360, c.Arms) + c.BaseAngle;
    grower.Branch(c.X, c.Y, a, c.Length, c.Steps, c.FirstStep, colour, colour);
    grower.Branch(c.X, c.Y, a + Div(180, c.Arms), Div(c.Length, 2), c.Steps, c.FirstStep, colour,
                  colour);
  }
}

}  // namespace

void GrowCrystal(void* canvas, SegmentSink sink, std::uint32_t& seed,
                 const CrystalParams& crystal) {
  Segments out(canvas, sink);
  Crystal(out, seed, crystal);
  // Not from a destructor: where a canvas throws, what it has not taken is dropped, not retried.
  out.Flush();
}

void GrowBranch(void* canvas, SegmentSink sink, std::uint32_t& seed, const BranchParams& branch) {
  Segments out(canvas, sink);
  Grower(out, seed, branch)
      .Branch(branch.X, branch.Y, branch.Angle, branch.Length, branch.Steps, branch.FirstStep,
              branch.Colour, branch.SubColour);
  out.Flush();
}

void DrawCrystal(SurfaceCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal) {
  GrowCrystal(&canvas, HandOver<SurfaceCanvas>, seed, crystal);
}
