#include "sine_model.h"

#include <cassert>
#include <utility>

#include "wide.h"

namespace {

// Fixed point with this many bits below the point, in a Wide: room for values below 32.
constexpr int kFraction = 120;

constexpr bool Less(const Wide& a, const Wide& b) {
  return a.high < b.high || (a.high == b.high && a.low < b.low);
}

constexpr Wide Add(const Wide& a, const Wide& b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

// a - b for b <= a.
constexpr Wide Subtract(const Wide& a, const Wide& b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

constexpr Wide ShiftLeft(const Wide& a, int shift) {
  if (shift == 0) {
    return a;
  }
  if (shift >= 64) {
    return {a.low << (shift - 64), 0};
  }
  return {(a.high << shift) | (a.low >> (64 - shift)), a.low << shift};
}

// The fixed-point product, truncated; both factors below 2.
constexpr Wide Multiply(const Wide& a, const Wide& b) {
  const Wide ll = MultiplyWide(a.low, b.low);
  const Wide lh = MultiplyWide(a.low, b.high);
  const Wide hl = MultiplyWide(a.high, b.low);
  const Wide hh = MultiplyWide(a.high, b.high);
  // The 256-bit product as four words, lowest first.
  std::uint64_t w[4] = {ll.low, ll.high, hh.low, hh.high};
  const auto addAt = [&w](int i, std::uint64_t v) {
    for (; i < 4 && v != 0; ++i) {
      w[i] += v;
      v = w[i] < v ? 1 : 0;
    }
  };
  addAt(1, lh.low);
  addAt(2, lh.high);
  addAt(1, hl.low);
  addAt(2, hl.high);
  constexpr int s = kFraction - 64;
  return {(w[2] >> s) | (w[3] << (64 - s)), (w[1] >> s) | (w[2] << (64 - s))};
}

// a / divisor, truncated.
constexpr Wide Divide(const Wide& a, std::uint32_t divisor) {
  const std::uint32_t digits[4] = {
      static_cast<std::uint32_t>(a.high >> 32), static_cast<std::uint32_t>(a.high),
      static_cast<std::uint32_t>(a.low >> 32), static_cast<std::uint32_t>(a.low)};
  std::uint64_t remainder = 0;
  std::uint64_t quotient[4];
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t current = (remainder << 32) | digits[i];
    quotient[i] = current / divisor;
    remainder = current % divisor;
  }
  return {(quotient[0] << 32) | quotient[1], (quotient[2] << 32) | quotient[3]};
}

Extended ToExtended(Wide value, bool negative) {
  if ((value.high | value.low) == 0) {
    return {0, 0, negative};
  }
  const int shift = Normalize(value);
  return RoundWide(value, false, 64 - kFraction - shift, negative);
}

// The series' factors 1 / ((n - 1) n), for the cosine's terms at n = 2, 4, ... and, shifted by
// one, the sine's at n = 3, 5, ...: products, not divisions, at run time.
constexpr int kTerms = 24;  // the terms vanish before, for arguments below 1
struct SeriesFactors {
  Wide cosine[kTerms];
  Wide sine[kTerms];
};
constexpr SeriesFactors kSeriesFactors = [] {
  SeriesFactors f{};
  const Wide one = ShiftLeft({0, 1}, kFraction);
  for (std::uint32_t i = 0; i < kTerms; ++i) {
    const std::uint32_t n = 2 * i + 2;
    f.cosine[i] = Divide(one, (n - 1) * n);
    f.sine[i] = Divide(one, n * (n + 1));
  }
  return f;
}();

// sum over k of (-1)^k * first * square^k * factors[0] * ... * factors[k - 1].
Wide Series(Wide first, const Wide& square, const Wide (&factors)[kTerms]) {
  Wide sum = first;
  Wide term = first;
  for (int i = 0; i < kTerms && (term.high | term.low) != 0; ++i) {
    term = Multiply(Multiply(term, square), factors[i]);
    sum = i % 2 == 0 ? Subtract(sum, term) : Add(sum, term);
  }
  return sum;
}

// sin(r) and cos(r) for 0 <= r < 1, by their series, to within a few units of 2^-120.
struct FixedSinCos {
  Wide sine;
  Wide cosine;
};
FixedSinCos SeriesSinCos(const Wide& r) {
  const Wide square = Multiply(r, r);
  return {Series(r, square, kSeriesFactors.sine),
          Series(ShiftLeft({0, 1}, kFraction), square, kSeriesFactors.cosine)};
}

}  // namespace

ExtendedSinCos ModelledSinCos(double radians) {
  const auto bits = DoubleBits(radians);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  // |radians| as fixed point, exactly for every angle of at least 2^-60.
  const std::uint64_t significand =
      (biased == 0 ? 0 : std::uint64_t{1} << 52) | (bits & ((std::uint64_t{1} << 52) - 1));
  const int scale = (biased == 0 ? 1 : biased) - 1075 + kFraction;
  assert(scale < 128 - 53);  // |radians| < 32
  Wide x = scale >= 0 ? ShiftLeft({0, significand}, scale)
                      : Wide{0, scale <= -64 ? 0 : significand >> -scale};

  // pi/2 as the instructions hold it: pi to 64 bits below the point, 0x3.243F6A8885A308D3.
  const Wide halfPi = ShiftLeft({0x3, 0x243F6A8885A308D3u}, kFraction - 65);
  std::uint32_t quadrant = 0;
  while (!Less(x, halfPi)) {
    x = Subtract(x, halfPi);
    ++quadrant;
  }
  // The remainder nearest zero, of either sign.
  bool remainderNegative = false;
  if (Less(Subtract(halfPi, x), x)) {
    x = Subtract(halfPi, x);
    remainderNegative = true;
    ++quadrant;
  }
  const FixedSinCos r = SeriesSinCos(x);
  // sin and cos of quadrant * pi/2 + remainder, for the magnitude of the argument.
  Wide sine = r.sine;
  Wide cosine = r.cosine;
  bool sineNegative = remainderNegative;
  bool cosineNegative = false;
  if (quadrant % 2 == 1) {
    std::swap(sine, cosine);
    cosineNegative = !remainderNegative;
    sineNegative = false;
  }
  if (quadrant % 4 >= 2) {
    sineNegative = !sineNegative;
    cosineNegative = !cosineNegative;
  }
  return {ToExtended(sine, sineNegative != negative), ToExtended(cosine, cosineNegative)};
}
