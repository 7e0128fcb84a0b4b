// Unsigned 128-bit numbers as two 64-bit words, for the exact intermediate results of the
// extended arithmetic; plain 64-bit operations only, so they build for any processor.
#pragma once

#include <bit>
#include <cstdint>

#include "extended.h"

inline constexpr std::uint64_t kWideTopBit = std::uint64_t{1} << 63;

// high * 2^64 + low.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

constexpr Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu;
  const std::uint64_t a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu;
  const std::uint64_t b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0;
  const std::uint64_t p01 = a0 * b1;
  const std::uint64_t p10 = a1 * b0;
  const std::uint64_t p11 = a1 * b1;
  // The middle column: at most three 32-bit quantities, so no overflow.
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

// Rounds high:low, whose top bit is set, to its top 64 bits, ties to even; `sticky` says whether
// nonzero bits lie below low. The exponent is that of the high word.
constexpr Extended RoundWide(Wide w, bool sticky, std::int32_t exponent, bool negative) {
  std::uint64_t significand = w.high;
  if (w.low > kWideTopBit || (w.low == kWideTopBit && (sticky || (significand & 1) != 0))) {
    ++significand;
    if (significand == 0) {
      significand = kWideTopBit;
      ++exponent;
    }
  }
  return {significand, exponent, negative};
}

// high:low shifted left until its top bit is set; returns the shift. Not for zero.
constexpr int Normalize(Wide& w) {
  if (w.high == 0) {
    w.high = w.low;
    w.low = 0;
    const int shift = std::countl_zero(w.high);
    w.high <<= shift;
    return 64 + shift;
  }
  const int shift = std::countl_zero(w.high);
  if (shift != 0) {
    w.high = (w.high << shift) | (w.low >> (64 - shift));
    w.low <<= shift;
  }
  return shift;
}

// w shifted right by `shift` bits; any bit shifted out is kept in the lowest bit, which is far
// enough below the rounding position to decide only ties.
constexpr Wide ShiftRightSticky(Wide w, int shift) {
  if (shift == 0) {
    return w;
  }
  if (shift >= 128) {
    return {0, (w.high | w.low) != 0 ? 1u : 0u};
  }
  if (shift >= 64) {
    const int s = shift - 64;
    const std::uint64_t lost = s == 0 ? w.low : (w.low | (w.high << (64 - s)));
    return {0, (s == 0 ? w.high : w.high >> s) | (lost != 0 ? 1u : 0u)};
  }
  const std::uint64_t lost = w.low << (64 - shift);
  return {w.high >> shift, (w.low >> shift) | (w.high << (64 - shift)) | (lost != 0 ? 1u : 0u)};
}
