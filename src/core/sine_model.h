// The sine and cosine of a double as the x87's fsin and fcos compute them, in integers.
#pragma once

#include <cstdint>

#include "extended.h"

// A direction: its extended sine and cosine, each with its QuickFactor for the renderer's products.
class ExtendedSinCos {
 public:
  constexpr ExtendedSinCos() = default;
  constexpr ExtendedSinCos(const Extended& sine, const Extended& cosine)
      : sine_(sine),
        cosine_(cosine),
        sineQuick_(QuickFactor(sine)),
        cosineQuick_(QuickFactor(cosine)) {}

  constexpr const Extended& Sine() const { return sine_; }
  constexpr const Extended& Cosine() const { return cosine_; }
  constexpr std::int64_t SineQuick() const { return sineQuick_; }
  constexpr std::int64_t CosineQuick() const { return cosineQuick_; }

  friend constexpr bool operator==(const ExtendedSinCos& a, const ExtendedSinCos& b) {
    return a.sine_ == b.sine_ && a.cosine_ == b.cosine_;
  }

 private:
  Extended sine_;
  Extended cosine_;
  std::int64_t sineQuick_ = kNoQuickFactor;
  std::int64_t cosineQuick_ = kNoQuickFactor;
};

// What the instructions are known to do: reduce the argument modulo pi/2 with the 66-bit pi they
// hold (which is why they are far from the true sine near multiples of pi), then round the sine
// and cosine of the remainder to 64 bits. The instructions' own results differ from this model by
// a unit in the last place for a few angles; the saver's table lists those differences. For
// |radians| < 32.
ExtendedSinCos ModelledSinCos(double radians);
