/*
 * Checks how an argument list, together with the optional text of the saver's window, becomes an
 * action with either a set of options or one error line. Tables of accepted and refused command
 * lines go through the parser and are compared with complete option values or exact messages.
 * Further tests hold the usage text, the manual page and the settings dialog's XML against the
 * same ranges and defaults, so that a number changed in one place alone makes a test fail. The
 * tests share only constants and helpers, and can run in any order.
 */
#include "hack_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "integer_text_cases.h"

namespace {

// An empty optional means that no saver window was named at all, which differs from a text that is
// not a window id: that one is an error.
constexpr std::optional<std::string_view> kNoSaverWindow;

// Lets a test write its arguments as a braced list. The vector holds views and not characters, so
// the strings behind them must outlive the call.
CommandLine Parse(std::initializer_list<std::string_view> args,
                  std::optional<std::string_view> saverWindow = kNoSaverWindow) {
  const std::vector<std::string_view> list(args);
  return ParseCommandLine(list, saverWindow);
}

// Starts from the defaults, so a case spells out only what its arguments change. The parameter is
// a plain function pointer, which a lambda converts to only when it captures nothing.
HackOptions With(void (*change)(HackOptions&)) {
  HackOptions options;
  change(options);
  return options;
}

std::string FileText(const char* path) {
  std::ifstream file(path);
  // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. A file
  // that does not open is reported here and then yields an empty text, so the searches in the
  // caller fail too.
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The default options with these three settings.
HackOptions WithNumbers(std::int32_t count, std::int32_t size, std::int32_t speed) {
  HackOptions options;
  // The setting itself is the index, as in the test that loops over the whole table of settings.
  options.numbers[kCountSetting] = count;
  options.numbers[kSizeSetting] = size;
  options.numbers[kSpeedSetting] = speed;
  return options;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. The arguments are views and must point at text that lives as
// long as the tests, as string literals do.
struct GoodCase {
  const char* name;
  std::vector<std::string_view> args;
  std::optional<std::string_view> saverWindow;
  HackOptions expected;
  friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
};

class GoodCommandLineTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLineTest, GivesTheseOptions) {
  const GoodCase& c = GetParam();
  const CommandLine result = ParseCommandLine(c.args, c.saverWindow);
  // After a failed parse the options mean nothing to this test, so it stops here and shows the
  // parser's own error line.
  ASSERT_EQ(result.action, CommandLine::Action::Run) << result.error;
  EXPECT_EQ(result.options, c.expected);
}

// The expected values also pin what an option leaves alone: LaterWins, for instance, ends with
// count 10 but still has size 100, speed 25 and the black background.
INSTANTIATE_TEST_SUITE_P(
    Options, GoodCommandLineTest,
    ::testing::Values(
        // The Windows dialog's defaults: 50 crystals, size 100, speed 25, black.
        GoodCase{"Nothing", {}, {}, HackOptions{}},
        GoodCase{"AllNumbers",
                 {"--count", "7", "--size", "33", "--speed", "12"},
                 {},
                 WithNumbers(7, 33, 12)},
        GoodCase{
            "LowEdges", {"--count", "1", "--size", "5", "--speed", "1"}, {}, WithNumbers(1, 5, 1)},
        GoodCase{"HighEdges",
                 {"--count", "500", "--size", "250", "--speed", "25"},
                 {},
                 WithNumbers(500, 250, 25)},
        GoodCase{
            "LaterWins",
            {"--count", "9", "--count", "10", "--background", "desktop", "--background", "black"},
            {},
            WithNumbers(10, 100, 25)},
        GoodCase{"Desktop", {"--background", "desktop"}, {}, With([](HackOptions& o) {
                   o.blackBackground = false;
                 })},
        GoodCase{"Fullscreen", {"--fullscreen", "--display", ":3"}, {}, With([](HackOptions& o) {
                   // The comma operator makes one statement of the two assignments.
                   o.fullscreen = true, o.display = ":3";
                 })},
        GoodCase{"RootAlone", {"--root"}, {}, With([](HackOptions& o) {
                   // Without a saver window's text, --root alone still selects the saver's window
                   // as target, and the window id stays at its default.
                   o.target = DrawTarget::SaverWindow;
                 })},
        // The daemon's window, with or without --root.
        GoodCase{"SaverWindowWithRoot", {"--root"}, "0x600008", With([](HackOptions& o) {
                   o.target = DrawTarget::SaverWindow, o.windowId = 0x600008;
                 })},
        GoodCase{"SaverWindowAlone", {}, "6291464", With([](HackOptions& o) {
                   // 6291464 is 6 * 1048576 + 8, the same id as 0x600008 in the case above, so
                   // both notations must lead to the same options.
                   o.target = DrawTarget::SaverWindow, o.windowId = 0x600008;
                 })},
        GoodCase{"WindowIdBeatsSaverWindow",
                 {"--window-id", "0x1a00003", "--root"},
                 "0x600008",
                 With([](HackOptions& o) {
                   // The id on the command line wins even though --root follows it and a saver
                   // window is named.
                   o.target = DrawTarget::GivenWindow, o.windowId = 0x1a00003;
                   // The saver window's text still leaves this trace: the next case gives an id
                   // without that text and expects the flag at its default.
                   o.daemonRuns = true;
                 })},
        GoodCase{"WindowIdDecimal", {"-window-id=27262979"}, {}, With([](HackOptions& o) {
                   // 27262979 is 26 * 1048576 + 3, or 0x1a00003.
                   o.target = DrawTarget::GivenWindow, o.windowId = 0x1a00003;
                 })},
        // What other hacks take, with one dash or two.
        GoodCase{"WindowAfterRootIsOurOwn", {"-root", "-window"}, {}, HackOptions{}},
        GoodCase{"RootAfterWindow", {"--window", "--root"}, {}, With([](HackOptions& o) {
                   // Of --root and --window the later one decides; the case above has them the
                   // other way round and ends at the defaults.
                   o.target = DrawTarget::SaverWindow;
                 })},
        GoodCase{"InstallChangesNothing", {"-install", "--install"}, {}, HackOptions{}},
        GoodCase{"SyncAndFps", {"-sync", "--fps"}, {}, With([](HackOptions& o) {
                   o.sync = true, o.showFps = true;
                 })},
        GoodCase{"Geometry", {"-geometry", "640x480-10+20"}, {}, With([](HackOptions& o) {
                   // The offset -10 is kept as the distance 10 with fromRight set, not as a
                   // negative x. The vertical +20 counts from the top, so no flag goes with it.
                   o.geometry = WindowGeometry{
                       .width = 640, .height = 480, .x = 10, .y = 20, .fromRight = true};
                 })},
        GoodCase{"VisualTrueColor", {"--visual=truecolor"}, {}, With([](HackOptions& o) {
                   o.visual.kind = VisualChoice::Kind::DeepestTrueColor;
                 })},
        GoodCase{"VisualById", {"-visual", "0x21"}, {}, With([](HackOptions& o) {
                   // The next case gives the same id as decimal 33 and then takes it back with
                   // Default, whose capital letter is accepted.
                   o.visual = {.kind = VisualChoice::Kind::ById, .id = 0x21};
                 })},
        GoodCase{"VisualDefaultAfterAnother",
                 {"-visual", "33", "--visual", "Default"},
                 {},
                 HackOptions{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTest, OneDashAndEqualsFormsMeanTheSame) {
  // Mixes one dash and two, and a value after a space and after an equals sign, in a single
  // command line.
  const CommandLine result = Parse({"-count", "9", "--size=40", "-speed=3"});
  ASSERT_EQ(result.action, CommandLine::Action::Run) << result.error;
  EXPECT_EQ(result.options, WithNumbers(9, 40, 3));
}

TEST(CommandLineTest, ListJobsAreJobsOfTheirOwn) {
  using Action = CommandLine::Action;
  // The last list job given wins, and --root after one does not turn it back into a run. A list
  // job does not excuse a mistake elsewhere: --count 0 still fails the whole line, and so does a
  // value given to the job itself.
  const std::pair<std::vector<std::string_view>, Action> cases[] = {
      {{"--add-to-list"}, Action::AddToList},
      {{"-add-to-list", "--count", "3"}, Action::AddToList},
      {{"--enable-in-list"}, Action::EnableInList},
      {{"--remove-from-list", "--root"}, Action::RemoveFromList},
      {{"--add-to-list", "--remove-from-list"}, Action::RemoveFromList},
      {{"--add-to-list", "--count", "0"}, Action::Fail},
      {{"--remove-from-list=1"}, Action::Fail},
  };
  for (const auto& [args, action] : cases) {
    // The first argument labels a failure, so no list in the table may be empty.
    EXPECT_EQ(ParseCommandLine(args, kNoSaverWindow).action, action) << args.front();
  }
}

TEST(CommandLineTest, HelpWinsWhereverItStands) {
  // Help is expected after a valid option and also before --count 0, which would fail on its own.
  // The vector type is spelled out because a range-for cannot deduce one element type from bare
  // nested braces.
  for (const auto& args : {std::vector<std::string_view>{"--help"},
                           std::vector<std::string_view>{"--count", "3", "-h"},
                           std::vector<std::string_view>{"-help", "--count", "0"}}) {
    EXPECT_EQ(ParseCommandLine(args, kNoSaverWindow).action, CommandLine::Action::Help);
  }
}

TEST(CommandLineTest, UsageNamesEveryOptionAndRange) {
  const std::string usage = UsageText();
  // The ranges and defaults are written as literals, so a change to a setting has to be made here
  // as well. --mono and --delay must be named although the parser refuses them.
  for (const char* text : {"--root",        "--window-id",      "--window",
                           "--fullscreen",  "--geometry",       "--visual",
                           "--fps",         "--sync",           "--install",
                           "--add-to-list", "--enable-in-list", "--remove-from-list",
                           "q or Escape",   "--mono",           "--delay",
                           "--count N",     "1 .. 500",         "--size N",
                           "5 .. 250",      "--speed N",        "1 .. 25",
                           "--background",  "(default 50)",     "(default 100)",
                           "(default 25)"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

// The error is the full line to be shown, compared character by character. As in the table of good
// cases, the name becomes part of the test's name.
struct BadCase {
  const char* name;
  std::vector<std::string_view> args;
  std::optional<std::string_view> saverWindow;
  const char* error;
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLineTest, FailsWithThisLine) {
  const BadCase& c = GetParam();
  const CommandLine result = ParseCommandLine(c.args, c.saverWindow);
  // Neither check depends on the other, so a wrong action does not hide a wrong message.
  EXPECT_EQ(result.action, CommandLine::Action::Fail);
  EXPECT_EQ(result.error, c.error);
}

// These ranges are typed out rather than built from the table of settings, so that a changed limit
// shows up as a failure here.
constexpr const char* kCountError = "--count takes a whole number from 1 to 500";
constexpr const char* kSizeError = "--size takes a whole number from 5 to 250";
constexpr const char* kSpeedError = "--speed takes a whole number from 1 to 25";
constexpr const char* kWindowIdError =
    "--window-id takes a window id, decimal or hexadecimal with 0x";

// A missing value, an empty one and one out of range share one message per option. That message
// uses the two-dash name even when one dash was typed, as with -speed 26, whereas an unknown
// option or a stray word is quoted as it was given.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadCommandLineTest,
    ::testing::Values(
        BadCase{"CountBelow", {"--count", "0"}, {}, kCountError},
        BadCase{"CountAbove", {"--count", "501"}, {}, kCountError},
        BadCase{"CountNegative", {"--count=-1"}, {}, kCountError},
        BadCase{"CountEmpty", {"--count="}, {}, kCountError},
        BadCase{"CountMissing", {"--count"}, {}, kCountError},
        BadCase{"SizeBelow", {"--size", "4"}, {}, kSizeError},
        BadCase{"SizeAbove", {"--size", "251"}, {}, kSizeError},
        BadCase{"SpeedBelow", {"--speed", "0"}, {}, kSpeedError},
        BadCase{"SpeedAbove", {"-speed", "26"}, {}, kSpeedError},
        BadCase{"Background", {"--background", "white"}, {}, "--background takes black or desktop"},
        BadCase{"BackgroundMissing", {"--background"}, {}, "--background takes black or desktop"},
        BadCase{"WindowIdText", {"--window-id", "zzz"}, {}, kWindowIdError},
        BadCase{"WindowIdMissing", {"--window-id"}, {}, kWindowIdError},
        BadCase{"RootWithValue", {"--root=1"}, {}, "--root takes no value"},
        BadCase{"DisplayMissing", {"--display"}, {}, "--display takes a display name, such as :0"},
        BadCase{
            "DisplayEmpty", {"--display", ""}, {}, "--display takes a display name, such as :0"},
        BadCase{"DisplayEmptyAfterEquals",
                {"-display="},
                {},
                "--display takes a display name, such as :0"},
        BadCase{"Unknown", {"--colour", "red"}, {}, "unknown option \"--colour\"; see --help"},
        BadCase{"PlainWord", {"crystals"}, {}, "unexpected argument \"crystals\"; see --help"},
        BadCase{"BareDash", {"-"}, {}, "unexpected argument \"-\"; see --help"},
        BadCase{"SaverWindowNotAnId",
                {"--root"},
                "none",
                "XSCREENSAVER_WINDOW is not a window id: \"none\""},
        // Each option is checked as it comes: a good one after a bad one does not help.
        BadCase{"BadThenGood", {"--size", "1", "--size", "10"}, {}, kSizeError},
        // Other hacks' options that have no meaning here, refused with the reason.
        BadCase{"Mono",
                {"-mono"},
                {},
                "--mono is not offered: the crystals keep their colours on every display"},
        BadCase{"Delay",
                {"--delay", "10000"},
                {},
                "--delay is not offered: --speed sets the pace of the crystals"},
        BadCase{"DelayAfterEquals",
                {"-delay=0"},
                {},
                "--delay is not offered: --speed sets the pace of the crystals"},
        BadCase{"GeometryBad",
                {"--geometry", "800"},
                {},
                "--geometry takes WIDTHxHEIGHT, +X+Y or both, such as 640x480+0+0"},
        BadCase{"GeometryMissing",
                {"--geometry"},
                {},
                "--geometry takes WIDTHxHEIGHT, +X+Y or both, such as 640x480+0+0"},
        BadCase{"VisualBad",
                {"--visual", "PseudoColour"},
                {},
                "--visual takes default, TrueColor or a visual id"},
        BadCase{"FlagWithValue", {"--fps=1"}, {}, "--fps takes no value"},
        BadCase{"WindowWithValue", {"-window=yes"}, {}, "--window takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

// A number option reads its value in decimal with either sign: what the text holds, when the
// setting holds it; every other text is refused with the option's range.
TEST(CommandLineTest, NumberOptionsReadTheIntegerTextsAsTabled) {
  for (const NumberSetting& setting : kNumberSettings) {
    SCOPED_TRACE(setting.name);
    // A named string, because Parse receives only a view of it.
    const std::string option = "--" + std::string(setting.name);
    for (const IntegerTextCase& c : kIntegerTextCases) {
      const CommandLine result = Parse({option, c.text});
      // A text is accepted only if it reads as a number and that number lies in this setting's
      // range. A text holding 30 would thus be good for --count, with 1 to 500, and refused for
      // --speed, with 1 to 25.
      if (c.withPlus && setting.Holds(*c.withPlus)) {
        ASSERT_EQ(result.action, CommandLine::Action::Run) << c.text << ": " << result.error;
        EXPECT_EQ(result.options.numbers[setting], *c.withPlus) << c.text;
      } else {
        EXPECT_EQ(result.action, CommandLine::Action::Fail) << c.text;
        // Here the message is built from the setting's own limits, so it follows the table, unlike
        // the literal messages above.
        EXPECT_EQ(result.error, option + " takes a whole number from " +
                                    std::to_string(setting.min) + " to " +
                                    std::to_string(setting.max))
            << c.text;
      }
    }
  }
}

// The manual page names each number option in its synopsis and states its range and default.
TEST(SettingsDescriptionTest, ManualPageStatesTheRanges) {
  // This is the page's source, so the searches below look for the markup itself.
  const std::string page = FileText(VINTRELLA_HACK_MAN);
  for (const NumberSetting& n : kNumberSettings) {
    SCOPED_TRACE(n.name);
    // Each doubled backslash is one in the page, where \- stands for a minus sign: the count
    // option is looked for as \-\-count.
    const std::string option = "\\-\\-" + std::string(n.name);
    EXPECT_NE(page.find("[\\fB" + option + "\\fR \\fIN\\fR]"), std::string::npos);
    const std::size_t entry = page.find(".BI " + option + " \" N\"\n");
    // Asserted, because substr throws when it is told to start at npos.
    ASSERT_NE(entry, std::string::npos);
    // The entry runs up to the next .TP line. For the last entry the search gives npos, and the
    // oversized length then makes substr stop at the end of the page.
    const std::size_t next = page.find("\n.TP", entry);
    const std::string text = page.substr(entry, next - entry);
    // For the count this looks for "1 to 500 (default 50)" as one literal string, so the page must
    // not break the line within it.
    EXPECT_NE(text.find(std::to_string(n.min) + " to " + std::to_string(n.max) + " (default " +
                        std::to_string(n.fallback) + ")"),
              std::string::npos)
        << text;
  }
}

struct WindowIdCase {
  const char* text;
  // No value means that the text is not a window id.
  std::optional<std::uint32_t> expected;
};

TEST(WindowIdTest, DecimalOrHexNonzeroWithin32Bits) {
  // 4294967295 is the largest id that fits in 32 bits and 4294967296 the first that does not; both
  // appear in decimal and in hexadecimal. Zero is refused in either form, while leading zeros
  // before another digit are fine. Signs, spaces and trailing characters are refused too.
  const WindowIdCase cases[] = {
      {"0x600008", 0x600008},
      {"0X600008", 0x600008},
      {"0x1A00003", 0x1a00003},
      {"6291464", 0x600008},
      {"1", 1},
      {"0xffffffff", 0xffffffffu},
      {"4294967295", 0xffffffffu},
      {"0x00000001", 1},
      {"0", std::nullopt},
      {"0x0", std::nullopt},
      {"0x100000000", std::nullopt},
      {"4294967296", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"x10", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"0x-5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"12abc", std::nullopt},
      {"0x12g", std::nullopt},
      {"$1F", std::nullopt},
  };
  for (const WindowIdCase& c : cases) {
    // Comparing the optionals covers both whether there is an id and which one it is.
    EXPECT_EQ(ParseWindowId(c.text), c.expected) << '"' << c.text << '"';
  }
}

// The settings dialog's description offers exactly the ranges and defaults the command line takes.
TEST(SettingsDescriptionTest, NumbersMatchTheCommandLine) {
  // The description is searched as plain text and not parsed as XML, so the patterns depend on its
  // layout: id has to be the first attribute, one space after the element's name.
  const std::string xml = FileText(VINTRELLA_HACK_XML);
  // No number in the description that the table does not hold.
  const std::regex anyNumber("<number id=\"([^\"]*)\"");
  // The iterator refers to both the text and the pattern, so neither may be a temporary.
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), anyNumber);
       it != std::sregex_iterator(); ++it) {
    const std::string id = (*it)[1].str();
    // This is one direction of the comparison. The loop over the settings below is the other, and
    // together they require the same set of names on both sides.
    EXPECT_TRUE(std::any_of(std::begin(kNumberSettings), std::end(kNumberSettings),
                            [&](const NumberSetting& n) { return n.name == id; }))
        << id;
  }

  for (const NumberSetting& n : kNumberSettings) {
    SCOPED_TRACE(n.name);
    const std::string id(n.name);
    // Takes the element up to its first closing bracket, even across line breaks, so an
    // attribute's value must not contain that character.
    const std::regex element("<number id=\"" + id + "\"[^>]*>");
    std::smatch match;
    // Without a match there is no element to read attributes from, so the test ends here.
    ASSERT_TRUE(std::regex_search(xml, match, element));
    const std::string tag = match.str();
    // The space in front of the name keeps a short name from matching the tail of a longer one. A
    // missing attribute gives "(none)", which equals none of the expected values and so shows up
    // plainly in the failure.
    const auto attribute = [&](const std::string& name) {
      std::smatch value;
      const std::regex pattern(" " + name + "=\"([^\"]*)\"");
      return std::regex_search(tag, value, pattern) ? value[1].str() : std::string("(none)");
    };
    EXPECT_EQ(attribute("low"), std::to_string(n.min));
    EXPECT_EQ(attribute("high"), std::to_string(n.max));
    EXPECT_EQ(attribute("default"), std::to_string(n.fallback));
    EXPECT_EQ(attribute("_label"), n.label);
    const std::string arg = attribute("arg");
    // The percent sign marks where the chosen number goes. The loop below relies on this form when
    // it writes the arguments itself, so a different one ends the test.
    ASSERT_EQ(arg, "--" + id + " %");
    // What the settings program writes for the three values is a command line we take.
    for (const std::int32_t value : {n.min, n.max, n.fallback}) {
      // For the count's default, "--count %" becomes "--count 50", which reaches the parser as two
      // arguments.
      const std::string option = "--" + id;
      const std::string number = std::to_string(value);
      EXPECT_EQ(Parse({option, number}).action, CommandLine::Action::Run) << value;
    }
  }
  // Only the desktop choice needs an argument, as black is the default.
  EXPECT_NE(xml.find("arg-set=\"--background desktop\""), std::string::npos);
  // The frame-rate switch every hack offers, as a command line we take.
  EXPECT_NE(xml.find("<boolean id=\"showfps\" _label=\"Show frame rate\" arg-set=\"--fps\"/>"),
            std::string::npos);
  // The line with the dialog's frame-rate switch turned on, next to the --root that its command
  // element supplies.
  EXPECT_EQ(Parse({"--root", "--fps"}).action, CommandLine::Action::Run);
  EXPECT_NE(xml.find("<command arg=\"--root\"/>"), std::string::npos);
}

}  // namespace
