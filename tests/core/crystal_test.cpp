#include "crystal.h"
#include "largest_crystal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "bare_branch.h"
#include "geometry.h"
#include "random_source.h"
#include "setting_table.h"
#include "tick_rules.h"

namespace {

struct Point {
  int x;
  int y;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Segment {
  Point from;
  Point to;
  std::uint32_t colour;
  friend bool operator==(const Segment&, const Segment&) = default;
};

void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const Segment& s, std::ostream* os) {
  PrintTo(s.from, os);
  *os << "-";
  PrintTo(s.to, os);
  *os << " colour 0x" << std::hex << s.colour << std::dec;
}

// Records every line with its pen colour and the pen position it started from.
class RecordingCanvas : public CrystalCanvas {
 public:
  void SetPenColor(std::uint32_t colour) override {
    colour_ = colour;
    colours.push_back(colour);
  }
  void MoveTo(int x, int y) override { pen_ = {x, y}; }
  void LineTo(int x, int y) override {
    segments.push_back({pen_, {x, y}, colour_});
    pen_ = {x, y};
  }

  std::vector<Segment> segments;
  std::vector<std::uint32_t> colours;

 private:
  Point pen_{};
  std::uint32_t colour_ = 0;
};

// Direction of a segment in whole degrees, 0 = down, 90 = right, in 0 .. 359.
int DirectionDegrees(const Segment& s) {
  const double radians = std::atan2(s.to.x - s.from.x, s.to.y - s.from.y);
  const int degrees = static_cast<int>(std::lround(radians * 180.0 / std::numbers::pi));
  return (degrees % 360 + 360) % 360;
}

// The seed after `calls` steps of the generator from `seed`, worked out apart from RandomInt.
std::uint32_t SeedAfter(std::uint32_t seed, int calls) {
  for (int i = 0; i < calls; ++i) {
    seed = seed * 134775813u + 1u;
  }
  return seed;
}

class CrystalTest : public ::testing::Test {
 protected:
  std::uint32_t seed = 0;
  RecordingCanvas canvas;
};

constexpr std::uint32_t kGrey = 0x00C0C0C0;
constexpr std::uint32_t kBlue = 0x00FF0000;

// Six bare arms of 100 pixels from (0, 0), without steps.
constexpr CrystalParams kCrystal{.X = 0,
                                 .Y = 0,
                                 .Arms = 6,
                                 .BaseAngle = 0,
                                 .Spread = 40,
                                 .Length = 100,
                                 .Steps = 0,
                                 .FirstStep = 1,
                                 .Period = 2,
                                 .LengthBase = 2,
                                 .StepDivisor = 2,
                                 .SpikeLength = 5,
                                 .LengthFactor = 1.0,
                                 .Jitter = 2};

TEST_F(CrystalTest, WorstCaseBranchDraws1121Segments) {
  BranchParams branch = kBareBranch;
  branch.X = 500;
  branch.Y = 400;
  branch.Spread = 45;
  branch.Length = 258;
  branch.Steps = 21;
  branch.SpikeLength = 5;
  DrawBranch(canvas, seed, branch);
  EXPECT_EQ(canvas.segments.size(), 1121u);
}

TEST_F(CrystalTest, WorstCaseCrystalDraws20178Segments) {
  CrystalParams crystal = kLargestCrystal;
  crystal.X = 500;
  crystal.Y = 400;
  DrawCrystal(canvas, seed, crystal);
  EXPECT_EQ(canvas.segments.size(), 20178u);
}

struct ArmCase {
  int arms;
  int baseAngle;
  std::vector<int> directions;  // each arm, then its half arm
  friend void PrintTo(const ArmCase& c, std::ostream* os) {
    *os << c.arms << " arms from " << c.baseAngle;
  }
};

class ArmDirectionTest : public CrystalTest, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmDirectionTest, ArmsAndHalfArmsPointWhereTheDivisionsPutThem) {
  const ArmCase& c = GetParam();
  // Steps 0: each arm and half arm is a single line, long enough to read its angle exactly.
  CrystalParams crystal = kCrystal;
  crystal.Arms = c.arms;
  crystal.BaseAngle = c.baseAngle;
  crystal.Length = 10000;
  DrawCrystal(canvas, seed, crystal);
  ASSERT_EQ(canvas.segments.size(), c.directions.size());
  for (std::size_t i = 0; i < c.directions.size(); ++i) {
    const Segment& s = canvas.segments[i];
    EXPECT_EQ(DirectionDegrees(s), c.directions[i]) << "segment " << i;
    const double length = std::hypot(s.to.x - s.from.x, s.to.y - s.from.y);
    EXPECT_NEAR(length, i % 2 == 0 ? 10000 : 5000, 1.0) << "segment " << i;
    EXPECT_EQ(s.from, (Point{0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arms, ArmDirectionTest,
    ::testing::Values(
        ArmCase{6, 0, {60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 0, 30}},
        // i * 360 div 7 = 51, 102, 154, 205, 257, 308, 360; 180 div 7 = 25.
        ArmCase{7, 5, {56, 81, 107, 132, 159, 184, 210, 235, 262, 287, 313, 338, 5, 30}},
        // 180 div 8 = 22, not 22.5 rounded.
        ArmCase{
            8, 89, {134, 156, 179, 201, 224, 246, 269, 291, 314, 336, 359, 21, 44, 66, 89, 111}},
        ArmCase{0, 10, {}}, ArmCase{-3, 10, {}}));

TEST_F(CrystalTest, HalfArmIsHalfTheLengthTruncated) {
  CrystalParams crystal = kCrystal;
  crystal.Length = 9999;
  DrawCrystal(canvas, seed, crystal);
  ASSERT_EQ(canvas.segments.size(), 12u);
  EXPECT_EQ(canvas.segments[1].to, (Point{4999, 0}));   // half arm of the first arm, at 90
  EXPECT_EQ(canvas.segments[10].to, (Point{0, 9999}));  // the last arm, at 360
}

TEST_F(CrystalTest, EachArmDrawsItsColourThenItsBranchesDrawsFromOneSequence) {
  // Steps 10, FirstStep 1, Period 2, StepDivisor 2: 45 jitter draws per branch, so each arm takes
  // 2 + 45 + 45 = 92 draws and the six arms 552. Arm colours from the generator's values 1-2,
  // 93-94, 185-186, ...
  CrystalParams crystal = kCrystal;
  crystal.X = 300;
  crystal.Y = 300;
  crystal.Steps = 10;
  DrawCrystal(canvas, seed, crystal);
  std::vector<std::uint32_t> armColours;
  for (std::uint32_t c : canvas.colours) {
    if (armColours.empty() || armColours.back() != c) {
      armColours.push_back(c);
    }
  }
  EXPECT_EQ(armColours, (std::vector<std::uint32_t>{0xC2C0C0, 0xD5CCCC, 0xF6C3C3, 0xE1CECE,
                                                    0xF6E6E6, 0xF3D3D3}));
  EXPECT_EQ(seed, SeedAfter(0, 552));
  EXPECT_EQ(seed, 2264312664u);
}

TEST_F(CrystalTest, ArmColoursArePaleGreyTintedBlue) {
  CrystalParams crystal = kCrystal;
  crystal.Arms = 3000;
  crystal.Length = 10;
  crystal.SpikeLength = 1;
  DrawCrystal(canvas, seed, crystal);
  ASSERT_EQ(canvas.colours.size(), 6000u);
  std::uint32_t minRed = 255, maxRed = 0, maxBlue = 0;
  bool untinted = false;
  for (std::uint32_t c : canvas.colours) {
    const std::uint32_t red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
    ASSERT_EQ(c >> 24, 0u);
    ASSERT_EQ(red, green);
    ASSERT_GE(blue, red);
    minRed = std::min(minRed, red);
    maxRed = std::max(maxRed, red);
    maxBlue = std::max(maxBlue, blue);
    untinted = untinted || blue == red;
  }
  EXPECT_EQ(minRed, 192u);
  EXPECT_EQ(maxRed, 239u);
  EXPECT_EQ(maxBlue, 255u);
  EXPECT_TRUE(untinted);
}

TEST_F(CrystalTest, JitterIsDrawnPerPointBeforeThatPointsSubBranchesDepthFirst) {
  // From seed 0 the jitters come out -2, -2, +2, -1, -1. Length 40 in 4 steps gives points at
  // 10, 20, 30; Period 1 makes point 2 sprout full sub-branches (length 40 div Round(2 + 2) = 10,
  // 2 steps, one point each at 5) and the odd points spikes of 3. Spread 90 keeps it on the axes.
  BranchParams branch = kBareBranch;
  branch.X = 100;
  branch.Y = 100;
  branch.Length = 40;
  branch.Steps = 4;
  branch.Period = 1;
  branch.SpikeLength = 3;
  branch.SubColour = kBlue;
  DrawBranch(canvas, seed, branch);
  const std::vector<Segment> expected = {
      {{100, 100}, {100, 140}, kGrey},  // the branch
      {{100, 108}, {103, 108}, kBlue},  // point 1 at 10 - 2: spikes right and left
      {{100, 108}, {97, 108}, kBlue},
      {{100, 118}, {110, 118}, kBlue},  // point 2 at 20 - 2: first sub-branch, to the right
      {{107, 118}, {107, 115}, kBlue},  //   its point at 5 + 2: spikes up and down
      {{107, 118}, {107, 121}, kBlue},
      {{100, 118}, {90, 118}, kBlue},  // second sub-branch, to the left
      {{96, 118}, {96, 121}, kBlue},   //   its point at 5 - 1
      {{96, 118}, {96, 115}, kBlue},
      {{100, 129}, {103, 129}, kBlue},  // point 3 at 30 - 1
      {{100, 129}, {97, 129}, kBlue},
  };
  EXPECT_EQ(canvas.segments, expected);
  EXPECT_EQ(seed, SeedAfter(0, 5));
}

struct JitterCase {
  const char* name;
  std::uint32_t seed;  // chosen so that the next RandomInt(5) gives the jitter
  int jitter;
  int length;
  int steps;
  int firstStep;
  int expectedPoint;
  friend void PrintTo(const JitterCase& c, std::ostream* os) { *os << c.name; }
};

class JitterBoundsTest : public CrystalTest, public ::testing::WithParamInterface<JitterCase> {};

TEST_P(JitterBoundsTest, PointStaysOnTheBranch) {
  const JitterCase& c = GetParam();
  seed = c.seed;
  BranchParams branch = kBareBranch;
  branch.X = 50;
  branch.Y = 50;
  branch.Length = c.length;
  branch.Steps = c.steps;
  branch.FirstStep = c.firstStep;
  DrawBranch(canvas, seed, branch);
  ASSERT_EQ(canvas.segments.size(), 3u);
  EXPECT_EQ(canvas.segments[1].from, (Point{50, 50 + c.expectedPoint}));
  EXPECT_EQ(seed, SeedAfter(c.seed, 1));
}

INSTANTIATE_TEST_SUITE_P(Jitter, JitterBoundsTest,
                         ::testing::Values(JitterCase{"BeforeStartRefused", 0, -2, 10, 1, 0, 0},
                                           JitterCase{"FromStartAccepted", 26, +2, 10, 1, 0, 2},
                                           JitterCase{"PastEndRefused", 26, +2, 2, 2, 1, 1},
                                           JitterCase{"OntoEndAccepted", 20, +1, 2, 2, 1, 2},
                                           JitterCase{"OntoStartAccepted", 7, -1, 2, 2, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SubLengthCase {
  const char* name;
  double lengthFactor;
  int lengthBase;
  int expectedLength;
  friend void PrintTo(const SubLengthCase& c, std::ostream* os) { *os << c.name; }
};

class SubBranchLengthTest : public CrystalTest,
                            public ::testing::WithParamInterface<SubLengthCase> {};

TEST_P(SubBranchLengthTest, LengthDividedByRoundedScaledIndex) {
  const SubLengthCase& c = GetParam();
  // Steps 4 from FirstStep 3 with Period 2: the one point, s = 3, sprouts full sub-branches.
  BranchParams branch = kBareBranch;
  branch.Steps = 4;
  branch.FirstStep = 3;
  branch.LengthBase = c.lengthBase;
  branch.LengthFactor = c.lengthFactor;
  DrawBranch(canvas, seed, branch);
  ASSERT_GE(canvas.segments.size(), 2u);
  const Segment& sub = canvas.segments[1];
  EXPECT_EQ(sub.to.x - sub.from.x, c.expectedLength);
  EXPECT_EQ(sub.to.y, sub.from.y);
}

INSTANTIATE_TEST_SUITE_P(
    Divisor, SubBranchLengthTest,
    ::testing::Values(
        // Round(4.5) = 4: the tie goes to even.
        SubLengthCase{"TieDown", 0.5, 3, 25},
        // Round(3.5) = 4.
        SubLengthCase{"TieUp", 0.5, 2, 25},
        // 3 * (5/6 as a double) + 2 is 4.5000000000000001 in extended precision, which rounds to 5;
        // in double precision it would be 4.5 and round to 4.
        SubLengthCase{"ExtendedPrecision", 5.0 / 6, 2, 20},
        // Round(5.5) = 6, which does not divide 100: the division truncates, 16 and not 17.
        SubLengthCase{"Truncated", 0.5, 4, 16}),
    [](const auto& info) { return std::string(info.param.name); });

struct BranchPointCase {
  const char* name;
  int length;
  int steps;
  std::vector<int> points;  // distance of each sprouting point from the start, s = 1 .. steps - 1
  friend void PrintTo(const BranchPointCase& c, std::ostream* os) { *os << c.name; }
};

class BranchPointTest : public CrystalTest,
                        public ::testing::WithParamInterface<BranchPointCase> {};

TEST_P(BranchPointTest, PointIsLengthTimesIndexDivStepsTruncated) {
  const BranchPointCase& c = GetParam();
  // Jitter 0 keeps every point where the division puts it; Period 100 makes every point sprout
  // two spikes of 1 pixel. The branch runs straight down.
  BranchParams branch = kBareBranch;
  branch.Length = c.length;
  branch.Steps = c.steps;
  branch.Period = 100;
  branch.Jitter = 0;
  DrawBranch(canvas, seed, branch);
  ASSERT_EQ(canvas.segments.size(), 1 + 2 * c.points.size());
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    EXPECT_EQ(canvas.segments[1 + 2 * i].from, (Point{0, c.points[i]})) << "point " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, BranchPointTest,
    ::testing::Values(
        // 7 / 2 = 3.5: truncated to 3 (rounding would give 4).
        BranchPointCase{"HalfTruncated", 7, 2, {3}},
        // 10 / 3 = 3.33 and 20 / 3 = 6.67: 3 and 6 (rounding would give 3 and 7).
        BranchPointCase{"ThirdsTruncated", 10, 3, {3, 6}},
        // 9 * s / 4 = 2.25, 4.5, 6.75: 2, 4, 6.
        BranchPointCase{"QuartersTruncated", 9, 4, {2, 4, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrystalTest, BranchWithoutStepsDrawsOnlyItsLineAndDrawsNothingRandom) {
  BranchParams branch = kBareBranch;
  branch.X = 10;
  branch.Y = 20;
  branch.Angle = 90;
  branch.Spread = 30;
  branch.Length = 7;
  branch.Colour = kBlue;
  DrawBranch(canvas, seed, branch);
  EXPECT_EQ(canvas.segments, (std::vector<Segment>{{{10, 20}, {17, 20}, kBlue}}));
  EXPECT_EQ(seed, 0u);
}

// Every call the canvas sees, in order, with its arguments.
class CallLogCanvas : public CrystalCanvas {
 public:
  struct Call {
    char kind;  // 'c'olour, 'm'ove, 'l'ine
    std::int64_t a;
    std::int64_t b;
    friend bool operator==(const Call&, const Call&) = default;
  };
  void SetPenColor(std::uint32_t colour) override { calls.push_back({'c', colour, 0}); }
  void MoveTo(int x, int y) override { calls.push_back({'m', x, y}); }
  void LineTo(int x, int y) override { calls.push_back({'l', x, y}); }
  std::vector<Call> calls;
};

// The renderer as its rules read, one plain recursion without any of the renderer's shortcuts:
// what the renderer must draw, call for call and draw for draw.
void PlainBranch(CrystalCanvas& canvas, std::uint32_t& seed, const BranchParams& b) {
  canvas.SetPenColor(b.Colour);
  const Offset end = DirectionOffset(b.Angle, b.Length);
  canvas.MoveTo(b.X, b.Y);
  canvas.LineTo(b.X + end.dx, b.Y + end.dy);
  if (b.Steps == 0) {
    return;
  }
  for (std::int32_t s = b.FirstStep; s <= b.Steps - 1; ++s) {
    std::int32_t p = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.Length) *
                                               static_cast<std::uint32_t>(s)) /
                     b.Steps;
    const std::int32_t j = RandomInt(seed, 2 * b.Jitter + 1) - b.Jitter;
    if (0 <= p + j && p + j <= b.Length) {
      p += j;
    }
    const Offset point = DirectionOffset(b.Angle, p);
    BranchParams sub = b;
    sub.X = b.X + point.dx;
    sub.Y = b.Y + point.dy;
    sub.FirstStep = 1;
    sub.Colour = b.SubColour;
    if (s % (b.Period + 1) == 0) {
      sub.Length =
          static_cast<std::int32_t>(b.Length / RoundScaled(s, b.LengthFactor, b.LengthBase));
      sub.Steps = b.Steps / b.StepDivisor;
    } else {
      sub.Length = b.SpikeLength;
      sub.Steps = 0;
    }
    for (const std::int32_t angle : {b.Angle + b.Spread, b.Angle - b.Spread}) {
      sub.Angle = angle;
      PlainBranch(canvas, seed, sub);
    }
  }
}

void PlainCrystal(CrystalCanvas& canvas, std::uint32_t& seed, const CrystalParams& c) {
  for (std::int32_t i = 1; i <= c.Arms; ++i) {
    const std::int32_t r = RandomInt(seed, 48) + 192;
    const std::int32_t blue = RandomInt(seed, 256 - r) + r;
    const auto colour = static_cast<std::uint32_t>(r | (r << 8) | (blue << 16));
    BranchParams arm{c.X,           c.Y,           i * 360 / c.Arms + c.BaseAngle,
                     c.Spread,      c.Length,      c.Steps,
                     c.FirstStep,   c.Period,      c.LengthBase,
                     c.StepDivisor, c.SpikeLength, c.LengthFactor,
                     c.Jitter,      colour,        colour};
    PlainBranch(canvas, seed, arm);
    arm.Angle = i * 360 / c.Arms + c.BaseAngle + 180 / c.Arms;
    arm.Length = c.Length / 2;
    PlainBranch(canvas, seed, arm);
  }
}

// The crystals of many ticks at every size, as the tick draws them, and crystals and branches
// beyond the tick's ranges: the renderer's calls and random draws are the plain recursion's.
TEST(CrystalAsItsRulesReadTest, EveryCallAndDrawIsThePlainRecursions) {
  std::vector<CrystalParams> crystals = {kLargestCrystal};
  std::uint32_t tickSeed = 12345;
  for (std::int32_t size = kSizeSetting.min; size <= kSizeSetting.max; size += 7) {
    for (int i = 0; i < 3; ++i) {
      crystals.push_back(DrawCrystalParams(tickSeed, 1920, 1080, size, kSizeSetting.min));
    }
  }
  CrystalParams c = kLargestCrystal;
  c.Jitter = 40;  // most points' jitter refused
  crystals.push_back(c);
  c = kLargestCrystal;
  c.Jitter = 0;
  c.LengthFactor = -1.0;  // negative divisors, and so sub-branches that grow backwards
  c.LengthBase = 2;
  crystals.push_back(c);
  c = kLargestCrystal;
  c.Length = -200;  // points before the start, where the jitter is refused
  c.FirstStep = -3;
  crystals.push_back(c);
  c = kLargestCrystal;
  c.Period = 0;  // every point full; with few steps, sub-branches without steps are lines
  c.Steps = 7;
  c.StepDivisor = 9;
  c.SpikeLength = 0;
  crystals.push_back(c);
  c = kLargestCrystal;
  c.LengthFactor = 1e-300;  // factors the quick rounding leaves to the extended arithmetic
  c.LengthBase = 3;
  crystals.push_back(c);
  c = kLargestCrystal;
  c.LengthFactor = 1e12;  // divisors past 32 bits
  crystals.push_back(c);
  c = kLargestCrystal;
  c.Length = 600000000;  // products past the quick factors' reach, and wrapping
  c.Steps = 12;
  crystals.push_back(c);
  for (const CrystalParams& crystal : crystals) {
    std::uint32_t seed = crystal.X * 7 + 1;
    std::uint32_t plainSeed = seed;
    CallLogCanvas drawn;
    CallLogCanvas plain;
    DrawCrystal(drawn, seed, crystal);
    PlainCrystal(plain, plainSeed, crystal);
    ASSERT_EQ(drawn.calls.size(), plain.calls.size())
        << "Length " << crystal.Length << " Steps " << crystal.Steps;
    EXPECT_TRUE(drawn.calls == plain.calls)
        << "Length " << crystal.Length << " Steps " << crystal.Steps;
    EXPECT_EQ(seed, plainSeed);
  }
}

// A canvas that fails at its 1000th line: what it took before is the plain recursion's start,
// and nothing reaches it twice or after the failure.
TEST(CrystalAsItsRulesReadTest, ACanvasThatThrowsGetsThePlainStartAndNothingAfter) {
  class FailingCanvas : public CallLogCanvas {
   public:
    void LineTo(int x, int y) override {
      if (++lines_ == 1000) {
        throw std::runtime_error("canvas full");
      }
      CallLogCanvas::LineTo(x, y);
    }

   private:
    int lines_ = 0;
  };
  FailingCanvas failing;
  std::uint32_t seed = 5;
  EXPECT_THROW(DrawCrystal(failing, seed, kLargestCrystal), std::runtime_error);
  CallLogCanvas plain;
  std::uint32_t plainSeed = 5;
  PlainCrystal(plain, plainSeed, kLargestCrystal);
  // The failing line's colour and move came before it.
  ASSERT_EQ(failing.calls.size(), 3u * 999 + 2);
  EXPECT_TRUE(std::equal(failing.calls.begin(), failing.calls.end(), plain.calls.begin()));
}

// The positional forms are the same calls: the same segments and the same random draws.
TEST_F(CrystalTest, PositionalFormsDrawWhatTheStructFormsDraw) {
  const CrystalParams crystal{.X = 321,
                              .Y = 123,
                              .Arms = 7,
                              .BaseAngle = 17,
                              .Spread = 37,
                              .Length = 150,
                              .Steps = 16,
                              .FirstStep = 2,
                              .Period = 3,
                              .LengthBase = 3,
                              .StepDivisor = 3,
                              .SpikeLength = 5,
                              .LengthFactor = 5.0 / 8,
                              .Jitter = 2};
  DrawCrystal(canvas, seed, crystal);
  const std::uint32_t seedAfterStruct = seed;
  RecordingCanvas positional;
  seed = 0;
  DrawCrystal(positional, seed, 321, 123, 7, 17, 37, 150, 16, 2, 3, 3, 3, 5, 5.0 / 8, 2);
  EXPECT_EQ(positional.segments, canvas.segments);
  EXPECT_EQ(seed, seedAfterStruct);

  RecordingCanvas branchStruct;
  RecordingCanvas branchPositional;
  seed = 0;
  DrawBranch(branchStruct, seed,
             BranchParams{.X = 5,
                          .Y = 6,
                          .Angle = 200,
                          .Spread = 44,
                          .Length = 90,
                          .Steps = 12,
                          .FirstStep = 1,
                          .Period = 2,
                          .LengthBase = 4,
                          .StepDivisor = 2,
                          .SpikeLength = 5,
                          .LengthFactor = 0.5,
                          .Jitter = 2,
                          .Colour = kGrey,
                          .SubColour = kBlue});
  seed = 0;
  DrawBranch(branchPositional, seed, 5, 6, 200, 44, 90, 12, 1, 2, 4, 2, 5, 0.5, 2, kGrey, kBlue);
  EXPECT_EQ(branchPositional.segments, branchStruct.segments);
}

}  // namespace
