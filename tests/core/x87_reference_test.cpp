// The integer extended arithmetic against the x87 instructions themselves, over everything the
// renderer can ask of it and over random operands with ties forced in. The x87 side runs with its
// control word set to extended precision and rounding to nearest here, whatever the process
// started with. x86 only.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "crystal.h"
#include "geometry.h"
#include "largest_crystal.h"
#include "random_source.h"
#include "sine_model.h"
#include "surface.h"
#include "surface_canvas.h"
#include "x87.h"

namespace {

using x87::Precision;
using x87::Rounding;

long double Long(const Extended& value) {
  return x87::FromExtended(value);
}

// RoundHalfEven(value * n) as the instructions compute it.
std::int64_t X87RoundedProduct(const Extended& value, std::int32_t n) {
  return x87::StoreInt(x87::Multiply(Long(value), static_cast<long double>(n)));
}

std::int64_t X87RoundScaled(std::int32_t index, double factor, std::int32_t base) {
  return x87::StoreInt(x87::Add(x87::Multiply(static_cast<long double>(index), factor),
                                static_cast<long double>(base)));
}

// The inverse of an odd number modulo 2^64.
std::uint64_t OddInverse(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int i = 0; i < 6; ++i) {
    inverse *= 2 - odd * inverse;
  }
  return inverse;
}

Extended RandomExtended(std::mt19937_64& random, std::int32_t lowestExponent,
                        std::int32_t highestExponent) {
  std::uniform_int_distribution<std::int32_t> exponent(lowestExponent, highestExponent);
  return {random() | (std::uint64_t{1} << 63), exponent(random), (random() & 1) != 0};
}

class X87ReferenceTest : public ::testing::Test {
 protected:
  x87::ScopedControlWord control_{Precision::kExtended, Rounding::kNearest};
  std::mt19937_64 random_{20261225};
};

TEST_F(X87ReferenceTest, DegToRadOfEveryTabledAngleAndOfRandomOnes) {
  for (std::int32_t d = kFirstTabledDegree; d <= kLastTabledDegree; ++d) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(DegToRad(d)),
              std::bit_cast<std::uint64_t>(x87::DegToRad(d)))
        << d << " deg";
  }
  for (int i = 0; i < 1000000; ++i) {
    const auto d = static_cast<std::int32_t>(random_());
    ASSERT_EQ(std::bit_cast<std::uint64_t>(DegToRad(d)),
              std::bit_cast<std::uint64_t>(x87::DegToRad(d)))
        << d << " deg";
  }
}

TEST_F(X87ReferenceTest, TabledValuesAreTheInstructionsBitForBit) {
  for (std::int32_t d = kFirstTabledDegree; d <= kLastTabledDegree; ++d) {
    const double radians = x87::DegToRad(d);
    const ExtendedSinCos tabled = DirectionOf(d);
    const long double sine = x87::Sin(radians);
    const long double cosine = x87::Cos(radians);
    // Compared as values and as the 80 bits that hold them.
    ASSERT_EQ(tabled.Sine(), x87::ToExtended(sine)) << d << " deg";
    ASSERT_EQ(tabled.Cosine(), x87::ToExtended(cosine)) << d << " deg";
    const long double tabledSine = Long(tabled.Sine());
    const long double tabledCosine = Long(tabled.Cosine());
    ASSERT_EQ(std::memcmp(&tabledSine, &sine, 10), 0) << d << " deg";
    ASSERT_EQ(std::memcmp(&tabledCosine, &cosine, 10), 0) << d << " deg";
  }
}

