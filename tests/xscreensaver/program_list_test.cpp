/*
 * Checks, on whole texts and without touching any file, how one entry is added to, switched on in
 * and removed from the "programs" list of an XScreenSaver preferences text. The shared string
 * constants supply the entry, a system defaults text and the lists expected from them. A
 * parameterised test runs each addition case twice, feeding the first result back in. Two plain
 * tests cover switching an entry on and taking entries out, again passing the result to a further
 * call. Comparisons are of the complete text, so a stray change anywhere in it fails a case.
 */
#include "program_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The entry as the list gets it, on a line of its own.
const std::string kEntry = "\t\t\t\tvintrella --root\t\t\t    \\n";

// A system defaults file in the daemon's own form: comments, another resource, the list.
const std::string kDefaults =
    "! XScreenSaver defaults\n"
    "*timeout:\t0:10:00\n"
    "*programs:\t\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\\n\\\n"
    "\t\t\t\tdeco --root\t\t\t\\n\n"
    "*lock:\tFalse\n";
// The system list as it stands once copied into a user's text: the leading "*" of the key is gone,
// the other resources stay behind, and a backslash now follows deco's separator so that the list
// goes on to kEntry's line. It is built from kEntry, so it must stay below it: strings in one
// source file are initialised in order.
const std::string kDefaultList =
    "programs:\t\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\\n\\\n"
    "\t\t\t\tdeco --root\t\t\t\\n\\\n" +
    kEntry + "\n";
// Expected only where there was no file at all; an existing but empty file gets the list without
// these lines.
const std::string kHeader =
    "# XScreenSaver Preferences File\n# Written by vintrella --add-to-list.\n\n";

struct ListCase {
  // Becomes part of the generated test's name, so it must be unique and made of letters and
  // digits, without spaces.
  const char* name;
  // nullopt stands for no file and "" for an empty one; the two differ in whether the header is
  // written.
  std::optional<std::string> current;
  // Matters only when current has no list that counts. With a list present, its entries must not
  // leak into the result.
  std::string defaults;
  std::string expected;  // the new text; equal to current when nothing changes
  bool changed;
  // GoogleTest finds this by argument-dependent lookup and prints the short name instead of
  // dumping the texts.
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ProgramListTest, AddsTheEntryOnceKeepingEveryOtherByte) {
  const ListCase& c = GetParam();
  const ProgramListEdit edit = AddToProgramList(c.current, c.defaults);
  // Exact equality also pins what lies around the list: carriage returns, blank lines, comments
  // and the resources after it.
  EXPECT_EQ(edit.text, c.expected);
  EXPECT_EQ(edit.changed, c.changed);
  // Idempotent: the result lists it, so a second run changes nothing.
  const ProgramListEdit again = AddToProgramList(edit.text, c.defaults);
  // The full text comes back even when nothing changes, so a caller can use it without looking at
  // the flag first.
  EXPECT_EQ(again.text, edit.text);
  EXPECT_FALSE(again.changed);
}

// The comment line holds "programs:" in its middle as a decoy. Deco's line ends in a separator but
// no backslash, so adding must put one there, and the blank line and last resource must follow the
// new entry untouched.
const std::string kUserFile =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:05:00\n"
    "! a comment the user wrote: programs: not here\n"
    "programs:\t\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\\n\\\n"
    "\t\t\t\tdeco --root\t\t\t\\n\n"
    "\n"
    "pointerHysteresis: 10\n";

