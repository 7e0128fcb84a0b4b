#include "geometry.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {
// pi rounded to the 64-bit significand of the extended format.
constexpr Extended kPi{0xC90FDAA22168C235u, -62, false};

// Where the x87's fsin and fcos differ from ModelledSinCos, in units of the last place.
struct SinCosCorrection {
  std::int16_t degrees;
  std::int8_t sine;
  std::int8_t cosine;
};
constexpr SinCosCorrection kSinCosCorrections[] = {
#include "sin_cos_corrections.inc"
};

std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

Extended Corrected(Extended value, std::int8_t units) {
  value.significand += static_cast<std::uint64_t>(static_cast<std::int64_t>(units));
  return value;
}
}  // namespace

double DegToRad(std::int32_t degrees) {
  return DividedBy(Extended::FromInt(degrees) * kPi, 180).ToDouble();
}

namespace {
constexpr std::size_t kTabledDegrees = kLastTabledDegree - kFirstTabledDegree + 1;

// The quick factors packed apart from the exact values, so that the part the renderer reads on
// every segment stays in the cache between ticks.
struct DirectionTables {
  std::array<QuickSinCos, kTabledDegrees> quick;
  std::array<ExtendedSinCos, kTabledDegrees> exact;
};

// Out of line, so that the lookups themselves stay a few instructions.
[[gnu::noinline]] DirectionTables MakeDirectionTables() {
  DirectionTables t{};
  for (std::int32_t d = kFirstTabledDegree; d <= kLastTabledDegree; ++d) {
    t.exact[static_cast<std::size_t>(d - kFirstTabledDegree)] = ModelledSinCos(DegToRad(d));
  }
  for (const SinCosCorrection& c : kSinCosCorrections) {
    ExtendedSinCos& entry = t.exact[static_cast<std::size_t>(c.degrees - kFirstTabledDegree)];
    entry = {Corrected(entry.Sine(), c.sine), Corrected(entry.Cosine(), c.cosine)};
  }
  for (std::size_t i = 0; i < kTabledDegrees; ++i) {
    t.quick[i] = {t.exact[i].SineQuick(), t.exact[i].CosineQuick()};
  }
  return t;
}

// Computed once, on first use: a constant of the program, not state.
const DirectionTables& Tables() {
  static const DirectionTables tables = MakeDirectionTables();
  return tables;
}

}  // namespace

// A contract error of the caller: the renderer never asks for such an angle. Written without
// formatting, which would pull a printf with its floating-point conversions into the saver.
[[gnu::noinline, gnu::cold]] void Directions::OutsideTheTable() {
  std::fputs("DirectionOf: an angle outside the table\n", stderr);
  std::abort();
}

Directions::Directions() : quick_(Tables().quick.data()) {}

ExtendedSinCos DirectionOf(std::int32_t degrees) {
  const Direction looked = Directions().At(degrees);
  return Tables().exact[static_cast<std::size_t>(looked.degrees - kFirstTabledDegree)];
}

Direction DirectionAt(std::int32_t degrees) {
  return Directions().At(degrees);
}

[[gnu::noinline, gnu::cold]] Offset ExactDirectionOffset(std::int32_t degrees,
                                                         std::int32_t length) {
  const ExtendedSinCos direction = DirectionOf(degrees);
  return {static_cast<std::int32_t>(RoundedProductExactly(direction.Sine(), length)),
          static_cast<std::int32_t>(RoundedProductExactly(direction.Cosine(), length))};
}

Offset DirectionOffset(std::int32_t degrees, std::int32_t length) {
  return DirectionOffset(DirectionAt(degrees), length);
}

std::int64_t RoundScaled(std::int32_t index, double factor, std::int32_t base) {
  // Operands as small as the renderer's: the product and the sum are exact in 62 bits, so neither
  // rounding to extended changes them, and one rounding to an integer decides.
  const auto bits = DoubleBits(factor);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const int fraction = 1075 - biased;  // factor = significand * 2^-fraction
  if (biased != 0 && fraction >= 1 && fraction <= 61 && Magnitude(index) < 256 &&
      (Magnitude(base) >> (61 - fraction)) == 0) {
    const auto significand = static_cast<std::int64_t>((std::uint64_t{1} << 52) |
                                                       (bits & ((std::uint64_t{1} << 52) - 1)));
    const std::int64_t sum = ((bits >> 63) != 0 ? -significand : significand) * index +
                             std::int64_t{base} * (std::int64_t{1} << fraction);
    const std::uint64_t magnitude = Magnitude(sum);
    std::uint64_t whole = magnitude >> fraction;
    const std::uint64_t rest = magnitude & ((std::uint64_t{1} << fraction) - 1);
    const std::uint64_t half = std::uint64_t{1} << (fraction - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) {
      ++whole;
    }
    return sum < 0 ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
  }
  return RoundHalfEven(Extended::FromDouble(factor) * Extended::FromInt(index) +
                       Extended::FromInt(base));
}
