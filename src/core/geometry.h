// The numeric conversions every coordinate of a crystal goes through: degrees to radians, the
// direction table of the x87's sine and cosine, offsets along a direction, the scaled rounding of
// a sub-branch's divisor, and the 32-bit integer division. Portable: the extended-precision
// arithmetic is done in integers (extended.h), so the results are the same on every processor and
// in any floating-point state.
#pragma once

#include <cstdint>

#include "extended.h"
#include "sine_model.h"

// Whole degrees to radians: degrees * pi, then / 180, each rounded to extended precision, and the
// result rounded to a double.
double DegToRad(std::int32_t degrees);

// The x87's extended-precision sine and cosine of DegToRad(degrees), bit for bit, for the angles a
// crystal can reach. Any other angle is a fault of the caller, and stops the program.
inline constexpr std::int32_t kFirstTabledDegree = -1080;
inline constexpr std::int32_t kLastTabledDegree = 1440;
ExtendedSinCos DirectionOf(std::int32_t degrees);

// A tabled direction as the renderer holds it: the quick factors of its sine and cosine, which
// decide nearly every offset and are all the renderer reads of the table on most segments, and
// the angle, by which the exact values are looked up for the rest.
struct Direction {
  std::int64_t sineQuick;
  std::int64_t cosineQuick;
  std::int32_t degrees;
};

// The quick factors of every tabled degree, 16 bytes a degree.
struct QuickSinCos {
  std::int64_t sine;
  std::int64_t cosine;
};

// The table's quick half, fetched once for all the directions of a crystal rather than once a
// direction. At stops the program for an angle outside the table, as DirectionOf does.
class Directions {
 public:
  Directions();
  Direction At(std::int32_t degrees) const {
    if (degrees < kFirstTabledDegree || degrees > kLastTabledDegree) [[unlikely]] {
      OutsideTheTable();
    }
    const QuickSinCos& quick = quick_[degrees - kFirstTabledDegree];
    return {quick.sine, quick.cosine, degrees};
  }

 private:
  [[noreturn]] static void OutsideTheTable();
  const QuickSinCos* quick_;
};
Direction DirectionAt(std::int32_t degrees);

// Offset of the point `length` pixels along `degrees` (0 = down, 90 = right): the extended sine or
// cosine of the double angle, times the length in extended precision, rounded half to even.
struct Offset {
  std::int32_t dx;
  std::int32_t dy;
  friend bool operator==(const Offset&, const Offset&) = default;
};
Offset DirectionOffset(std::int32_t degrees, std::int32_t length);
// The few offsets the quick factors leave open, from the exact values.
Offset ExactDirectionOffset(std::int32_t degrees, std::int32_t length);
// The same for a direction already looked up; inline, as the renderer asks it for every point.
inline Offset DirectionOffset(const Direction& direction, std::int32_t length) {
  // Both quick products first and without a branch between them: either is as likely to be
  // clear as the other.
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  const bool quickX = QuickRoundedProduct(direction.sineQuick, length, dx);
  const bool quickY = QuickRoundedProduct(direction.cosineQuick, length, dy);
  if (quickX & quickY) [[likely]] {
    return {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)};
  }
  return ExactDirectionOffset(direction.degrees, length);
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