// What joins the new entry on depends on how the list ends. After "deco --root" a blank, a
// separator and a backslash are added; after a closing separator only the backslash; and where the
// text already stops at a backslash, that one is reused. The entry itself always brings its own
// separator.
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramListTest,
    ::testing::Values(
        ListCase{"NoFileTakesTheSystemList", std::nullopt, kDefaults, kHeader + kDefaultList, true},
        ListCase{"NoFileAndNoSystemDefaults", std::nullopt, "",
                 kHeader + "programs:\\\n" + kEntry + "\n", true},
        ListCase{"EmptyFileTakesTheSystemList", "", kDefaults, kDefaultList, true},
        ListCase{"FileWithoutAListTakesTheSystemList", "timeout: 0:05:00", kDefaults,
                 "timeout: 0:05:00\n" + kDefaultList, true},
        ListCase{"AppendsAfterTheLastEntry", kUserFile, kDefaults,
                 "# XScreenSaver Preferences File\n"
                 "timeout:\t0:05:00\n"
                 "! a comment the user wrote: programs: not here\n"
                 "programs:\t\t\t\t\\\n"
                 "\t\t\t\tmaze --root\t\t\t\\n\\\n"
                 "\t\t\t\tdeco --root\t\t\t\\n\\\n" +
                     kEntry +
                     "\n"
                     "\n"
                     "pointerHysteresis: 10\n",
                 true},
        ListCase{"LastEntryWithoutItsSeparator", "programs: maze --root \\n deco --root", kDefaults,
                 "programs: maze --root \\n deco --root \\n\\\n" + kEntry + "\n", true},
        // An empty list is none: the daemon reads its defaults, which the file gets.
        ListCase{"EmptyList", "programs:\nlock: False\n", kDefaults,
                 "programs:\nlock: False\n" + kDefaultList, true},
        ListCase{"EmptyLastList", "programs: maze\nprograms: \t\n", kDefaults,
                 "programs: maze\nprograms: \t\n" + kDefaultList, true},
        // Keys as the daemon reads them: any case, after blanks, nothing else before the colon.
        ListCase{"CapitalP", "Programs: maze --root\n", kDefaults,
                 "Programs: maze --root \\n\\\n" + kEntry + "\n", true},
        ListCase{"BlanksBeforeTheKey", "  \tPROGRAMS: maze --root\n", kDefaults,
                 "  \tPROGRAMS: maze --root \\n\\\n" + kEntry + "\n", true},
        ListCase{"KeysTheDaemonDoesNotRead",
                 "xscreensaver.programs: maze\nXScreenSaver.programs: maze\n*programs: maze\n"
                 "programs : maze\nprograms\t: maze\n",
                 kDefaults,
                 "xscreensaver.programs: maze\nXScreenSaver.programs: maze\n*programs: maze\n"
                 "programs : maze\nprograms\t: maze\n" +
                     kDefaultList,
                 true},
        // A comment that ends in a backslash takes the next line with it, whatever comes before.
        ListCase{"ListInsideAComment", "! a comment \\\nprograms: maze\n", kDefaults,
                 "! a comment \\\nprograms: maze\n" + kDefaultList, true},
        ListCase{"ListAfterAnEvenBackslashComment", "# c \\\\\nprograms: vintrella\n", kDefaults,
                 "# c \\\\\nprograms: vintrella\n" + kDefaultList, true},
        ListCase{"AlreadyListedUnderAName", "programs: \"Vintrella\" vintrella --root\n", "",
                 "programs: \"Vintrella\" vintrella --root\n", false},
        ListCase{"AlreadyListedOffWithAVisualAndAName",
                 "programs: maze \\n - GL: \"V\" vintrella --count 3\n", "",
                 "programs: maze \\n - GL: \"V\" vintrella --count 3\n", false},
        ListCase{"ContinuationAtTheEndOfTheFile", "programs: maze --root \\n\\", kDefaults,
                 "programs: maze --root \\n\\\n" + kEntry + "\n", true},
        ListCase{"ContinuationAtTheEndWithoutSeparator", "programs: maze --root\\", kDefaults,
                 "programs: maze --root \\n\\\n" + kEntry + "\n", true},
        // Any backslash at the end goes on, even after another.
        ListCase{"TwoBackslashesGoOnToo", "programs: maze\\\\\n  deco\n", kDefaults,
                 "programs: maze\\\\\n  deco \\n\\\n" + kEntry + "\n", true},
        ListCase{"CarriageReturnsStay", "programs: maze --root \\n deco\r\nlock: 0\r\n", kDefaults,
                 "programs: maze --root \\n deco \\n\\\n" + kEntry + "\r\nlock: 0\r\n", true},
        ListCase{"TheLastListIsTheOneRead", "programs: vintrella --root\nprograms: maze --root\n",
                 kDefaults,
                 "programs: vintrella --root\nprograms: maze --root \\n\\\n" + kEntry + "\n", true},
        ListCase{"AlreadyListed", kDefaultList, kDefaults, kDefaultList, false},
        ListCase{"AlreadyListedWithSettingsAndAVisual",
                 "programs: maze \\n\\\n  GL: vintrella --root --count 9\\n", "",
                 "programs: maze \\n\\\n  GL: vintrella --root --count 9\\n", false},
        ListCase{"AlreadyListedButSwitchedOff", "programs: -  vintrella --root\n", "",
                 "programs: -  vintrella --root\n", false},
        ListCase{"AlreadyListedByPath", "programs: /usr/libexec/xscreensaver/vintrella -root\n", "",
                 "programs: /usr/libexec/xscreensaver/vintrella -root\n", false},
        ListCase{"AnotherHackWhoseNameEndsSo", "programs: notvintrella --root\n", "",
                 "programs: notvintrella --root \\n\\\n" + kEntry + "\n", true},
        ListCase{"SystemListHasIt", "", "*programs: vintrella --root\n", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramListSwitchTest, SwitchesOnOnlyWhenAsked) {
  const std::string off = "programs: maze \\n\\\n  -  GL: vintrella --root \\n\\\n  deco\n";
  // Without the third argument an entry that is switched off counts as listed: it is reported and
  // left alone, as the user may have turned it off on purpose.
  const ProgramListEdit reported = AddToProgramList(off, kDefaults);
  EXPECT_EQ(reported.before, Listed::kOff);
  EXPECT_FALSE(reported.changed);
  EXPECT_EQ(reported.text, off);
  const ProgramListEdit switched = AddToProgramList(off, kDefaults, true);
  EXPECT_TRUE(switched.changed);
  // Only the dash goes: two blanks, dash, two blanks become four blanks, and the visual and the
  // neighbouring entries keep their bytes.
  EXPECT_EQ(switched.text, "programs: maze \\n\\\n    GL: vintrella --root \\n\\\n  deco\n");
  // The state reported is the one found on entry, so it takes another call to see the entry as on.
  EXPECT_EQ(AddToProgramList(switched.text, kDefaults).before, Listed::kOn);
}

struct RemoveCase {
  // Free text, unlike ListCase's name, since it only labels failure messages.
  const char* name;
  std::string current;
  std::string expected;
  Listed before;
};

// An entry normally goes with the separator after it, but a last one without any takes the
// separator before it: "maze \n vintrella" leaves "maze ". When the entry ends the list on its own
// line, that line's break stays, so deco's backslash leads to an empty line.
TEST(ProgramListRemoveTest, TakesOutEveryVintrellaEntryWithItsLine) {
  const RemoveCase cases[] = {
      {"added by --add-to-list", kDefaultList,
       kDefaults.substr(0, 0) + "programs:\t\t\t\t\\\n"
                                "\t\t\t\tmaze --root\t\t\t\\n\\\n"
                                "- GL: \t\t\t\tsuperquadrics --root\t\\n\\\n"
                                "\t\t\t\tdeco --root\t\t\t\\n\\\n"
                                "\n",
       Listed::kOn},
      {"in the middle, switched off", "programs: maze \\n\\\n - vintrella \\n\\\n deco\nlock: 1\n",
       "programs: maze \\n\\\n deco\nlock: 1\n", Listed::kOff},
      {"first, under a name", "programs: \"V\" vintrella --root \\n deco\n", "programs: deco\n",
       Listed::kOn},
      {"last, without a separator", "programs: maze \\n vintrella\n", "programs: maze \n",
       Listed::kOn},
      {"twice", "programs: vintrella \\n maze \\n /usr/bin/vintrella -root\n", "programs: maze \n",
       Listed::kOn},
      {"not in the list read", "programs: vintrella\nprograms: maze\n",
       "programs: vintrella\nprograms: maze\n", Listed::kNo},
      {"only in a list not read", "xscreensaver.programs: vintrella\n",
       "xscreensaver.programs: vintrella\n", Listed::kNo},
  };
  for (const RemoveCase& c : cases) {
    const ProgramListEdit edit = RemoveFromProgramList(c.current);
    EXPECT_EQ(edit.text, c.expected) << c.name;
    EXPECT_EQ(edit.before, c.before) << c.name;
    // Removal changes the text exactly when an entry was found, on or off, whereas adding can find
    // one that is off and change nothing.
    EXPECT_EQ(edit.changed, c.before != Listed::kNo) << c.name;
    // A second look must find none, which catches a removal that stops after the first of two
    // entries.
    EXPECT_EQ(RemoveFromProgramList(edit.text).before, Listed::kNo) << c.name;
  }
}

}  // namespace
