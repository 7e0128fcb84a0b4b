// The x87 instructions themselves, for the sine table's generator and for the tests that check
// the integer arithmetic against them. x86 only. Every operation is one instruction in inline
// assembly, so that it runs under the control word set here, at run time, in this order.
#pragma once

#include <cstdint>
#include <cstring>

#include "extended.h"

namespace x87 {

// Control words with every exception masked and the reserved bit 6 set, as the x87 reads it
// back: precision control in bits 8-9, rounding control in bits 10-11.
enum class Precision : std::uint16_t { kSingle = 0x000, kDouble = 0x200, kExtended = 0x300 };
enum class Rounding : std::uint16_t {
  kNearest = 0x000,
  kDown = 0x400,
  kUp = 0x800,
  kTowardZero = 0xC00
};
constexpr std::uint16_t ControlWordFor(Precision p, Rounding r) {
  return static_cast<std::uint16_t>(0x7F | static_cast<std::uint16_t>(p) |
                                    static_cast<std::uint16_t>(r));
}

inline std::uint16_t ControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}

// Sets the control word for its lifetime and puts the old one back.
class ScopedControlWord {
 public:
  explicit ScopedControlWord(std::uint16_t word) : saved_(ControlWord()) { Load(word); }
  ScopedControlWord(Precision p, Rounding r) : ScopedControlWord(ControlWordFor(p, r)) {}
  ~ScopedControlWord() { Load(saved_); }
  ScopedControlWord(const ScopedControlWord&) = delete;
  ScopedControlWord& operator=(const ScopedControlWord&) = delete;

 private:
  static void Load(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }
  std::uint16_t saved_;
};

inline long double FromExtended(const Extended& value) {
  const std::uint16_t top = value.SignAndExponent();
  long double result = 0;
  std::memcpy(&result, &value.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&result) + 8, &top, 2);
  return result;
}

inline Extended ToExtended(long double value) {
  std::uint64_t significand = 0;
  std::uint16_t top = 0;
  std::memcpy(&significand, &value, 8);
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return Extended::FromBits(top, significand);
}

inline long double Multiply(long double a, long double b) {
  long double result;
  asm volatile("fmulp" : "=t"(result) : "0"(a), "u"(b) : "st(1)");
  return result;
}

inline long double Add(long double a, long double b) {
  long double result;
  asm volatile("faddp" : "=t"(result) : "0"(a), "u"(b) : "st(1)");
  return result;
}

// a / b.
inline long double Divide(long double a, long double b) {
  long double result;
  asm volatile("fdivrp" : "=t"(result) : "0"(b), "u"(a) : "st(1)");
  return result;
}

inline long double Sin(long double value) {
  asm volatile("fsin" : "+t"(value));
  return value;
}

inline long double Cos(long double value) {
  asm volatile("fcos" : "+t"(value));
  return value;
}

// The integer store, rounded by the rounding control.
inline std::int64_t StoreInt(long double value) {
  std::int64_t result;
  asm volatile("fistpll %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

// The store to a double, rounded by the rounding control.
inline double StoreDouble(long double value) {
  double result;
  asm volatile("fstpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

inline long double Pi() {
  return FromExtended({0xC90FDAA22168C235u, -62, false});
}

// DegToRad as the x87 computes it: degrees * pi, then / 180, then stored as a double.
inline double DegToRad(std::int32_t degrees) {
  return StoreDouble(Divide(Multiply(static_cast<long double>(degrees), Pi()), 180.0L));
}

}  // namespace x87
