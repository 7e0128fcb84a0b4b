// The integer extended arithmetic on cases worked out by hand: every rounding's ties and the places
// where rounding twice differs from rounding once. Portable; the x87 comparison is elsewhere.
#include "extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();

constexpr Extended Make(std::uint64_t significand, std::int32_t exponent, bool negative = false) {
  return {significand, exponent, negative};
}

TEST(ExtendedTest, ConversionsAreExact) {
  EXPECT_EQ(Extended::FromInt(1), Make(kTop, -63));
  EXPECT_EQ(Extended::FromInt(-3), Make(0xC000000000000000u, -62, true));
  EXPECT_EQ(Extended::FromInt(std::numeric_limits<std::int64_t>::min()), Make(kTop, 0, true));
  EXPECT_EQ(Extended::FromDouble(1.0), Extended::FromInt(1));
  EXPECT_EQ(Extended::FromDouble(0.1), Make(0xCCCCCCCCCCCCD000u, -67));
  EXPECT_EQ(Extended::FromDouble(-0.0), Make(0, 0, true));
  EXPECT_EQ(Extended::FromDouble(0x1p-1074), Make(kTop, -1074 - 63));
  // The 80-bit fields: 1 is 3FFF:8000000000000000, -3 is C000:C000000000000000.
  EXPECT_EQ(Extended::FromBits(0x3FFF, kTop), Extended::FromInt(1));
  EXPECT_EQ(Extended::FromInt(-3).SignAndExponent(), 0xC000);
  EXPECT_EQ(Extended::FromBits(0x8000, 0), Make(0, 0, true));
}

TEST(ExtendedTest, ToDoubleRoundsHalvesToEven) {
  struct Case {
    std::uint64_t significand;
    double expected;
  };
  // 1 + k * 2^-64 for the low 11 bits k: 0x400 is half a double's unit in the last place.
  for (const Case& c :
       {Case{kTop | 0x3FF, 1.0}, Case{kTop | 0x400, 1.0}, Case{kTop | 0x401, 1.0 + 0x1p-52},
        Case{kTop | 0xC00, 1.0 + 0x1p-51}, Case{~std::uint64_t{0}, 2.0}}) {
    EXPECT_EQ(Make(c.significand, -63).ToDouble(), c.expected) << std::hex << c.significand;
  }
}

TEST(ExtendedTest, RoundHalfEvenAndTheIndefiniteInteger) {
  struct Case {
    Extended value;
    std::int64_t expected;
  };
  for (const Case& c : {Case{Extended::FromDouble(2.5), 2}, Case{Extended::FromDouble(3.5), 4},
                        Case{Extended::FromDouble(-2.5), -2}, Case{Extended::FromDouble(0.5), 0},
                        Case{Extended::FromDouble(0.75), 1}, Case{Extended::FromDouble(0.25), 0},
                        Case{Make(kTop | 1, -64), 1},  // just above 1/2
                        Case{Extended::FromInt(std::int64_t{1} << 62), std::int64_t{1} << 62},
                        Case{Make(kTop, 0), kIndefinite}, Case{Make(kTop, 0, true), kIndefinite},
                        Case{Make(~std::uint64_t{0}, -1), kIndefinite},  // rounds up to 2^63
                        Case{Make(0, 0, true), 0}}) {
    EXPECT_EQ(RoundHalfEven(c.value), c.expected)
        << std::hex << c.value.significand << " * 2^" << std::dec << c.value.exponent;
  }
}

TEST(ExtendedTest, ProductByAnIntegerRoundsTwice) {
  // significand * 3 = 5 * 2^63 + 2 + 3k: 66 bits, of which the rounding to 64 drops two. At k = 0
  // they are an exact half and round to even, onto 2.5, which then rounds to 2; a single rounding
  // would give 3. At k = -1 they round up onto 2.5; at k = 1 down, to 2.5 + 2^-62, which gives 3.
  constexpr std::uint64_t tie = 0xD555555555555556u;  // (5 * 2^63 + 2) / 3
  struct Case {
    std::uint64_t significand;
    std::int64_t expected;
  };
  for (const Case& c : {Case{tie - 1, 2}, Case{tie, 2}, Case{tie + 1, 3}}) {
    const Extended value = Make(c.significand, -64);
    EXPECT_EQ(RoundHalfEven(value * 3), c.expected) << c.significand;
    EXPECT_EQ(RoundedProduct(value, QuickFactor(value), 3), c.expected) << c.significand;
    EXPECT_EQ(RoundedProduct(Make(c.significand, -64, true),
                             QuickFactor(Make(c.significand, -64, true)), 3),
              -c.expected)
        << c.significand;
  }
  // (1 + 2^-63) * 3 = 3 + 1.5 units of 3's last place: to even, 3 + 2 units.
  EXPECT_EQ(Make(kTop | 1, -63) * 3, Make(0xC000000000000002u, -62));
  EXPECT_EQ(Make(kTop, -63) * 0, Make(0, 0));
  EXPECT_EQ(Make(kTop, -63, true) * 0, Make(0, 0, true));
}

TEST(ExtendedTest, SumsRoundOnceWhateverTheCancellation) {
  const Extended one = Extended::FromInt(1);
  struct Case {
    Extended a;
    Extended b;
    Extended expected;
  };
  for (const Case& c : {
           Case{one, Make(kTop, -127), one},  // + 2^-64: half a unit, to even
           Case{one, Make(0xC000000000000000u, -126), Make(kTop | 2, -63)},  // + 1.5 units
           Case{one, Make(kTop, -190), one},        // far below: only sticky
           Case{one, Make(kTop, -128, true), one},  // 1 - 2^-65: half below, to 1
           Case{one, Make(kTop | 1, -128, true), Make(~std::uint64_t{0}, -64)},  // just below
           Case{Make(kTop | 1, -63), Make(kTop, -63, true), Make(kTop, -126)},   // exact
           Case{one, Make(kTop, -63, true), Make(0, 0)},                         // cancels to +0
           Case{Make(0, 0, true), Make(0, 0, true), Make(0, 0, true)},
           // Zeros of opposite signs sum to +0, as on the x87 in its default rounding; a zero
           // added to a number leaves the number as it is.
           Case{Make(0, 0, true), Make(0, 0), Make(0, 0)},
           Case{Make(0, 0, true), one, one},
           Case{Make(0, 0), Make(kTop, -63, true), Make(kTop, -63, true)},
       }) {
    EXPECT_EQ(c.a + c.b, c.expected)
        << std::hex << c.b.significand << " * 2^" << std::dec << c.b.exponent;
    EXPECT_EQ(c.b + c.a, c.expected);
  }
}

TEST(ExtendedTest, ProductsAndQuotients) {
  // 1/3 = 0.0101...: its 64 bits AAAA...AAAA are followed by a 1, so they round up.
  EXPECT_EQ(DividedBy(Extended::FromInt(1), 3), Make(0xAAAAAAAAAAAAAAABu, -65));
  EXPECT_EQ(DividedBy(Extended::FromInt(-360), 180), Extended::FromInt(-2));
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1: the top 64 bits are all ones but the lowest, and the rest, 1,
  // is far below half.
  EXPECT_EQ(Make(~std::uint64_t{0}, -64) * Make(~std::uint64_t{0}, -64),
            Make(~std::uint64_t{0} - 1, -64));
  EXPECT_EQ(Extended::FromInt(-3) * Extended::FromInt(5), Extended::FromInt(-15));
}

}  // namespace
