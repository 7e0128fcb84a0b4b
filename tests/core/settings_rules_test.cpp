/*
 * Checks the rules between stored settings and the values the program works with. Each load case
 * passes four optional integers through LoadSettingsValues and compares the complete result, so a
 * rule for one entry that disturbed another would show. A last test takes the background through
 * saving and loading again.
 */
#include "settings_rules.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr std::optional<std::int32_t> kMissing;  // also what an entry that is not an integer gives

// The expected values stand in the order count, size, speed, black background. The name labels the
// case in failures and also becomes part of the test's name.
struct LoadCase {
  const char* name;
  std::optional<std::int32_t> count, size, speed, background;
  LoadedSettings expected;
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class LoadRulesTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadRulesTest, StoredValuesBecomeDialogValues) {
  const LoadCase& c = GetParam();
  EXPECT_EQ(LoadSettingsValues(c.count, c.size, c.speed, c.background), c.expected);
}

// Count and size go to the nearer end of their ranges, and a missing entry takes its default. With
// -3 in all four entries, count becomes 1, size 5 and speed 25, and the background is not black,
// since a stored value other than 1 means that.
INSTANTIATE_TEST_SUITE_P(
    Entries, LoadRulesTest,
    ::testing::Values(
        LoadCase{"NoFile", kMissing, kMissing, kMissing, kMissing, {50, 100, 25, true}},
        LoadCase{"AsStored", 7, 33, 12, 1, {7, 33, 12, true}},
        LoadCase{"CountAboveRange", 999, kMissing, kMissing, kMissing, {500, 100, 25, true}},
        LoadCase{"CountBelowRange", 0, kMissing, kMissing, kMissing, {1, 100, 25, true}},
        LoadCase{"CountEnds", 1, 250, 1, 1, {1, 250, 1, true}},
        LoadCase{"CountTop", 500, 5, 25, 1, {500, 5, 25, true}},
        LoadCase{"SizeBelowRange", kMissing, 1, kMissing, kMissing, {50, 5, 25, true}},
        LoadCase{"SizeAboveRange", kMissing, 251, kMissing, kMissing, {50, 250, 25, true}},
        LoadCase{"SizeFromHex", kMissing, 0x20, kMissing, kMissing, {50, 32, 25, true}},
        LoadCase{"NegativeValues", -3, -3, -3, -3, {1, 5, 25, false}},
        // Out of range the speed becomes the track bar's Max, not the nearer end.
        LoadCase{"SpeedZero", kMissing, kMissing, 0, kMissing, {50, 100, 25, true}},
        LoadCase{"SpeedAbove", kMissing, kMissing, 26, kMissing, {50, 100, 25, true}},
        LoadCase{"SpeedOne", kMissing, kMissing, 1, kMissing, {50, 100, 1, true}},
        LoadCase{"SpeedTwentyFour", kMissing, kMissing, 24, kMissing, {50, 100, 24, true}},
        LoadCase{"BackgroundTwo", kMissing, kMissing, kMissing, 2, {50, 100, 25, false}},
        LoadCase{"BackgroundZero", kMissing, kMissing, kMissing, 0, {50, 100, 25, false}},
        LoadCase{"BackgroundSeven", kMissing, kMissing, kMissing, 7, {50, 100, 25, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored numbers are pinned as well as the round trip, which would still hold if both
// functions changed to another pair of numbers and settings files already written were then
// misread.
TEST(SaveRulesTest, BackgroundStoredAsOneOrTwoAndLoadsBack) {
  EXPECT_EQ(SavedBackground(true), 1);
  EXPECT_EQ(SavedBackground(false), 2);
  for (const bool black : {true, false}) {
    EXPECT_EQ(LoadedBlackBackground(SavedBackground(black)), black);
  }
}

}  // namespace
