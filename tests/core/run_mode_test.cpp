/*
 * Checks how a command line becomes a run mode, in three steps: FirstArgument picks the text after
 * the program's name, MakeModeParam upper-cases it, and RunModeFor compares the result. Both the
 * upper-cased text and the mode are checked, so a failure shows which step went wrong. Narrow
 * arguments run through a table of cases, wide ones through a loop that adds letters outside
 * ASCII.
 */
#include "run_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SwitchCase {
  std::vector<const char*> arguments;  // after the program's name, as the command line splits them
  const char* modeParam;
  RunMode mode;
  // Prints each argument in its own brackets, so that {"/P", "1234"} and {"/P 1234"} can be told
  // apart in a failure.
  friend void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << "arguments";
    for (const char* a : c.arguments) {
      *os << " [" << a << "]";
    }
  }
};

class SwitchTableTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTableTest, FirstArgumentSelectsTheMode) {
  const SwitchCase& c = GetParam();
  // The program's name has to fill the first place, as FirstArgument looks past it.
  std::vector<const char*> argv{"Vintrell.scr"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  const std::string modeParam =
      MakeModeParam(FirstArgument(static_cast<int>(argv.size()), argv.data()));
  EXPECT_EQ(modeParam, c.modeParam);
  EXPECT_EQ(RunModeFor(modeParam), c.mode);
}

// The mode depends on the whole first argument, not on how it begins: "/S" followed by a separate
// "extra" is Saver, but the single argument "/S extra" becomes "/S EXTRA" and falls to
// Configuration. Later arguments are ignored, so "/C" before "/S" is Configuration. No argument
// and an empty one give the same result.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTableTest,
    ::testing::Values(SwitchCase{{"/S"}, "/S", RunMode::Saver},
                      SwitchCase{{"/s"}, "/S", RunMode::Saver},
                      SwitchCase{{"/S", "extra"}, "/S", RunMode::Saver},
                      SwitchCase{{"/S extra"}, "/S EXTRA", RunMode::Configuration},
                      SwitchCase{{"/C"}, "/C", RunMode::Configuration},
                      SwitchCase{{"/c:1234"}, "/C:1234", RunMode::Configuration},
                      SwitchCase{{}, "", RunMode::Configuration},
                      SwitchCase{{""}, "", RunMode::Configuration},
                      SwitchCase{{"-s"}, "-S", RunMode::Configuration},
                      SwitchCase{{"s"}, "S", RunMode::Configuration},
                      SwitchCase{{"/S:"}, "/S:", RunMode::Configuration},
                      SwitchCase{{"/p"}, "/P", RunMode::EndAtOnce},
                      SwitchCase{{"/P", "1234"}, "/P", RunMode::EndAtOnce},
                      SwitchCase{{"/P 1234"}, "/P 1234", RunMode::Configuration},
                      SwitchCase{{"/a"}, "/A", RunMode::EndAtOnce},
                      SwitchCase{{"/A", "55"}, "/A", RunMode::EndAtOnce},
                      SwitchCase{{"/A 55"}, "/A 55", RunMode::Configuration},
                      SwitchCase{{"/C", "/S"}, "/C", RunMode::Configuration}));

TEST(WideSwitchTest, UpperCasesAsciiLettersOnly) {
  struct Case {
    const wchar_t* argument;
    const wchar_t* modeParam;
    RunMode mode;
  };
  const Case cases[] = {
      {L"/s", L"/S", RunMode::Saver},
      {L"/p", L"/P", RunMode::EndAtOnce},
      {L"/a", L"/A", RunMode::EndAtOnce},
      {L"/c:1234", L"/C:1234", RunMode::Configuration},
      // Long s (U+017F) upper-cases to "S" by the Unicode rules, but is not an ASCII letter.
      {L"/\u017F", L"/\u017F", RunMode::Configuration},
      // Cyrillic small dze looks like "s" and stays as it is.
      {L"/\u0455", L"/\u0455", RunMode::Configuration},
      {L"/\u00E4x", L"/\u00E4X", RunMode::Configuration},
  };
  for (const Case& c : cases) {
    const wchar_t* argv[] = {L"Vintrell.scr", c.argument};
    const std::wstring modeParam = MakeModeParam(FirstArgument(2, argv));
    EXPECT_EQ(modeParam, c.modeParam);
    EXPECT_EQ(RunModeFor(modeParam), c.mode);
  }
  // With a count of 1 there is no element after the name, not even a closing null, so
  // FirstArgument must go by the count.
  const wchar_t* alone[] = {L"Vintrell.scr"};
  EXPECT_EQ(MakeModeParam(FirstArgument(1, alone)), L"");
}

}  // namespace
