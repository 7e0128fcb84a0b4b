/*
 * Checks how a command line is split into arguments, through a table of lines and expected results
 * that one parameterised test runs through.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* name;
  const wchar_t* line;
  std::vector<std::wstring> arguments;
  // GoogleTest finds this friend by argument-dependent lookup and uses it to show the parameter,
  // so a failing case prints its command line as readable, escaped text instead of the struct's
  // raw bytes.
  friend void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::wstring(c.line));
  }
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

// The whole vectors are compared, so a missing, extra or empty argument fails as surely as a wrong
// one.
TEST_P(SplitCommandLineTest, SplitsAsTheSystemDoes) {
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().arguments);
}

// Backslashes count specially only before a quote, and each pair gives one. Two and a quote
// (EvenBackslashesThenQuote) give one backslash and open a quoted part, so the blank in "b c" is
// kept; three and a quote (OddBackslashesThenQuote) give one backslash and a literal quote, so the
// next blank separates. The case names become test name suffixes and must be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"Empty", L"", {L""}}, SplitCase{"NameOnly", L"Vintrell.scr", {L"Vintrell.scr"}},
        SplitCase{"TrailingBlanks", L"Vintrell.scr \t ", {L"Vintrell.scr"}},
        SplitCase{"Switch", L"Vintrell.scr /S", {L"Vintrell.scr", L"/S"}},
        SplitCase{"TabsSeparate", L"v\t/p\t1234", {L"v", L"/p", L"1234"}},
        SplitCase{"LeadingBlankMakesAnEmptyName", L" /S", {L"", L"/S"}},
        // The quoted name ends at the next quote, backslashes and all; what follows at once
        // starts the next argument.
        SplitCase{"QuotedName", L"\"C:\\a b\\\"/S x", {L"C:\\a b\\", L"/S", L"x"}},
        SplitCase{"UnclosedQuotedName", L"\"C:\\a b /S", {L"C:\\a b /S"}},
        SplitCase{"NameKeepsQuotesInside", L"a\"b\" /c", {L"a\"b\"", L"/c"}},
        SplitCase{"QuotedSpace", L"v \"/S x\" y", {L"v", L"/S x", L"y"}},
        SplitCase{"QuotesJoinParts", L"v /\"S\"", {L"v", L"/S"}},
        SplitCase{"EmptyQuoted", L"v \"\" x", {L"v", L"", L"x"}},
        SplitCase{"UnclosedQuote", L"v \"/S x", {L"v", L"/S x"}},
        SplitCase{"BackslashesAlone", L"v a\\\\\\b", {L"v", L"a\\\\\\b"}},
        SplitCase{"EvenBackslashesThenQuote", L"v a\\\\\"b c\" d", {L"v", L"a\\b c", L"d"}},
        SplitCase{"OddBackslashesThenQuote", L"v a\\\\\\\"b c", {L"v", L"a\\\"b", L"c"}},
        SplitCase{"EscapedQuote", L"v \\\"/S\\\"", {L"v", L"\"/S\""}},
        // In a run of quotes every third is literal, and the run leaves the quotes closed.
        SplitCase{"DoubledQuoteInsideCloses", L"v \"a\"\"b c\"", {L"v", L"a\"b", L"c"}},
        SplitCase{"TripleQuoteOutside", L"v \"\"\"/S", {L"v", L"\"/S"}},
        SplitCase{"SixQuotes", L"v \"\"\"\"\"\" x", {L"v", L"\"\"", L"x"}},
        SplitCase{"OtherBlanksDoNotSeparate", L"v /S\n/C\r\v", {L"v", L"/S\n/C\r\v"}},
        SplitCase{"Unicode",
                  L"v /\u0405 \u0422\u0435\u0441\u0442",
                  {L"v", L"/\u0405", L"\u0422\u0435\u0441\u0442"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
