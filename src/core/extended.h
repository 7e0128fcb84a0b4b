// The x87's 80-bit extended precision in plain integers: a 64-bit significand, an exponent and a
// sign, every operation rounded to nearest, ties to even, at 64 bits, as the x87 rounds with its
// precision control at extended. The results do not depend on the processor or on any
// floating-point state.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

// A double's 64 bits and back (std::bit_cast is not in every standard library the core builds
// with).
inline std::uint64_t DoubleBits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline double DoubleFromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// (-1)^negative * significand * 2^exponent. The significand's top bit is set, or the significand
// is 0 and the value is a zero of either sign, as the x87's. The exponent is not bounded the way
// the 80-bit format's is: nothing the core computes comes near either end of that format's range.
struct Extended {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
  bool negative = false;

  friend bool operator==(const Extended&, const Extended&) = default;

  static constexpr Extended FromInt(std::int64_t value) {
    if (value == 0) {
      return {};
    }
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift, -shift, negative};
  }

  // A double's exact value; a double never needs rounding to fit. Not for infinities or NaNs.
  static Extended FromDouble(double value);

  // The 80-bit format's fields: sign and biased exponent, then the significand. Zero is all zero.
  static constexpr Extended FromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
    const bool negative = (signAndExponent & 0x8000) != 0;
    if (significand == 0) {
      return {0, 0, negative};
    }
    return {significand, (signAndExponent & 0x7FFF) - 16383 - 63, negative};
  }
  constexpr std::uint16_t SignAndExponent() const {
    const int sign = negative ? 0x8000 : 0;
    return static_cast<std::uint16_t>(significand == 0 ? sign : sign | (exponent + 63 + 16383));
  }

  // Rounded to the nearest double, ties to even, as an x87 store to a double rounds.
  double ToDouble() const;
};

Extended operator*(const Extended& a, const Extended& b);
Extended operator+(const Extended& a, const Extended& b);
// a / divisor for a divisor from 1 to 2^32 - 1.
Extended DividedBy(const Extended& a, std::uint32_t divisor);

// a * n, the product of a direction and a length, kept apart from the general product: a 32-bit
// factor needs two 32 x 32-bit products, not four.
constexpr Extended operator*(const Extended& a, std::int32_t n) {
  const bool negative = a.negative != (n < 0);
  if (a.significand == 0 || n == 0) {
    return {0, 0, negative};
  }
  const std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(n))
                                : static_cast<std::uint64_t>(n);
  // The exact product, high:low, of at most 96 bits.
  const std::uint64_t lowPart = (a.significand & 0xFFFFFFFFu) * m;
  const std::uint64_t highPart = (a.significand >> 32) * m;
  std::uint64_t low = lowPart + (highPart << 32);
  std::uint64_t high = (highPart >> 32) + (low < lowPart ? 1 : 0);
  if (high == 0) {
    const int shift = std::countl_zero(low);
    return {low << shift, a.exponent - shift, negative};
  }
  // Keep the top 64 of the product's bits; the `dropped` low bits decide the rounding.
  const int dropped = 64 - std::countl_zero(high);
  std::uint64_t significand = (high << (64 - dropped)) | (low >> dropped);
  const std::uint64_t rest = low << (64 - dropped);
  std::int32_t exponent = a.exponent + dropped;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  // Without a branch: which way a product rounds is as good as random, and a mispredicted branch
  // would cost more than the whole product.
  significand += static_cast<std::uint64_t>((rest > kHalf) | ((rest == kHalf) & significand));
  if (significand == 0) {
    significand = kHalf;
    ++exponent;
  }
  return {significand, exponent, negative};
}

// The nearest integer, exact halves to the even neighbour, as the x87's integer store in its
// default rounding. A magnitude of 2^63 or more gives the store's "integer indefinite", INT64_MIN.
constexpr std::int64_t RoundHalfEven(const Extended& value) {
  constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (value.significand == 0 || value.exponent < -64) {
    return 0;  // below one half
  }
  if (value.exponent >= 0) {
    return kIndefinite;
  }
  const int fraction = -value.exponent;  // 1 .. 64 bits below the point
  std::uint64_t whole = fraction == 64 ? 0 : value.significand >> fraction;
  const std::uint64_t rest = value.significand << (64 - fraction);
  whole += static_cast<std::uint64_t>((rest > kHalf) | ((rest == kHalf) & whole));
  if (whole >= kHalf) {
    return kIndefinite;
  }
  const auto magnitude = static_cast<std::int64_t>(whole);
  return value.negative ? -magnitude : magnitude;
}

