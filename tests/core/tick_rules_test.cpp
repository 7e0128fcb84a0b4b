/*
 * Checks the rules a tick follows: how speed becomes an interval, how crystal parameters are drawn
 * from a seed, and when the screen is wiped. The parameter tests either draw many crystals
 * straight from the seed or compare the first three ticks with recorded values. The wipe tests run
 * whole ticks through a host that turns each result into letters, so one string shows the order of
 * wipes and crystals. Count and seed live outside the tick and change with it, so a test can watch
 * them or hand them to another run.
 */
#include "tick_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "crystal_screen.h"
#include "random_source.h"

namespace {

// A screen ticked as a host ticks it, logging wipes (B to black, P to the picture) and crystals
// (c) in the order they happen. A wipe shows in a corner of the screen that the new crystal
// leaves alone.
class LoggedScreen {
 public:
  // Must differ from kBlackPixel, since the log tells the two backgrounds apart by this pixel
  // alone.
  static constexpr std::uint32_t kPicturePixel = 0x00ABCDEF;

  // The count and the seed the ticks keep, the screen's own unless given.
  explicit LoggedScreen(std::int32_t* drawnCount = nullptr, std::uint32_t* seed = nullptr)
      : picture_(Filled(kPicturePixel)),
        screen_(
            pixels_, picture_, true,
            {drawnCount != nullptr ? *drawnCount : ownCount_, seed != nullptr ? *seed : ownSeed_}) {
  }

  // Settings are passed afresh each time, so a change a test makes between ticks counts from the
  // next one.
  TickResult Tick() { return screen_.Tick(settings); }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      const TickResult result = Tick();
      // The wipe is logged first because it comes before the crystal within a tick: a tick that
      // does both adds "Bc" or "Pc".
      if (result.wiped) {
        log += BackgroundOutside(result.crystalRect) == kBlackPixel ? "B" : "P";
      }
      if (!result.crystalRect.Empty()) {
        log += "c";
      }
    }
  }

  // A count of 50 keeps short runs free of wipes unless a test lowers it.
  TickSettings settings{.count = 50, .size = 100, .sizeMinimum = 5, .blackBackground = true};
  std::string log;

 private:
  static Surface Filled(std::uint32_t pixel) {
    Surface s(1024, 768);
    s.Fill(pixel);
    return s;
  }
  // The pixel is read after the tick, when the new crystal is already drawn. A rectangle starting
  // right of or below the corner cannot hold (0, 0). One that starts there is far too small to
  // reach (1023, 767), as size 100 gives lengths of at most 108; much larger sizes would break
  // this.
  std::uint32_t BackgroundOutside(const PixelRect& crystal) const {
    const bool topLeftFree = crystal.left > 0 || crystal.top > 0;
    return topLeftFree ? pixels_.Pixel(0, 0) : pixels_.Pixel(1023, 767);
  }

  // Members are built in declaration order, so screen_ stays last: its constructor is handed the
  // count, seed, pixels and picture above it.
  std::int32_t ownCount_ = 0;
  std::uint32_t ownSeed_ = 0;
  Surface pixels_{1024, 768};
  Surface picture_;
  CrystalScreen screen_;
};

class TickRulesTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture, so its draws start from 0 and repeat exactly.
  std::uint32_t seed = 0;
};

TEST(TickIntervalTest, SpeedMapsToMilliseconds) {
  struct Case {
    int speed;
    int interval;
  };
  // The cases fit 1 + 40 * (25 - speed): speed 13 gives 1 + 40 * 12 = 481.
  for (const Case c : {Case{1, 961}, Case{13, 481}, Case{24, 41}, Case{25, 1}}) {
    EXPECT_EQ(TickInterval(c.speed), c.interval) << "speed " << c.speed;
  }
}

TEST(SpikeLengthTest, StepsAt20And50) {
  struct Case {
    int length;
    int spike;
  };
  for (const Case c :
       {Case{5, 1}, Case{19, 1}, Case{20, 3}, Case{49, 3}, Case{50, 5}, Case{258, 5}}) {
    EXPECT_EQ(SpikeLengthFor(c.length), c.spike) << "length " << c.length;
  }
}

