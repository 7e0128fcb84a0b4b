/*
 * Converts between text and 32-bit signed integers. Both ParseInteger overloads share the template
 * Parse, which consumes a sign, then a base prefix, then digits, asking DigitValue to judge each
 * character against the base. IntegerText goes the other way, and no state outlives a call.
 */
#include "int_text.h"

#include <limits>

namespace {

int DigitValue(char32_t c, int base) {
  int value = -1;
  if (c >= U'0' && c <= U'9') {
    value = static_cast<int>(c - U'0');
  } else if (c >= U'a' && c <= U'f') {
    value = static_cast<int>(c - U'a') + 10;
  } else if (c >= U'A' && c <= U'F') {
    value = static_cast<int>(c - U'A') + 10;
  }
  // In base 10 an "a" gives 10, which is not below the base, so it is refused like any other
  // character.
  return value < base ? value : -1;
}

template <class Char>
std::optional<std::int32_t> Parse(std::basic_string_view<Char> text, IntegerSyntax syntax) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && ((syntax.plus && text[i] == Char('+')) || text[i] == Char('-'))) {
    negative = text[i] == Char('-');
    ++i;
  }
  int base = 10;
  if (syntax.hexadecimal && i < text.size() && text[i] == Char('$')) {
    base = 16;
    ++i;
  } else if (syntax.hexadecimal && i + 1 < text.size() && text[i] == Char('0') &&
             (text[i + 1] == Char('x') || text[i + 1] == Char('X'))) {
    base = 16;
    i += 2;
  }
  // Catches empty text, a lone sign and a bare prefix alike.
  if (i == text.size()) {
    return std::nullopt;  // no digits
  }
  // The magnitude may reach 2^31 for a negative number.
  const std::int64_t limit =
      static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(static_cast<char32_t>(text[i]), base);
    if (digit < 0) {
      return std::nullopt;
    }
    // The check after every digit keeps magnitude at or below 2^31 here, so the 64-bit product
    // cannot overflow.
    magnitude = magnitude * base + digit;
    if (magnitude > limit) {
      return std::nullopt;
    }
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::wstring_view text, IntegerSyntax syntax) {
  return Parse(text, syntax);
}

std::optional<std::int32_t> ParseInteger(std::string_view text, IntegerSyntax syntax) {
  return Parse(text, syntax);
}

std::wstring IntegerText(std::int32_t value) {
  // The magnitude in 64 bits, so that the most negative value has one too.
  std::int64_t magnitude = value;
  const bool negative = magnitude < 0;
  if (negative) {
    magnitude = -magnitude;
  }
  wchar_t digits[12];
  std::size_t n = 0;
  // Digits come out lowest first, hence the reversed copy below; testing at the end lets 0 yield
  // one digit.
  do {
    digits[n++] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::wstring text;
  if (negative) {
    text += L'-';
  }
  while (n > 0) {
    text += digits[--n];
  }
  return text;
}
