// The settings' records: what a stored value becomes, how the background is stored, and the
// names and texts each surface shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "setting_table.h"

namespace {

constexpr std::optional<std::int32_t> kMissing;  // also what an entry that is not an integer gives

struct LoadCase {
  const NumberSetting& setting;
  std::optional<std::int32_t> stored;
  std::int32_t loaded;
};

// Count and size clamp into their ranges; a speed out of range becomes the default, 25, which is
// also its top: 0 becomes 25, not the nearer 1.
TEST(NumberSettingTest, StoredValuesBecomeTheseValues) {
  const LoadCase cases[] = {
      {kCountSetting, kMissing, 50},   {kCountSetting, 7, 7},
      {kCountSetting, 1, 1},           {kCountSetting, 500, 500},
      {kCountSetting, 0, 1},           {kCountSetting, 501, 500},
      {kCountSetting, -3, 1},          {kCountSetting, INT32_MIN, 1},
      {kCountSetting, INT32_MAX, 500}, {kSizeSetting, kMissing, 100},
      {kSizeSetting, 33, 33},          {kSizeSetting, 5, 5},
      {kSizeSetting, 250, 250},        {kSizeSetting, 4, 5},
      {kSizeSetting, 251, 250},        {kSizeSetting, -3, 5},
      {kSpeedSetting, kMissing, 25},   {kSpeedSetting, 12, 12},
      {kSpeedSetting, 1, 1},           {kSpeedSetting, 24, 24},
      {kSpeedSetting, 25, 25},         {kSpeedSetting, 0, 25},
      {kSpeedSetting, 26, 25},         {kSpeedSetting, -3, 25},
      {kSpeedSetting, INT32_MIN, 25},
  };
  for (const LoadCase& c : cases) {
    EXPECT_EQ(c.setting.Loaded(c.stored), c.loaded)
        << c.setting.name << " stored as " << (c.stored ? std::to_string(*c.stored) : "nothing");
  }
}

TEST(BackgroundSettingTest, OnlyOneOrNothingIsBlackAndEachChoiceLoadsBack) {
  EXPECT_TRUE(kBackgroundSetting.LoadedBlack(kMissing));
  EXPECT_TRUE(kBackgroundSetting.LoadedBlack(1));
  for (const std::int32_t stored : {2, 0, -1, 7, INT32_MAX}) {
    EXPECT_FALSE(kBackgroundSetting.LoadedBlack(stored)) << stored;
  }
  EXPECT_EQ(kBackgroundSetting.Saved(true), 1);
  EXPECT_EQ(kBackgroundSetting.Saved(false), 2);
  for (const bool black : {true, false}) {
    EXPECT_EQ(kBackgroundSetting.LoadedBlack(kBackgroundSetting.Saved(black)), black);
  }
}

// The names that stored files and scripts already hold, which must never change.
TEST(NumberSettingTest, KeepsItsNamesOnEverySurface) {
  struct Names {
    std::string_view name;
    std::wstring_view iniKey;
  };
  const Names expected[] = {{"count", L"Vintrella"}, {"size", L"Size"}, {"speed", L"Speed"}};
  ASSERT_EQ(std::size(kNumberSettings), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(kNumberSettings[i].name, expected[i].name);
    EXPECT_TRUE(kNumberSettings[i].iniKey == expected[i].iniKey) << expected[i].name;
  }
  EXPECT_TRUE(kBackgroundSetting.iniKey == L"Background");
}

TEST(NumberValuesTest, StartAtTheDefaultsAndKeepEachValueApart) {
  NumberValues values;
  for (const NumberSetting& setting : kNumberSettings) {
    EXPECT_EQ(values[setting], setting.fallback) << setting.name;
  }
  values[kSizeSetting] = 7;
  const NumberSetting copy = kSizeSetting;  // found by its name, not its place in memory
  EXPECT_EQ(values[copy], 7);
  EXPECT_EQ(values[kCountSetting], 50);
  EXPECT_EQ(values[kSpeedSetting], 25);
  EXPECT_NE(values, NumberValues{});
}

}  // namespace
