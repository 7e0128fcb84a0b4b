// The program's one pseudo-random source and the numeric conversions every coordinate goes through.
// Portable: no platform headers. Arithmetic that must be extended precision uses long double, which
// the build requires to be the 80-bit x87 format.
#pragma once

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "Vintrella needs long double to be the 80-bit x87 extended format "
              "(GCC or Clang on x86 or x86-64); crystals come out wrong in double precision");

// Program-wide seed: 0 at start, changed only by RandomInt.
extern std::uint32_t RandomSeed;

// Advances RandomSeed once and returns a number in 0 .. range - 1 (0 when range is 0).
std::int32_t RandomInt(std::int32_t range);

// Whole degrees to radians, computed in extended precision and stored as a double.
double DegToRad(std::int32_t degrees);

// Nearest integer, exact halves to the even neighbour (the processor's default rounding).
inline std::int64_t RoundHalfEven(long double value) {
  // The x87 store rounds in the current mode, which the program never changes from
  // to-nearest-even: what llrintl does, without the call on the renderer's hot path.
  std::int64_t result;
  asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

// The processor's extended-precision sine and cosine of an angle, never rounded to double.
struct ExtendedSinCos {
  long double sine;
  long double cosine;
  friend bool operator==(const ExtendedSinCos&, const ExtendedSinCos&) = default;
};
ExtendedSinCos SinCosOf(double radians);

// SinCosOf(DegToRad(degrees)), bit for bit; looked up for the angles a crystal can reach (from
// kFirstTabledDegree to kLastTabledDegree), computed for any other.
inline constexpr std::int32_t kFirstTabledDegree = -1080;
inline constexpr std::int32_t kLastTabledDegree = 1440;
ExtendedSinCos DirectionOf(std::int32_t degrees);

// Offset of the point `length` pixels along `degrees` (0 = down, 90 = right): the extended sine or
// cosine of the double angle, times the length in extended precision, rounded half to even.
struct Offset {
  std::int32_t dx;
  std::int32_t dy;
  friend bool operator==(const Offset&, const Offset&) = default;
};
Offset DirectionOffset(std::int32_t degrees, std::int32_t length);
// The same for a direction whose sine and cosine are already known.
inline Offset DirectionOffset(const ExtendedSinCos& direction, std::int32_t length) {
  const long double n = length;
  return {static_cast<std::int32_t>(RoundHalfEven(direction.sine * n)),
          static_cast<std::int32_t>(RoundHalfEven(direction.cosine * n))};
}

// Round(index * factor + base) in extended precision, the divisor of a sub-branch's length.
std::int64_t RoundScaled(std::int32_t index, double factor, std::int32_t base);

// Truncating division and sign-of-dividend remainder, as the 32-bit signed operations.
constexpr std::int32_t Div(std::int32_t a, std::int32_t b) {
  return a / b;
}
constexpr std::int32_t Mod(std::int32_t a, std::int32_t b) {
  return a % b;
}
