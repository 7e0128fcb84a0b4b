// Integer text rules: signed decimal, "$" and "0x" hexadecimal, everything else refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "int_text.h"
#include "integer_text_cases.h"

namespace {

class ParseIntegerTest : public ::testing::TestWithParam<IntegerTextCase> {};

// The settings syntax on narrow and wide text alike, and the command lines' narrower decimal
// syntaxes, with and without a plus sign.
TEST_P(ParseIntegerTest, EachSyntaxReadsTheTextAsTabled) {
  const IntegerTextCase& c = GetParam();
  EXPECT_EQ(ParseInteger(std::string_view(c.text)), c.settings);
  EXPECT_EQ(ParseInteger(std::wstring_view(WidenedText(c.text))), c.settings);
  EXPECT_EQ(ParseInteger(std::string_view(c.text), IntegerSyntax{.plus = true}), c.withPlus);
  EXPECT_EQ(ParseInteger(std::string_view(c.text), IntegerSyntax{}), c.withoutPlus);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseIntegerTest, ::testing::ValuesIn(kIntegerTextCases));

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
