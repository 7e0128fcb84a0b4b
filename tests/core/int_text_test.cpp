// Integer text rules: signed decimal, "$" and "0x" hexadecimal, everything else refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "int_text.h"

namespace {

// One row of the table: a text and the number it must give, where nullopt means the whole text is
// refused.
struct Case {
  const char* text;
  std::optional<std::int32_t> value;
};

// The sign stands before the prefix and counts before the limits are checked: "-$10" is -16 but
// "0x-5" is refused, and "-0x80000000" is the minimum while "0x80000000" is refused, not read as a
// bit pattern. Leading zeros stay decimal, so "007" is 7.
const Case kCases[] = {
    {"0", 0},
    {"42", 42},
    {"-42", -42},
    {"+42", 42},
    {"007", 7},
    {"0x20", 32},
    {"0X1f", 31},
    {"0xABCDEF", 0xABCDEF},
    {"$20", 32},
    {"$ff", 255},
    {"-$10", -16},
    {"-0x10", -16},
    {"2147483647", std::numeric_limits<std::int32_t>::max()},
    {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"0x7fffffff", std::numeric_limits<std::int32_t>::max()},
    {"-0x80000000", std::numeric_limits<std::int32_t>::min()},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"0x80000000", std::nullopt},
    {"99999999999999999999999", std::nullopt},
    {"", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"0x", std::nullopt},
    {"0X", std::nullopt},
    {"$", std::nullopt},
    {"12abc", std::nullopt},
    {"abc", std::nullopt},
    {"1.5", std::nullopt},
    {"1,5", std::nullopt},
    {" 5", std::nullopt},
    {"5 ", std::nullopt},
    {"--5", std::nullopt},
    {"0x-5", std::nullopt},
    {"$$1", std::nullopt},
    {"0x1g", std::nullopt},
    {"1e3", std::nullopt},
    {"\xD0\xA7", std::nullopt},  // a Cyrillic letter in UTF-8
};

class ParseIntegerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseIntegerTest, NarrowAndWideTextAgree) {
  const Case& c = GetParam();
  EXPECT_EQ(ParseInteger(std::string_view(c.text)), c.value);
  const std::string narrow(c.text);
  std::wstring wide;
  // Widening goes byte by byte, without decoding UTF-8. Through unsigned char the bytes D0 A7
  // become U+00D0 and U+00A7; where plain char is signed, they would turn into negative values
  // first.
  for (unsigned char ch : narrow) {
    wide.push_back(static_cast<wchar_t>(ch));
  }
  EXPECT_EQ(ParseInteger(std::wstring_view(wide)), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseIntegerTest, ::testing::ValuesIn(kCases));

// The command lines' narrower syntaxes: decimal only, with or without a plus sign; the same
// limits and the same refusals otherwise.
TEST(ParseIntegerSyntaxTest, DecimalOnlyWithAndWithoutPlus) {
  struct SyntaxCase {
    const char* text;
    std::optional<std::int32_t> withPlus;
    std::optional<std::int32_t> withoutPlus;
  };
  // Neither syntax turns hexadecimal on, so "0x20" and "$20" are refused here, though ParseInteger
  // takes them when called without a syntax. The two columns differ for "+42" alone.
  constexpr IntegerSyntax kWithPlus{.plus = true};
  constexpr IntegerSyntax kWithoutPlus{};
  for (const SyntaxCase c : {
           SyntaxCase{"42", 42, 42},
           SyntaxCase{"-42", -42, -42},
           SyntaxCase{"+42", 42, std::nullopt},
           SyntaxCase{"007", 7, 7},
           SyntaxCase{"-0", 0, 0},
           SyntaxCase{"2147483647", 2147483647, 2147483647},
           SyntaxCase{"-2147483648", -2147483647 - 1, -2147483647 - 1},
           SyntaxCase{"2147483648", std::nullopt, std::nullopt},
           SyntaxCase{"0x20", std::nullopt, std::nullopt},
           SyntaxCase{"$20", std::nullopt, std::nullopt},
           SyntaxCase{"-0x10", std::nullopt, std::nullopt},
           SyntaxCase{"+-5", std::nullopt, std::nullopt},
           SyntaxCase{"-+5", std::nullopt, std::nullopt},
           SyntaxCase{"+", std::nullopt, std::nullopt},
           SyntaxCase{"", std::nullopt, std::nullopt},
           SyntaxCase{" 5", std::nullopt, std::nullopt},
           SyntaxCase{"1.5", std::nullopt, std::nullopt},
       }) {
    // The quotes in the message make an empty text or a leading blank visible.
    EXPECT_EQ(ParseInteger(std::string_view(c.text), kWithPlus), c.withPlus)
        << '"' << c.text << '"';
    EXPECT_EQ(ParseInteger(std::string_view(c.text), kWithoutPlus), c.withoutPlus)
        << '"' << c.text << '"';
  }
}

// Wide characters must be compared whole: cut to its low byte, U+0430 would be 0x30, the digit 0,
// and would read as 0.
TEST(ParseIntegerWideTest, NonAsciiDigitsAreNotDigits) {
  EXPECT_EQ(ParseInteger(std::wstring_view(L"\u0661\u0662")), std::nullopt);  // Arabic-Indic
  EXPECT_EQ(ParseInteger(std::wstring_view(L"\uFF11")), std::nullopt);        // full-width 1
  EXPECT_EQ(ParseInteger(std::wstring_view(L"\u0430")), std::nullopt);        // Cyrillic a
}

TEST(IntegerTextTest, WritesSignedDecimalAndReadsBack) {
  // The minimum is written as a difference because 2147483648 does not fit a 32-bit int: the
  // literal would take a wider type, and the braced list needs a single one.
  for (std::int32_t value : {0, 7, -7, 42, 500, -2147483647 - 1, 2147483647}) {
    const std::wstring text = IntegerText(value);
    EXPECT_EQ(ParseInteger(std::wstring_view(text)), value);
  }
  // Reading back would also pass if writer and reader erred alike, so two texts are pinned.
  EXPECT_EQ(IntegerText(-2147483647 - 1), L"-2147483648");
  EXPECT_EQ(IntegerText(100), L"100");
}

}  // namespace
