// ParseInteger and IntegerText against a reference written apart from them: the same contract,
// narrow and wide, on any text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "int_text.h"

namespace {

int Digit(char32_t c) {
  if (c >= U'0' && c <= U'9') {
    return static_cast<int>(c - U'0');
  }
  if (c >= U'a' && c <= U'f') {
    return static_cast<int>(c - U'a' + 10);
  }
  if (c >= U'A' && c <= U'F') {
    return static_cast<int>(c - U'A' + 10);
  }
  return 99;
}

// An optional sign; "$", "0x" or "0X" for hexadecimal; at least one digit; all of the text; the
// value in 32 signed bits.
template <class Char>
std::optional<std::int32_t> Reference(std::basic_string_view<Char> text) {
  bool negative = false;
  if (!text.empty() && (text[0] == Char('-') || text[0] == Char('+'))) {
    negative = text[0] == Char('-');
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == Char('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == Char('0') &&
             (text[1] == Char('x') || text[1] == Char('X'))) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  for (Char c : text) {
    if (Digit(static_cast<char32_t>(c)) >= base) {
      return std::nullopt;
    }
  }
  while (text.size() > 1 && text[0] == Char('0')) {
    text.remove_prefix(1);
  }
  if (text.size() > 10) {
    return std::nullopt;  // more than 2^31 in either base
  }
  std::int64_t magnitude = 0;
  for (Char c : text) {
    magnitude = magnitude * base + Digit(static_cast<char32_t>(c));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::wstring Widen(std::string_view text) {
  std::wstring wide;
  for (char c : text) {
    wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  return wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view narrow(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> parsed = ParseInteger(narrow);
  FUZZ_CHECK(parsed == Reference(narrow));
  // Bytes as single wide characters read the same.
  FUZZ_CHECK(ParseInteger(Widen(narrow)) == parsed);

  // The same bytes as 16-bit units: no character beyond ASCII is ever a digit or a sign.
  const std::wstring wide = fuzz::WideUnits(data, size);
  FUZZ_CHECK(ParseInteger(wide) == Reference(std::wstring_view(wide)));

  // What IntegerText writes reads back as the same value, in the C library's spelling.
  if (parsed) {
    const std::wstring text = IntegerText(*parsed);
    FUZZ_CHECK(text == std::to_wstring(*parsed));
    FUZZ_CHECK(ParseInteger(text) == parsed);
  }
  if (size >= 4) {
    std::int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8 | data[i]);
    }
    FUZZ_CHECK(IntegerText(value) == std::to_wstring(value));
    FUZZ_CHECK(ParseInteger(IntegerText(value)) == value);
  }
  return 0;
}