TEST_F(X87ReferenceTest, EveryTabledAngleTimesEveryLength) {
  // The largest crystal's arms are 258 pixels; every branch, point and spike is shorter. Beyond
  // that, and negative lengths, for good measure.
  for (std::int32_t d = kFirstTabledDegree; d <= kLastTabledDegree; ++d) {
    const ExtendedSinCos direction = DirectionOf(d);
    for (std::int32_t length = -64; length <= 1024; ++length) {
      const Offset expected{
          static_cast<std::int32_t>(X87RoundedProduct(direction.Sine(), length)),
          static_cast<std::int32_t>(X87RoundedProduct(direction.Cosine(), length))};
      ASSERT_EQ(DirectionOffset(DirectionAt(d), length), expected) << d << " deg, " << length;
      ASSERT_EQ(DirectionOffset(d, length), expected) << d << " deg, " << length;
      ASSERT_EQ(RoundHalfEven(direction.Sine() * length), expected.dx) << d << " deg, " << length;
      ASSERT_EQ(RoundHalfEven(direction.Cosine() * length), expected.dy) << d << " deg, " << length;
    }
  }
}

TEST_F(X87ReferenceTest, EveryReachableAngleAndLengthMatchesTheLibrarySine) {
  // The library's extended sine is computed independently of the instruction (it differs in the
  // last bits near multiples of pi), yet every offset comes out the same.
  for (std::int32_t degrees = kFirstTabledDegree; degrees <= kLastTabledDegree; ++degrees) {
    const long double radians = DegToRad(degrees);
    const long double sine = std::sin(radians);
    const long double cosine = std::cos(radians);
    for (std::int32_t length = 0; length <= 300; ++length) {
      const auto n = static_cast<long double>(length);
      const Offset direct{static_cast<std::int32_t>(x87::StoreInt(x87::Multiply(sine, n))),
                          static_cast<std::int32_t>(x87::StoreInt(x87::Multiply(cosine, n)))};
      ASSERT_EQ(DirectionOffset(degrees, length), direct) << degrees << " deg, " << length;
    }
  }
}

TEST_F(X87ReferenceTest, RoundScaledOverEveryOperandTheRendererForms) {
  // Indices up to the largest Steps, factors 5 / (5 .. 14) as the tick computes them, bases 2 .. 4;
  // and a wider grid around them.
  for (std::int32_t index = -300; index <= 300; ++index) {
    for (int k = 1; k <= 40; ++k) {
      const double factor = 5.0 / k;
      for (std::int32_t base = -20; base <= 20; ++base) {
        ASSERT_EQ(RoundScaled(index, factor, base), X87RoundScaled(index, factor, base))
            << index << " * 5/" << k << " + " << base;
      }
    }
  }
}

TEST_F(X87ReferenceTest, RoundScaledOfRandomOperandsWithTiesForced) {
  std::uniform_int_distribution<int> exponent(-80, 40);
  std::uniform_int_distribution<int> bits(0, 31);
  for (int i = 0; i < 1000000; ++i) {
    const auto index = static_cast<std::int32_t>(random_() >> (32 + bits(random_)));
    const auto base = static_cast<std::int32_t>(random_() >> (32 + bits(random_)));
    std::int32_t signedIndex = (random_() & 1) != 0 ? -index : index;
    std::int32_t signedBase = (random_() & 1) != 0 ? -base : base;
    double factor = std::ldexp(static_cast<double>(random_() >> 11), exponent(random_) - 53);
    switch (i % 4) {
      case 1:
        // index * factor lands on a half: factor = (2q + 1) / 2^(s + 1) with index a power of 2.
        signedIndex = std::int32_t{1} << bits(random_);
        factor = std::ldexp(static_cast<double>(2 * (random_() >> 44) + 1), -1 - bits(random_));
        break;
      case 2:
        // The sum's 64th bit is a half: a base of up to 31 bits plus an odd multiple of a power of
        // 2 just below the sum's last bit.
        signedIndex = 1;
        signedBase = static_cast<std::int32_t>(random_() >> 33) | (std::int32_t{1} << 30);
        factor = std::ldexp(static_cast<double>(2 * (random_() >> 56) + 1), -34);
        break;
      case 3:
        // A near half: the case above moved by one unit of the double.
        signedIndex = 1;
        signedBase = static_cast<std::int32_t>(random_() >> 33) | (std::int32_t{1} << 30);
        factor = std::ldexp(static_cast<double>(2 * (random_() >> 56) + 1), -34);
        factor = std::nextafter(factor, (random_() & 1) != 0 ? 0.0 : 1.0);
        break;
      default:
        break;
    }
    if ((random_() & 1) != 0) {
      factor = -factor;
    }
    ASSERT_EQ(RoundScaled(signedIndex, factor, signedBase),
              X87RoundScaled(signedIndex, factor, signedBase))
        << signedIndex << " * " << factor << " + " << signedBase;
  }
}

