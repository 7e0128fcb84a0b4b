#include "random_source.h"

#include <array>
#include <cmath>

std::uint32_t RandomSeed = 0;

namespace {
constexpr std::uint32_t kMultiplier = 134775813;  // 0x08088405
// pi to the full 64-bit mantissa of the extended format.
constexpr long double kPi = 3.14159265358979323846264338327950288L;
}  // namespace

std::int32_t RandomInt(std::int32_t range) {
  RandomSeed = RandomSeed * kMultiplier + 1;
  const std::uint64_t product =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(range)) * RandomSeed;
  return static_cast<std::int32_t>(product >> 32);
}

double DegToRad(std::int32_t degrees) {
  return static_cast<double>(static_cast<long double>(degrees) * kPi / 180.0L);
}

ExtendedSinCos SinCosOf(double radians) {
  // The x87 instruction itself, so that every build gets the same extended results: a library's
  // sinl may reduce the argument or round differently, and a double sine loses the bits that
  // decide the ties of Round.
  long double sine = radians;
  long double cosine = radians;
  asm("fsin" : "+t"(sine));
  asm("fcos" : "+t"(cosine));
  return {sine, cosine};
}

ExtendedSinCos DirectionOf(std::int32_t degrees) {
  using Table = std::array<ExtendedSinCos, kLastTabledDegree - kFirstTabledDegree + 1>;
  // Computed once, on first use: a constant of the program, not state.
  static const Table table = [] {
    Table t{};
    for (std::int32_t d = kFirstTabledDegree; d <= kLastTabledDegree; ++d) {
      t[static_cast<std::size_t>(d - kFirstTabledDegree)] = SinCosOf(DegToRad(d));
    }
    return t;
  }();
  if (degrees < kFirstTabledDegree || degrees > kLastTabledDegree) {
    return SinCosOf(DegToRad(degrees));
  }
  return table[static_cast<std::size_t>(degrees - kFirstTabledDegree)];
}

Offset DirectionOffset(std::int32_t degrees, std::int32_t length) {
  return DirectionOffset(DirectionOf(degrees), length);
}

std::int64_t RoundScaled(std::int32_t index, double factor, std::int32_t base) {
  return RoundHalfEven(static_cast<long double>(index) * static_cast<long double>(factor) +
                       static_cast<long double>(base));
}
