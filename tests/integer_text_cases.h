// The integer texts that every reader of numbers is tested on, with what each syntax makes of
// them: the settings file's and the dialog's fields (either sign, decimal or hexadecimal), the
// hack's command line (decimal with either sign) and the renderer's (decimal with a minus sign at
// most). Each test adds the rows that only its reader has.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

struct IntegerTextCase {
  const char* text;  // bytes; widened one for one where a reader takes wide text
  std::optional<std::int32_t> settings;
  std::optional<std::int32_t> withPlus;
  std::optional<std::int32_t> withoutPlus;
};

inline constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::optional<std::int32_t> kNotAnInteger;

inline constexpr IntegerTextCase kIntegerTextCases[] = {
    {"0", 0, 0, 0},
    {"42", 42, 42, 42},
    {"-42", -42, -42, -42},
    {"+42", 42, 42, kNotAnInteger},
    {"007", 7, 7, 7},
    {"-0", 0, 0, 0},
    {"500", 500, 500, 500},
    {"999", 999, 999, 999},
    {"0x20", 32, kNotAnInteger, kNotAnInteger},
    {"0X1f", 31, kNotAnInteger, kNotAnInteger},
    {"0xABCDEF", 0xABCDEF, kNotAnInteger, kNotAnInteger},
    {"$20", 32, kNotAnInteger, kNotAnInteger},
    {"$1F", 31, kNotAnInteger, kNotAnInteger},
    {"-$10", -16, kNotAnInteger, kNotAnInteger},
    {"-0x10", -16, kNotAnInteger, kNotAnInteger},
    {"+0x10", 16, kNotAnInteger, kNotAnInteger},
    {"2147483647", kIntMax, kIntMax, kIntMax},
    {"-2147483648", kIntMin, kIntMin, kIntMin},
    {"0x7fffffff", kIntMax, kNotAnInteger, kNotAnInteger},
    {"-0x80000000", kIntMin, kNotAnInteger, kNotAnInteger},
    {"2147483648", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"-2147483649", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"0x80000000", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"99999999999999999999999", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"-", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"+", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"0x", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"0X", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"$", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"12abc", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"abc", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"1.5", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"1,5", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {" 5", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"5 ", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"--5", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"+-5", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"-+5", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"0x-5", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"$$1", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"0x1g", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"1e3", kNotAnInteger, kNotAnInteger, kNotAnInteger},
    {"\xD0\xA7", kNotAnInteger, kNotAnInteger, kNotAnInteger},  // a Cyrillic letter in UTF-8
};

// The text as a wide reader gets it: each byte one character.
inline std::wstring WidenedText(const char* text) {
  std::wstring wide;
  for (const char* c = text; *c != '\0'; ++c) {
    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
  }
  return wide;
}
