#include "geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "crystal.h"
#include "largest_crystal.h"
#include "random_source.h"

namespace {

TEST(RoundingTest, TiesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    std::int64_t expected;
  };
  for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0},
                        Case{1.5, 2}, Case{2.4999, 2}, Case{2.5001, 3}}) {
    EXPECT_EQ(RoundHalfEven(Extended::FromDouble(c.value)), c.expected) << c.value;
  }
}

TEST(RoundingTest, ExtendedPrecisionKeepsWhatDoubleLoses) {
  // 3 * (5.0 / 6) is 2.50000000000000011... in extended precision but exactly 2.5 in double.
  const double factor = 5.0 / 6;
  EXPECT_EQ(RoundScaled(3, factor, 2), 5);
  const double in_double = 3 * factor + 2;
  EXPECT_EQ(RoundHalfEven(Extended::FromDouble(in_double)), 4);
}

TEST(DirectionOffsetTest, QuarterTurns) {
  struct Case {
    std::int32_t degrees;
    std::int32_t length;
    Offset expected;
  };
  for (const Case& c : {Case{0, 10, {0, 10}}, Case{90, 10, {10, 0}}, Case{180, 10, {0, -10}},
                        Case{270, 10, {-10, 0}}, Case{360, 7, {0, 7}}, Case{-90, 4, {-4, 0}}}) {
    EXPECT_EQ(DirectionOffset(c.degrees, c.length), c.expected) << c.degrees << " deg";
  }
}

TEST(DirectionOffsetTest, SineAndCosineStayExtended) {
  // DegToRad(30) is a shade above pi/6, so its extended sine is 0.5 + 4.6e-17: times 5 that is
  // 2.5000000000000002 and rounds to 3. A sine rounded to double is exactly 0.5, and 2.5 would
  // round to even, 2. Cosines of the same angles are no ties.
  struct Case {
    std::int32_t degrees;
    std::int32_t length;
    Offset expected;
  };
  for (const Case& c : {Case{30, 1, {1, 1}}, Case{30, 5, {3, 4}}, Case{30, 9, {5, 8}},
                        Case{-30, 5, {-3, 4}}, Case{390, 5, {3, 4}}, Case{-870, 3, {-1, -3}},
                        Case{-870, 7, {-3, -6}}, Case{60, 7, {6, 3}}, Case{60, 5, {4, 2}}}) {
    EXPECT_EQ(DirectionOffset(c.degrees, c.length), c.expected)
        << c.degrees << " deg, length " << c.length;
  }
  // The difference the double sine would make, pinned.
  const double doubleSine = DirectionOf(30).Sine().ToDouble();
  EXPECT_EQ(doubleSine, 0.5);
  EXPECT_EQ(RoundHalfEven(Extended::FromDouble(doubleSine) * 5), 2);
}

TEST(DirectionOfTest, AnAngleOutsideTheTableStopsTheProgram) {
  EXPECT_DEATH(DirectionOf(kFirstTabledDegree - 1), "outside the table");
  EXPECT_DEATH(DirectionOf(kLastTabledDegree + 1), "outside the table");
  EXPECT_DEATH(DirectionOffset(100000, 5), "outside the table");
}

TEST(DirectionOfTest, NoCrystalReachesAnAngleOutsideTheTable) {
  // A branch looks up its own direction and, where it sprouts, its two sides at its angle plus
  // and minus Spread; a sprouting sub-branch has Steps divided by StepDivisor. From the largest
  // Steps, 21, a crystal sprouts at most four levels deep (21, 10, 5, 2), so its angles stay within
  // 4 * Spread of its arms' angles. The arms lie between 360 / Arms + BaseAngle and
  // 360 + BaseAngle + 180 / Arms. The tick's extremes of every parameter that moves an angle
  // or the depth, drawn by the renderer itself: a lookup outside the table would stop this test.
  class NullCanvas : public CrystalCanvas {
   public:
    void SetPenColor(std::uint32_t) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
  } canvas;
  for (std::int32_t arms = 6; arms <= 9; ++arms) {
    for (std::int32_t baseAngle : {0, 89}) {
      for (std::int32_t spread : {30, 49}) {
        for (std::int32_t stepDivisor : {2, 3, 4}) {
          for (std::int32_t period : {2, 3}) {
            CrystalParams c = kLargestCrystal;
            c.Arms = arms;
            c.BaseAngle = baseAngle;
            c.Spread = spread;
            c.StepDivisor = stepDivisor;
            c.Period = period;
            std::uint32_t seed = 0;
            DrawCrystal(canvas, seed, c);
          }
        }
      }
    }
  }
  // The bound above, against the table's ends.
  EXPECT_GE(360 / 9 + 0 - 4 * 49, kFirstTabledDegree);
  EXPECT_LE(360 + 89 + 180 / 6 + 4 * 49, kLastTabledDegree);
}

TEST(DivisionTest, TruncatesTowardZeroAndRemainderFollowsDividend) {
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_EQ(Div(7, -2), -3);
  EXPECT_EQ(Mod(7, -2), 1);
  EXPECT_EQ(Div(180, 7), 25);
}

TEST(DegToRadTest, UsesExtendedPi) {
  EXPECT_DOUBLE_EQ(DegToRad(180), 3.14159265358979323846);
  EXPECT_EQ(DegToRad(0), 0.0);
  EXPECT_DOUBLE_EQ(DegToRad(90), 1.57079632679489661923);
}

}  // namespace
