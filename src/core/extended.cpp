#include "extended.h"

#include <algorithm>
#include <cassert>

#include "wide.h"

Extended Extended::FromDouble(double value) {
  const auto bits = DoubleBits(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  assert(biased != 0x7FF);
  if (biased == 0) {
    if (fraction == 0) {
      return {0, 0, negative};
    }
    const int shift = std::countl_zero(fraction);
    return {fraction << shift, -1074 - shift, negative};
  }
  return {((std::uint64_t{1} << 52) | fraction) << 11, biased - 1023 - 63, negative};
}

double Extended::ToDouble() const {
  if (significand == 0) {
    return negative ? -0.0 : 0.0;
  }
  // Keep 53 of the 64 bits.
  std::uint64_t kept = significand >> 11;
  const std::uint64_t rest = significand & 0x7FF;
  std::int32_t biased = exponent + 63 + 1023;
  if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) {
    ++kept;
    if (kept == (std::uint64_t{1} << 53)) {
      kept >>= 1;
      ++biased;
    }
  }
  // A double's normal range holds every value the core converts.
  assert(biased > 0 && biased < 0x7FF);
  const std::uint64_t bits = (negative ? kWideTopBit : 0) |
                             (static_cast<std::uint64_t>(biased) << 52) |
                             (kept & ((std::uint64_t{1} << 52) - 1));
  return DoubleFromBits(bits);
}

Extended operator*(const Extended& a, const Extended& b) {
  if (a.significand == 0 || b.significand == 0) {
    return {0, 0, a.negative != b.negative};
  }
  Wide product = MultiplyWide(a.significand, b.significand);
  // Both factors have their top bit set, so the product needs at most one bit of shift.
  const int shift = Normalize(product);
  return RoundWide(product, false, a.exponent + b.exponent + 64 - shift, a.negative != b.negative);
}

Extended operator+(const Extended& a, const Extended& b) {
  if (a.significand == 0) {
    // x + 0 is x; 0 + 0 keeps a sign only when both are negative, as the x87 adds in its default
    // rounding.
    return b.significand == 0 ? Extended{0, 0, a.negative && b.negative} : b;
  }
  if (b.significand == 0) {
    return a;
  }
  // The larger magnitude first.
  const bool aLarger =
      a.exponent > b.exponent || (a.exponent == b.exponent && a.significand >= b.significand);
  const Extended& large = aLarger ? a : b;
  const Extended& small = aLarger ? b : a;
  // Both significands with two spare bits above (for the carry) and 62 below the top 64 bits.
  Wide x{large.significand >> 2, large.significand << 62};
  const Wide y = ShiftRightSticky(
      {small.significand >> 2, small.significand << 62},
      static_cast<int>(std::min<std::int64_t>(std::int64_t{large.exponent} - small.exponent, 128)));
  if (large.negative == small.negative) {
    const std::uint64_t low = x.low + y.low;
    x.high += y.high + (low < x.low ? 1 : 0);
    x.low = low;
  } else {
    const std::uint64_t low = x.low - y.low;
    x.high -= y.high + (x.low < y.low ? 1 : 0);
    x.low = low;
    if ((x.high | x.low) == 0) {
      return {};  // exact cancellation gives +0 in the default rounding
    }
  }
  // x's top 64 bits now begin at bit 125 of the 128: its exponent is the large one's + 2.
  const int shift = Normalize(x);
  return RoundWide(x, false, large.exponent + 2 - shift, large.negative);
}

Extended DividedBy(const Extended& a, std::uint32_t divisor) {
  assert(divisor != 0);
  if (a.significand == 0) {
    return a;
  }
  // Long division of significand * 2^64 by the divisor, 32 bits at a time.
  const std::uint32_t digits[4] = {static_cast<std::uint32_t>(a.significand >> 32),
                                   static_cast<std::uint32_t>(a.significand), 0, 0};
  std::uint64_t remainder = 0;
  std::uint32_t quotient[4];
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t current = (remainder << 32) | digits[i];
    quotient[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  Wide q{(std::uint64_t{quotient[0]} << 32) | quotient[1],
         (std::uint64_t{quotient[2]} << 32) | quotient[3]};
  // The quotient has at least 96 bits, so the rounding position lies within q.
  const int shift = Normalize(q);
  return RoundWide(q, remainder != 0, a.exponent - shift, a.negative);
}

std::int64_t RoundedProductExactly(const Extended& value, std::int32_t n) {
  return RoundHalfEven(value * n);
}