TEST_F(X87ReferenceTest, ProductsOfRandomOperandsWithTiesForced) {
  // value * n rounds twice: to 64 bits, dropping the product's bits below its 64th, then to an
  // integer. The value's low bits are chosen, through n's inverse, to put exact halves or their
  // neighbours at either rounding point.
  std::uniform_int_distribution<int> lengthBits(1, 31);
  for (int i = 0; i < 2000000; ++i) {
    const std::uint64_t n = (random_() >> (64 - lengthBits(random_))) | 1;
    Extended value = RandomExtended(random_, -100, -40);
    const int kind = i % 4;
    if (kind != 0) {
      // The product's low `low` bits, which the rounding to 64 bits drops when n has that many.
      const int dropped = 64 - std::countl_zero(n);
      const int integerPoint = std::uniform_int_distribution<int>(dropped + 1, 63)(random_);
      std::uint64_t pattern = 0;
      if (kind == 1) {
        pattern = std::uint64_t{1} << (integerPoint - 1);  // an exact half at the integer point
      } else if (kind == 2) {
        pattern = (std::uint64_t{1} << (integerPoint - 1)) - 1;  // just below it
      } else {
        pattern = std::uint64_t{1} << (dropped - 1);  // an exact half at the 64-bit rounding
      }
      pattern += static_cast<std::uint64_t>(static_cast<int>(random_() % 3) - 1);
      const std::uint64_t mask = (std::uint64_t{1} << integerPoint) - 1;
      const std::uint64_t low = (pattern * OddInverse(n)) & mask;
      value.significand = (value.significand & ~mask) | low | (std::uint64_t{1} << 63);
      value.exponent = -integerPoint;
    }
    const auto length = static_cast<std::int32_t>(
        (random_() & 1) != 0 ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n));
    ASSERT_EQ(RoundHalfEven(value * length), X87RoundedProduct(value, length))
        << value.significand << " * 2^" << value.exponent << " * " << length;
    ASSERT_EQ(RoundedProduct(value, QuickFactor(value), length), X87RoundedProduct(value, length))
        << value.significand << " * 2^" << value.exponent << " * " << length;
  }
}

TEST_F(X87ReferenceTest, GeneralOperationsOnRandomOperands) {
  std::uniform_int_distribution<int> gap(0, 70);
  for (int i = 0; i < 1000000; ++i) {
    const Extended a = RandomExtended(random_, -100, 100);
    Extended b = RandomExtended(random_, -100, 100);
    // Sums: exponents close enough to cancel or to round, of either sign.
    Extended addend = b;
    addend.exponent = a.exponent - gap(random_);
    if (i % 8 == 0) {
      addend.significand = a.significand - (random_() & 0xFF);
      addend.exponent = a.exponent;
      addend.significand |= std::uint64_t{1} << 63;
    }
    ASSERT_EQ(a + addend, x87::ToExtended(x87::Add(Long(a), Long(addend))))
        << a.significand << " * 2^" << a.exponent << " + " << addend.significand << " * 2^"
        << addend.exponent;
    // Products, with the exact half forced in one of four: a * b = 2^63 mod 2^64.
    if (i % 4 == 0) {
      b.significand |= 1;
      Extended tied = a;
      tied.significand =
          ((std::uint64_t{1} << 63) * OddInverse(b.significand)) | (std::uint64_t{1} << 63);
      ASSERT_EQ(tied * b, x87::ToExtended(x87::Multiply(Long(tied), Long(b))));
    }
    ASSERT_EQ(a * b, x87::ToExtended(x87::Multiply(Long(a), Long(b))));
    // Quotients by whole numbers, and the rounding to a double with its halves forced in.
    const auto divisor = static_cast<std::uint32_t>(random_() >> (32 + (i % 32))) | 1;
    ASSERT_EQ(DividedBy(a, divisor),
              x87::ToExtended(x87::Divide(Long(a), static_cast<long double>(divisor))))
        << a.significand << " / " << divisor;
    Extended nearHalf = a;
    nearHalf.significand = (a.significand & ~std::uint64_t{0x7FF}) | 0x400;
    nearHalf.significand += static_cast<std::uint64_t>(static_cast<int>(random_() % 3) - 1);
    for (const Extended& v : {a, nearHalf}) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(v.ToDouble()),
                std::bit_cast<std::uint64_t>(x87::StoreDouble(Long(v))))
          << v.significand << " * 2^" << v.exponent;
    }
  }
}

