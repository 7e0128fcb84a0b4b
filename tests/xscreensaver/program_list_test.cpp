/*
 * Checks how AddToProgramList puts one entry into the text of a preferences file. Each row gives
 * the current file, if there is one, the system defaults, and the exact text and changed flag
 * expected back. The test then feeds the result in again to prove that a second run leaves it
 * alone. The literals build on one another: the expected texts are joined from the shared entry,
 * header and default list, so a change to one of those moves many rows.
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
// The list from kDefaults as it must arrive in a user's file: the leading asterisk is gone, the
// timeout and lock resources are not copied, and the entry that used to be last gains a backslash
// before its newline, so that the value runs on into kEntry.
const std::string kDefaultList =
    "programs:\t\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\\n\\\n"
    "\t\t\t\tdeco --root\t\t\t\\n\\\n" +
    kEntry + "\n";
// Expected only when there is no file at all. An existing file, even an empty one, gets the list
// without this header.
const std::string kHeader =
    "# XScreenSaver Preferences File\n# Written by vintrella --add-to-list.\n\n";

struct ListCase {
  const char* name;
  // nullopt means no file, and "" a file with nothing in it; the two give different results.
  std::optional<std::string> current;
  std::string defaults;
  std::string expected;  // the new text; equal to current when nothing changes
  bool changed;
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramListTest : public ::testing::TestWithParam<ListCase> {};

// Whole texts are compared, so a lost tab, comment or blank line fails a row just as a missing
// entry does.
TEST_P(ProgramListTest, AddsTheEntryOnceKeepingEveryOtherByte) {
  const ListCase& c = GetParam();
  const ProgramListEdit edit = AddToProgramList(c.current, c.defaults);
  EXPECT_EQ(edit.text, c.expected);
  EXPECT_EQ(edit.changed, c.changed);
  // Idempotent: the result lists it, so a second run changes nothing.
  const ProgramListEdit again = AddToProgramList(edit.text, c.defaults);
  EXPECT_EQ(again.text, edit.text);
  EXPECT_FALSE(again.changed);
}

// The comment holds the word "programs:" to show that only a real resource line counts as the
// list. The blank line and the resource after the list make the entry go into the middle of the
// text, not at its end.
const std::string kUserFile =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:05:00\n"
    "! a comment the user wrote: programs: not here\n"
    "programs:\t\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\\n\\\n"
    "\t\t\t\tdeco --root\t\t\t\\n\n"
    "\n"
    "pointerHysteresis: 10\n";

// A backslash followed by n separates entries; a backslash right before the newline continues the
// value. Appending supplies whichever is absent: "deco --root" at the end of the file gains both,
// while "maze --root \n\" needs just the newline. A backslash before a carriage return continues
// nothing, so a separator follows it. With two lists, the entry in the first doesn't count, since
// the last is the one read. A leading "-", a visual such as "GL:", a directory or other arguments
// still count as listed, but "notvintrella" doesn't. If the system list has the entry, an empty
// file stays empty.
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
        ListCase{"EmptyList", "programs:\nlock: False\n", kDefaults,
                 "programs:\\\n" + kEntry + "\nlock: False\n", true},
        ListCase{"ContinuationAtTheEndOfTheFile", "programs: maze --root \\n\\", kDefaults,
                 "programs: maze --root \\n\\\n" + kEntry + "\n", true},
        ListCase{"ContinuationAtTheEndWithoutSeparator", "programs: maze --root\\", kDefaults,
                 "programs: maze --root \\n\\\n" + kEntry + "\n", true},
        // Two backslashes are one backslash in the value, not a continuation.
        ListCase{"EscapedBackslashEndsTheLine", "programs: maze\\\\\n  deco\n", kDefaults,
                 "programs: maze\\\\ \\n\\\n" + kEntry + "\n  deco\n", true},
        ListCase{"CarriageReturnsStay", "programs: maze --root \\n\\\r\n", kDefaults,
                 "programs: maze --root \\n\\\r \\n\\\n" + kEntry + "\n", true},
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

}  // namespace
