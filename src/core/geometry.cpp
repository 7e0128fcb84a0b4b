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

// A contract error of the caller: the renderer never asks for such an angle. Written without
// formatting, which would pull a printf with its floating-point conversions into the saver.
[[noreturn]] [[gnu::noinline, gnu::cold]] void OutsideTheTable() {
  std::fputs("DirectionOf: an angle outside the table\n", stderr);
  std::abort();
}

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

// The quick factors of a degree, packed apart from the exact values: 16 bytes a degree, so that
// the part the renderer reads on every segment stays in the cache between ticks.
struct QuickSinCos {
  std::int64_t sine;
  std::int64_t cosine;
};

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

std::size_t TableIndex(std::int32_t degrees) {
  if (degrees < kFirstTabledDegree || degrees > kLastTabledDegree) {
    OutsideTheTable();
  }
  return static_cast<std::size_t>(degrees - kFirstTabledDegree);
}
}  // namespace

ExtendedSinCos DirectionOf(std::int32_t degrees) {
  return Tables().exact[TableIndex(degrees)];
}

Direction DirectionAt(std::int32_t degrees) {
  const QuickSinCos& quick = Tables().quick[TableIndex(degrees)];
  return {quick.sine, quick.cosine, degrees};
}

namespace {
[[gnu::noinline]] Offset DirectionOffsetExactly(const ExtendedSinCos& direction,
                                                std::int32_t length) {
  return {static_cast<std::int32_t>(RoundedProductExactly(direction.Sine(), length)),
          static_cast<std::int32_t>(RoundedProductExactly(direction.Cosine(), length))};
}

[[gnu::noinline]] Offset DirectionOffsetExactly(std::int32_t degrees, std::int32_t length) {
  return DirectionOffsetExactly(DirectionOf(degrees), length);
}
}  // namespace

[[gnu::noinline]] Offset DirectionOffset(const Direction& direction, std::int32_t length) {
  // Both quick products first, with no call in between, so that the usual case needs no stack.
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  const bool quickX = QuickRoundedProduct(direction.sineQuick, length, dx);
  const bool quickY = QuickRoundedProduct(direction.cosineQuick, length, dy);
  if (quickX & quickY) {
    return {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)};
  }
  return DirectionOffsetExactly(direction.degrees, length);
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