// The ends start crossed, so the first value added becomes both lo and hi.
struct Span {
  int lo = 1 << 30;
  int hi = -(1 << 30);
  void Add(int v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

struct RangeCase {
  int size;
  int lengthHi;
  int stepsHi;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << "size " << c.size; }
};

// 5.0 / 5 .. 5.0 / 14 as doubles, folded at compile time: on x87 a division at run time may keep
// excess precision until it is stored.
constexpr double kFactors[] = {5.0 / 5,  5.0 / 6,  5.0 / 7,  5.0 / 8,  5.0 / 9,
                               5.0 / 10, 5.0 / 11, 5.0 / 12, 5.0 / 13, 5.0 / 14};

class ParamRangeTest : public TickRulesTest, public ::testing::WithParamInterface<RangeCase> {};

// Over many draws every parameter covers exactly its range, ends included.
TEST_P(ParamRangeTest, EveryParameterCoversItsRange) {
  const RangeCase& rc = GetParam();
  Span x, y, length, arms, base, spread, steps, first, period, lengthBase, stepDivisor, factorDen;
  for (int i = 0; i < 40000; ++i) {
    const CrystalParams c = DrawCrystalParams(seed, 640, 480, rc.size, 5);
    x.Add(c.X);
    y.Add(c.Y);
    length.Add(c.Length);
    arms.Add(c.Arms);
    base.Add(c.BaseAngle);
    spread.Add(c.Spread);
    steps.Add(c.Steps);
    first.Add(c.FirstStep);
    period.Add(c.Period);
    lengthBase.Add(c.LengthBase);
    stepDivisor.Add(c.StepDivisor);
    // Exact comparison is intended: the factor must be one of these doubles bit for bit. Its index
    // plus 5 is the denominator, so 5.0 / 9 at index 4 gives 9.
    const auto factor = std::find(std::begin(kFactors), std::end(kFactors), c.LengthFactor);
    ASSERT_NE(factor, std::end(kFactors)) << c.LengthFactor;
    factorDen.Add(static_cast<int>(factor - std::begin(kFactors)) + 5);
    ASSERT_EQ(c.SpikeLength, SpikeLengthFor(c.Length));
    ASSERT_EQ(c.Jitter, 2);
    // Ties Steps to this crystal's own Length, which the overall range cannot show: length 94
    // allows 9 + 4 = 13, length 19 only 10.
    ASSERT_LE(c.Steps, 9 + std::max(1, c.Length / 20));
  }
  auto range = [](const Span& s) { return std::pair{s.lo, s.hi}; };
  EXPECT_EQ(range(x), std::pair(0, 639));
  EXPECT_EQ(range(y), std::pair(0, 479));
  EXPECT_EQ(range(length), std::pair(5, rc.lengthHi));
  EXPECT_EQ(range(arms), std::pair(6, 9));
  EXPECT_EQ(range(base), std::pair(0, 89));
  EXPECT_EQ(range(spread), std::pair(30, 49));
  EXPECT_EQ(range(steps), std::pair(10, rc.stepsHi));
  EXPECT_EQ(range(first), std::pair(1, 3));
  EXPECT_EQ(range(period), std::pair(2, 3));
  EXPECT_EQ(range(lengthBase), std::pair(2, 4));
  EXPECT_EQ(range(stepDivisor), std::pair(2, 4));
  EXPECT_EQ(range(factorDen), std::pair(5, 14));
}

// Lengths end at size + 8 and steps at 9 + max(1, length / 20): 258 / 20 is 12, giving 21. At size
// 5 the quotient is 0, so the minimum of 1 applies and Steps is always 10.
INSTANTIATE_TEST_SUITE_P(Sizes, ParamRangeTest,
                         ::testing::Values(RangeCase{5, 13, 10}, RangeCase{100, 108, 14},
                                           RangeCase{250, 258, 21}));

TEST_F(TickRulesTest, FirstTicksFromTheStartingSeed) {
  // 1024 x 768, size 100: the parameters of the first three crystals, and the seed after each
  // crystal has drawn its colours and jitters (564, 240 and 630 calls after the 12 of the tick).
  struct Expected {
    CrystalParams params;
    std::uint32_t seedAfter;
  };
  const Expected expected[] = {
      {{.X = 0,
        .Y = 24,
        .Arms = 6,
        .BaseAngle = 24,
        .Spread = 43,
        .Length = 94,
        .Steps = 11,
        .FirstStep = 1,
        .Period = 2,
        .LengthBase = 3,
        .StepDivisor = 2,
        .SpikeLength = 5,
        .LengthFactor = 5.0 / 9,
        .Jitter = 2},
       355419584u},
      {{.X = 991,
        .Y = 3,
        .Arms = 6,
        .BaseAngle = 5,
        .Spread = 42,
        .Length = 24,
        .Steps = 10,
        .FirstStep = 3,
        .Period = 2,
        .LengthBase = 4,
        .StepDivisor = 3,
        .SpikeLength = 3,
        .LengthFactor = 5.0 / 9,
        .Jitter = 2},
       3662731364u},
      {{.X = 857,
        .Y = 129,
        .Arms = 9,
        .BaseAngle = 62,
        .Spread = 33,
        .Length = 82,
        .Steps = 11,
        .FirstStep = 1,
        .Period = 3,
        .LengthBase = 3,
        .StepDivisor = 2,
        .SpikeLength = 5,
        .LengthFactor = 5.0 / 7,
        .Jitter = 2},
       1489596234u},
  };
  // Only the seed is shared, so it can be read between ticks; the count stays the host's own.
  LoggedScreen host(nullptr, &seed);
  for (int tick = 0; tick < 3; ++tick) {
    const CrystalParams got = host.Tick().crystal;
    EXPECT_EQ(got, expected[tick].params) << "tick " << tick + 1;
    EXPECT_EQ(seed, expected[tick].seedAfter) << "tick " << tick + 1;
  }
}

TEST_F(TickRulesTest, CountOneWipesAfterTwoCrystals) {
  std::int32_t drawn = 0;
  LoggedScreen host(&drawn);
  host.settings.count = 1;
  host.Ticks(7);
  // A wipe comes once the count drawn exceeds the setting, checked before drawing. With 1, the
  // third tick finds 2, wipes, and its own crystal makes the count 1 again; the seventh tick ends
  // the same way.
  EXPECT_EQ(host.log, "ccBccBccBc");
  EXPECT_EQ(drawn, 1);
}

TEST_F(TickRulesTest, WipeUsesTheBackgroundCheckedAtThatMoment) {
  LoggedScreen host;
  host.settings.count = 2;
  host.settings.blackBackground = false;
  host.Ticks(4);
  host.settings.blackBackground = true;
  host.Ticks(3);
  host.settings.blackBackground = false;
  host.Ticks(4);
  EXPECT_EQ(host.log, "cccPcccBcccPcc");
}

TEST_F(TickRulesTest, CountReadOnEveryTick) {
  LoggedScreen host;
  host.settings.count = 5;
  host.Ticks(4);
  host.settings.count = 1;
  host.Ticks(1);
  // Four drawn is well past the new limit of 1, so the test is for more than the count, not for
  // reaching it exactly.
  EXPECT_EQ(host.log, "ccccBc");
}

// The Windows saver passes its program-wide count to every run.
TEST_F(TickRulesTest, DrawnCountCarriesOverToTheNextRun) {
  std::int32_t carried = 0;
  {
    LoggedScreen first(&carried);
    first.settings.count = 5;
    first.Ticks(4);
    EXPECT_EQ(first.log, "cccc");
  }
  // The second run's first screen already holds four crystals, so count 3 wipes at once.
  LoggedScreen second(&carried);
  second.settings.count = 3;
  second.Ticks(5);
  EXPECT_EQ(second.log, "BccccBc");
}

}  // namespace