// The renderer's line ends are a sine or cosine times a length. Most such products are decided by
// the value in 32.32 fixed point, one 64-bit product: this factor, +-floor(|value| * 2^32), or
// kNoQuickFactor for a value below 2^-32 or of 2 or more in magnitude.
inline constexpr std::int64_t kNoQuickFactor = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t QuickFactor(const Extended& value) {
  const int fraction = -value.exponent;
  if (value.significand == 0 || fraction < 63 || fraction > 95) {
    return kNoQuickFactor;
  }
  const auto magnitude = static_cast<std::int64_t>(value.significand >> (fraction - 32));
  return value.negative ? -magnitude : magnitude;
}

std::int64_t RoundedProductExactly(const Extended& value, std::int32_t n);

// Whether a 64 x 64-bit product is one instruction. On 32-bit x86 it takes three, and the quick
// products below are taken apart into 32-bit words instead; everywhere else (64-bit processors,
// WebAssembly's i64) the one product is shorter.
#if defined(__i386__)
inline constexpr bool kOneInstructionProduct64 = false;
#else
inline constexpr bool kOneInstructionProduct64 = true;
#endif

// RoundHalfEven(value * n) from quick = QuickFactor(value) alone, where that decides: stores it
// and returns true. The quick product lies within |n| units of 2^-32 of the exact one, and the
// rounding to 64 bits moves that less than one unit, so a fraction clear of 1/2 by more than
// |n| + 1 units rounds as it is.
inline bool QuickRoundedProduct(std::int64_t quick, std::int32_t n, std::int64_t& result) {
  // |n| below 2^29 keeps the quick product below 2^62 in magnitude. Past that, and for the factor
  // that says there is none, the product wraps and its result is not used. The test is clear
  // unless kHalf - m - 2 <= part <= kHalf + m + 2, as one unsigned range, and all of it without a
  // branch: which side of 1/2 a product falls is as good as random.
  constexpr std::uint32_t kLimit = std::uint32_t{1} << 29;
  constexpr std::uint32_t kHalf = std::uint32_t{1} << 31;
  const auto un = static_cast<std::uint32_t>(n);
  const std::uint32_t m = n < 0 ? 0 - un : un;
  if constexpr (kOneInstructionProduct64) {
    const std::uint64_t product =
        static_cast<std::uint64_t>(quick) * static_cast<std::uint64_t>(std::int64_t{n});
    const std::uint64_t part = product & 0xFFFFFFFFu;
    result = static_cast<std::int64_t>(product + kHalf) >> 32;
    return (quick != kNoQuickFactor) & (m < kLimit) &
           (part + m + 2 - kHalf > std::uint64_t{2} * m + 4);
  } else {
    // quick is high * 2^32 + low with a small signed high word, and n is its unsigned word less
    // 2^32 where negative: the product's two words from one 32 x 32-bit product and one 32-bit
    // one. No factor below 2 in magnitude has the high word of kNoQuickFactor.
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(quick));
    const auto high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(quick) >> 32);
    const std::uint64_t lowProduct = std::uint64_t{low} * un;
    const auto part = static_cast<std::uint32_t>(lowProduct);
    const std::uint32_t productHigh =
        static_cast<std::uint32_t>(lowProduct >> 32) + high * un - (n < 0 ? low : 0);
    // Rounded half up: the high word, and one more where the low word is a half or more.
    result = static_cast<std::int32_t>(productHigh + (part >> 31));
    return (high != 0x80000000u) & (m < kLimit) & (part + m + 2 - kHalf > 2 * m + 4);
  }
}

// RoundHalfEven(value * n), given quick = QuickFactor(value).
inline std::int64_t RoundedProduct(const Extended& value, std::int64_t quick, std::int32_t n) {
  std::int64_t result;
  if (QuickRoundedProduct(quick, n, result)) {
    return result;
  }
  return RoundedProductExactly(value, n);
}