// A few screens of crystals, drawn by the core the way the tick draws them.
std::vector<std::uint32_t> RenderScreens() {
  Surface screen(640, 480);
  SurfaceCanvas canvas(screen);
  std::uint32_t seed = 0;
  for (int i = 0; i < 60; ++i) {
    CrystalParams c = kLargestCrystal;
    c.X = RandomInt(seed, 640);
    c.Y = RandomInt(seed, 480);
    c.Length = RandomInt(seed, 258) + 5;
    c.Arms = RandomInt(seed, 4) + 6;
    c.BaseAngle = RandomInt(seed, 90);
    c.Spread = RandomInt(seed, 20) + 30;
    c.Steps = RandomInt(seed, c.Length / 20) + 10;
    c.FirstStep = RandomInt(seed, 3) + 1;
    c.Period = RandomInt(seed, 2) + 2;
    c.LengthBase = RandomInt(seed, 3) + 2;
    c.StepDivisor = RandomInt(seed, 3) + 2;
    c.LengthFactor = 5.0 / (RandomInt(seed, 10) + 5);
    DrawCrystal(canvas, seed, c);
    if (i % 20 == 19) {
      screen.Fill(kBlackPixel);
    }
  }
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < screen.Height(); ++y) {
    pixels.insert(pixels.end(), screen.Row(y), screen.Row(y) + screen.Width());
  }
  return pixels;
}

TEST(X87ControlWordTest, NoPrecisionOrRoundingControlChangesAPixel) {
  std::vector<std::uint32_t> reference;
  std::vector<ExtendedSinCos> referenceModel;
  {
    const x87::ScopedControlWord control(Precision::kExtended, Rounding::kNearest);
    reference = RenderScreens();
    for (std::int32_t d = kFirstTabledDegree; d <= kLastTabledDegree; ++d) {
      referenceModel.push_back(ModelledSinCos(DegToRad(d)));
    }
  }
  for (Precision precision : {Precision::kDouble, Precision::kSingle, Precision::kExtended}) {
    for (Rounding rounding :
         {Rounding::kNearest, Rounding::kDown, Rounding::kUp, Rounding::kTowardZero}) {
      const x87::ScopedControlWord control(precision, rounding);
      const std::uint16_t word = x87::ControlWord();
      ASSERT_EQ(word, x87::ControlWordFor(precision, rounding));
      EXPECT_EQ(RenderScreens(), reference) << "control word " << std::hex << word;
      // What the table is made of, computed under this control word.
      for (std::int32_t d = kFirstTabledDegree; d <= kLastTabledDegree; ++d) {
        ASSERT_EQ(ModelledSinCos(DegToRad(d)),
                  referenceModel[static_cast<std::size_t>(d - kFirstTabledDegree)])
            << d << " deg, control word " << std::hex << word;
      }
      EXPECT_EQ(RoundScaled(3, 5.0 / 6, 2), 5) << "control word " << std::hex << word;
    }
  }
}

}  // namespace
