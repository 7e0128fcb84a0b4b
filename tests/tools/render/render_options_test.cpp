/*
 * Feeds argument lists to ParseRenderArgs and checks the RenderCommand that comes back: filled
 * options, a one-line error or the help action. Two parameterized suites run tables of accepted
 * and refused command lines, while plain tests loop over shared tables of integer texts and
 * settings. Options builds the expected values, and Base supplies a complete command line for a
 * case to extend. The usage text is held against the settings table as well, so a changed range or
 * default has to show up there too.
 */
#include "render_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "integer_text_cases.h"
#include "setting_table.h"

namespace {

using Args = std::vector<std::string_view>;

// The arguments are views that own no characters, so the text behind them must outlive the call.
RenderCommand Parse(const Args& args) {
  return ParseRenderArgs(args);
}

// Options in their order: width, height, count, size, picture, ticks, every, output, quiet.
RenderOptions Options(std::int32_t width, std::int32_t height, std::int32_t count,
                      std::int32_t size, std::string picture, std::int32_t ticks, bool every,
                      std::string output, bool quiet = false) {
  RenderOptions options{.width = width,
                        .height = height,
                        .numbers = {},
                        .picture = std::move(picture),
                        .ticks = ticks,
                        .every = every,
                        .output = std::move(output),
                        .quiet = quiet};
  // Count and size are stored by index, so this helper does not depend on the order of the
  // settings table.
  options.numbers[kCountSetting] = count;
  options.numbers[kSizeSetting] = size;
  return options;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
struct GoodCase {
  const char* name;
  Args args;
  RenderOptions expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of a dump of the
// struct.
void PrintTo(const GoodCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderOptionsGood : public testing::TestWithParam<GoodCase> {};

TEST_P(RenderOptionsGood, GivesTheOptions) {
  const RenderCommand command = Parse(GetParam().args);
  // Stops here on a refused command line and shows the parser's error, since comparing options
  // would then say nothing useful.
  ASSERT_EQ(command.action, RenderCommand::Action::Render) << command.error;
  // Compares the whole struct, so an option left off the command line is checked for its default
  // too.
  EXPECT_EQ(command.options, GetParam().expected);
}

// Left out, count is 50, size 100, ticks 1 and the picture empty. The word black also gives an
// empty picture, while ./black stays a path; a lone dash is accepted as the value of --output
// although it starts like an option.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderOptionsGood,
    testing::Values(
        GoodCase{"DialogDefaultsBlackOneTick",
                 {"--width", "1024", "--height", "768", "--output", "out.png"},
                 Options(1024, 768, 50, 100, "", 1, false, "out.png")},
        GoodCase{"EveryOptionInAnyOrder",
                 {"--every", "--ticks", "12", "--output", "frames", "--background", "desk.png",
                  "--size", "60", "--count", "3", "--height", "600", "--width", "800"},
                 Options(800, 600, 3, 60, "desk.png", 12, true, "frames")},
        GoodCase{"LowerEnds",
                 {"--width", "1", "--height", "1", "--count", "1", "--size", "5", "--ticks", "0",
                  "--background", "black", "--output", "o.png"},
                 Options(1, 1, 1, 5, "", 0, false, "o.png")},
        GoodCase{"UpperEnds",
                 {"--width", "16384", "--height", "16384", "--count", "500", "--size", "250",
                  "--ticks", "1000000", "--output", "o.png"},
                 Options(16384, 16384, 500, 250, "", 1000000, false, "o.png")},
        GoodCase{"EveryUpToTick9999",
                 {"--width", "2", "--height", "3", "--ticks", "9999", "--every", "--output", "d"},
                 Options(2, 3, 50, 100, "", 9999, true, "d")},
        GoodCase{"Quiet",
                 {"--quiet", "--width", "2", "--height", "3", "--output", "o.png"},
                 Options(2, 3, 50, 100, "", 1, false, "o.png", true)},
        GoodCase{"PathsThatLookLikeOtherValues",
                 {"--width", "2", "--height", "3", "--background", "./black", "--output", "-"},
                 Options(2, 3, 50, 100, "./black", 1, false, "-")}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

// Screen is called again after the picture changes, so its result has to follow the current
// fields.
TEST(RenderOptionsScreen, IsBlackWithoutAPicture) {
  RenderOptions options = Options(64, 48, 7, 30, "", 1, false, "o.png");
  EXPECT_TRUE(options.Screen().blackBackground);
  EXPECT_EQ(options.Screen().count, 7);
  EXPECT_EQ(options.Screen().size, 30);
  options.picture = "desk.png";
  EXPECT_FALSE(options.Screen().blackBackground);
}

// The error is the complete expected message and is owned as a string, because some cases join it
// from two parts.
struct BadCase {
  Args args;
  std::string error;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.error;
}

class RenderOptionsBad : public testing::TestWithParam<BadCase> {};

TEST_P(RenderOptionsBad, FailsWithOneLine) {
  const RenderCommand command = Parse(GetParam().args);
  // Both checks are non-fatal, so a wrong action still lets the message be compared and shown.
  EXPECT_EQ(command.action, RenderCommand::Action::Fail);
  EXPECT_EQ(command.error, GetParam().error);
}

// The arguments that every bad case adds to, so that each case has one fault only.
Args Base(Args extra) {
  // These three options are the required ones. Extras go after them, so repeating one here would
  // be reported as given twice; cases about width, height or output therefore spell out their
  // whole command line.
  Args args = {"--width", "64", "--height", "48", "--output", "o.png"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Each case appends the refused text in single quotes, exactly as it was typed, even when it is
// empty.
const std::string kWidthRange = "--width takes a whole number from 1 to 16384, not ";

// The twenty nines exceed even an unsigned 64-bit integer and must still get the range message
// instead of wrapping. With --every, 10000 ticks is refused though it lies inside the general
// range up to 1000000. With no arguments at all, the missing width is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderOptionsBad,
    testing::Values(
        BadCase{{"--width", "0", "--height", "48", "--output", "o.png"}, kWidthRange + "'0'"},
        BadCase{{"--width", "16385", "--height", "48", "--output", "o.png"},
                kWidthRange + "'16385'"},
        BadCase{{"--width", "-3", "--height", "48", "--output", "o.png"}, kWidthRange + "'-3'"},
        BadCase{{"--width", "+3", "--height", "48", "--output", "o.png"}, kWidthRange + "'+3'"},
        BadCase{{"--width", "64px", "--height", "48", "--output", "o.png"}, kWidthRange + "'64px'"},
        BadCase{{"--width", "", "--height", "48", "--output", "o.png"}, kWidthRange + "''"},
        BadCase{{"--width", "99999999999999999999", "--height", "48", "--output", "o.png"},
                kWidthRange + "'99999999999999999999'"},
        BadCase{{"--width", "64", "--height", "16385", "--output", "o.png"},
                "--height takes a whole number from 1 to 16384, not '16385'"},
        BadCase{Base({"--count", "0"}), "--count takes a whole number from 1 to 500, not '0'"},
        BadCase{Base({"--count", "501"}), "--count takes a whole number from 1 to 500, not '501'"},
        BadCase{Base({"--size", "4"}), "--size takes a whole number from 5 to 250, not '4'"},
        BadCase{Base({"--size", "251"}), "--size takes a whole number from 5 to 250, not '251'"},
        BadCase{Base({"--size", "1.5"}), "--size takes a whole number from 5 to 250, not '1.5'"},
        BadCase{Base({"--ticks", "-1"}),
                "--ticks takes a whole number from 0 to 1000000, not '-1'"},
        BadCase{Base({"--ticks", "1000001"}),
                "--ticks takes a whole number from 0 to 1000000, not '1000001'"},
        BadCase{Base({"--every", "--ticks", "10000"}),
                "with --every, --ticks goes up to 9999, not 10000"},
        BadCase{Base({"--background", ""}), "--background takes black or a PNG file"},
        BadCase{Base({"--count"}), "--count needs a value"},
        BadCase{Base({"--count", "2", "--count", "3"}), "--count is given twice"},
        BadCase{Base({"--every", "--every"}), "--every is given twice"},
        BadCase{Base({"--quiet", "--quiet"}), "--quiet is given twice"},
        BadCase{Base({"--speed", "25"}), "unknown option --speed"},
        BadCase{Base({"-c", "2"}), "unknown option -c"},
        BadCase{Base({"extra"}), "unexpected argument 'extra'"},
        BadCase{{"--width", "64", "--height", "48"}, "--output is missing"},
        BadCase{{"--height", "48", "--output", "o.png"}, "--width is missing"},
        BadCase{{"--width", "64", "--output", "o.png"}, "--height is missing"},
        BadCase{{"--width", "64", "--height", "48", "--output", ""}, "--output needs a path"},
        BadCase{{}, "--width is missing"}),
    [](const testing::TestParamInfo<BadCase>& info) {
      // The messages hold spaces and dashes, which test names may not, so the index is used;
      // inserting a case renumbers those after it.
      return "Case" + std::to_string(info.index);
    });

// Each number, the saver's and the command's own, reads its value in decimal with a minus sign
// at most; every other text, and a number out of range, is refused with the range and the text.
TEST(RenderOptionsNumbers, ReadTheIntegerTextsAsTabled) {
  struct NumberOption {
    std::string_view option;
    // Both ends are inclusive.
    std::int32_t min, max;
    std::int32_t (*read)(const RenderOptions&);
  };
  // The ranges are written out here, so changing one in the parser means changing it here as well.
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  const NumberOption numbers[] = {
      {"--height", 1, 16384, [](const RenderOptions& o) { return o.height; }},
      {"--ticks", 0, 1000000, [](const RenderOptions& o) { return o.ticks; }},
      {"--count", 1, 500, [](const RenderOptions& o) { return o.numbers[kCountSetting]; }},
      {"--size", 5, 250, [](const RenderOptions& o) { return o.numbers[kSizeSetting]; }},
  };
  for (const NumberOption& n : numbers) {
    for (const IntegerTextCase& c : kIntegerTextCases) {
      Args args = {"--width", "64", "--output", "o.png", n.option, c.text};
      // Height is required but may be given only once, so it is added only when it is not the
      // option under test.
      if (n.option != "--height") {
        args.insert(args.end(), {"--height", "48"});
      }
      const RenderCommand command = Parse(args);
      const std::string what = std::string(n.option) + " " + c.text;
      // An empty withoutPlus means the text is no acceptable integer. A value must also fit this
      // option: 300 would pass for --count, up to 500, but be refused for --size, up to 250.
      if (c.withoutPlus && *c.withoutPlus >= n.min && *c.withoutPlus <= n.max) {
        ASSERT_EQ(command.action, RenderCommand::Action::Render) << what << ": " << command.error;
        EXPECT_EQ(n.read(command.options), *c.withoutPlus) << what;
      } else {
        EXPECT_EQ(command.error, std::string(n.option) + " takes a whole number from " +
                                     std::to_string(n.min) + " to " + std::to_string(n.max) +
                                     ", not '" + c.text + "'")
            << what;
      }
    }
  }
}

TEST(RenderOptionsHelp, WinsOverEverythingElse) {
  // The second list holds a width that is refused on its own. The sizes 1, 3 and 7 tell in a
  // failure which list it was.
  for (const Args& args : {Args{"--help"}, Args{"--width", "0", "--help"}, Base({"--help"})}) {
    EXPECT_EQ(Parse(args).action, RenderCommand::Action::Help) << args.size() << " arguments";
  }
}

// The usage states the settings that change the pixels as the table does, and offers no other.
TEST(RenderOptionsHelp, StatesTheSettingsRangesAndDefaults) {
  const std::string usage(RenderUsage());
  for (const NumberSetting& setting : kNumberSettings) {
    SCOPED_TRACE(setting.name);
    // The trailing space keeps a name from matching a longer option that begins with it.
    const std::string option = "--" + std::string(setting.name) + " ";
    // The two leading spaces pick the option's own entry, not its bracketed mention in the
    // synopsis.
    const std::size_t at = usage.find("  " + option);
    // A setting that is not drawn must be absent from the usage and refused by the parser; the
    // trailing space is cut off first to get the bare option.
    if (!setting.drawn) {
      EXPECT_EQ(at, std::string::npos);
      EXPECT_EQ(Parse(Base({option.substr(0, option.size() - 1), "1"})).action,
                RenderCommand::Action::Fail);
      continue;
    }
    ASSERT_NE(at, std::string::npos);
    // The entry ends where the next option's line starts. For the last one, find gives npos and
    // the huge length makes substr take all the rest.
    const std::string entry = usage.substr(at, usage.find("\n  --", at + 1) - at);
    EXPECT_NE(entry.find(std::to_string(setting.min) + " to " + std::to_string(setting.max)),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("default " + std::to_string(setting.fallback)), std::string::npos)
        << entry;
    EXPECT_NE(usage.find("[" + option + "N]"), std::string::npos);
  }
}

}  // namespace
