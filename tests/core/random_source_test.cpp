#include "random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vector>

namespace {

class RandomSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { RandomSeed = 0; }
};

TEST_F(RandomSourceTest, TenDrawsFromSeedZero) {
  std::vector<std::int32_t> draws;
  for (int i = 0; i < 10; ++i) {
    draws.push_back(RandomInt(100));
  }
  EXPECT_EQ(draws, (std::vector<std::int32_t>{0, 3, 86, 20, 27, 67, 31, 16, 37, 42}));
}

TEST_F(RandomSourceTest, EveryCallAdvancesTheSeedOnceWhateverTheRange) {
  // Seeds after one and two steps of x * 134775813 + 1 from 0.
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomSeed, 1u);
  EXPECT_EQ(RandomInt(1), 0);
  EXPECT_EQ(RandomSeed, 134775814u);
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomSeed, static_cast<std::uint32_t>(134775814ull * 134775813ull + 1));
}

TEST_F(RandomSourceTest, FirstDrawIsZeroForAnyRange) {
  for (std::int32_t range : {1, 2, 48, 1024, 2147483647}) {
    RandomSeed = 0;
    EXPECT_EQ(RandomInt(range), 0) << "range " << range;
  }
}

TEST_F(RandomSourceTest, ResultIsHighHalfOfUnsignedProduct) {
  RandomSeed = 0x7FFFFFFFu;
  // Next seed: (2^31 - 1) * 0x08088405 + 1 mod 2^32 = 2^31 - 0x08088405 + 1 = 0x77F77BFC;
  // 1000 * 0x77F77BFC = 2012707836000, whose high 32 bits are 468.
  EXPECT_EQ(RandomInt(1000), 468);
  EXPECT_EQ(RandomSeed, 0x77F77BFCu);
}

TEST(RoundingTest, TiesGoToTheEvenNeighbour) {
  struct Case {
    long double value;
    std::int64_t expected;
  };
  for (const Case& c : {Case{2.5L, 2}, Case{3.5L, 4}, Case{-2.5L, -2}, Case{-3.5L, -4},
                        Case{0.5L, 0}, Case{1.5L, 2}, Case{2.4999L, 2}, Case{2.5001L, 3}}) {
    EXPECT_EQ(RoundHalfEven(c.value), c.expected) << static_cast<double>(c.value);
  }
}

TEST(RoundingTest, ExtendedPrecisionKeepsWhatDoubleLoses) {
  // 3 * (5.0 / 6) is 2.50000000000000011... in extended precision but exactly 2.5 in double.
  const double factor = 5.0 / 6;
  EXPECT_EQ(RoundScaled(3, factor, 2), 5);
  const double in_double = 3 * factor + 2;
  EXPECT_EQ(RoundHalfEven(in_double), 4);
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
  const long double doubleSine = std::sin(DegToRad(30));
  EXPECT_EQ(RoundHalfEven(doubleSine * 5), 2);
}

TEST(DirectionOffsetTest, EveryReachableAngleAndLengthMatchesTheLibrarySine) {
  // Angles from -1080 to 1440 degrees cover every direction a crystal's branches can take, and
  // lengths up to 300 every branch. The library's extended sine is computed independently of the
  // x87 instruction (it may differ in the last bits near multiples of pi), yet every offset must
  // come out the same.
  for (std::int32_t degrees = -1080; degrees <= 1440; ++degrees) {
    const long double radians = DegToRad(degrees);
    const long double sine = std::sin(radians);
    const long double cosine = std::cos(radians);
    const ExtendedSinCos direction = SinCosOf(DegToRad(degrees));
    for (std::int32_t length = 0; length <= 300; ++length) {
      const Offset direct{static_cast<std::int32_t>(RoundHalfEven(sine * length)),
                          static_cast<std::int32_t>(RoundHalfEven(cosine * length))};
      ASSERT_EQ(DirectionOffset(degrees, length), direct) << degrees << " deg, " << length;
      ASSERT_EQ(DirectionOffset(direction, length), direct) << degrees << " deg, " << length;
    }
  }
}

TEST(DirectionOfTest, TabledValuesAreTheComputedOnesBitForBit) {
  for (std::int32_t degrees = kFirstTabledDegree - 5; degrees <= kLastTabledDegree + 5; ++degrees) {
    const ExtendedSinCos computed = SinCosOf(DegToRad(degrees));
    const ExtendedSinCos tabled = DirectionOf(degrees);
    // Compared as numbers and as the 80 bits that hold them.
    ASSERT_EQ(tabled, computed) << degrees << " deg";
    ASSERT_EQ(std::memcmp(&tabled.sine, &computed.sine, 10), 0) << degrees << " deg";
    ASSERT_EQ(std::memcmp(&tabled.cosine, &computed.cosine, 10), 0) << degrees << " deg";
  }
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
