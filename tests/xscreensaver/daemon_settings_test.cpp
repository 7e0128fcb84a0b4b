/*
 * Checks how one yes/no setting is picked out of settings text, and how a user's file and a
 * defaults file together decide whether the desktop may be grabbed. FindFlag is fed literal
 * strings; DesktopGrabAllowed takes paths, so its fixture makes a temporary folder before the test
 * and removes it afterwards.
 */
#include "daemon_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

struct FlagCase {
  const char* name;
  std::string text;
  // Empty means no usable value was found, which must stay distinct from false: below, userOff and
  // userSilent get different answers with the same defaultsOn.
  std::optional<bool> expected;
};

TEST(FindFlagTest, ReadsTheSettingAsTheDaemonWritesItAndAsItsDefaultsGiveIt) {
  const FlagCase cases[] = {
      {"user file, off", "mode: one\ngrabDesktopImages:\tFalse\nlock: True\n", false},
      {"user file, on", "grabDesktopImages: True\n", true},
      {"defaults file", "*grabDesktopImages:\tFalse\n", false},
      {"other spellings", "GrabDesktopImages :  yes\r\n", true},
      {"off as on/off", "grabDesktopImages: off", false},
      {"the last line wins", "grabDesktopImages: True\ngrabDesktopImages: False\n", false},
      {"not there", "grabVideoFrames: True\nlock: False\n", std::nullopt},
      {"a longer name", "grabDesktopImagesToo: True\n", std::nullopt},
      {"no value", "grabDesktopImages:\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindFlag(c.text, "grabDesktopImages"), c.expected) << c.name;
  }
}

class DesktopGrabAllowedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vintrella-daemon-settings-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const char* name, const std::string& text) {
    const auto path = folder_ / name;
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the path is returned.
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(DesktopGrabAllowedTest, TheUserFileFirstThenTheDefaultsThenOff) {
  const auto userOn = Write("user-on", "grabDesktopImages: True\n");
  const auto userOff = Write("user-off", "grabDesktopImages: False\n");
  const auto userSilent = Write("user-silent", "mode: one\n");
  const auto defaultsOn = Write("defaults-on", "*grabDesktopImages: True\n");
  const auto defaultsOff = Write("defaults-off", "*grabDesktopImages: False\n");
  // Named but not written: a file that does not exist has to count as one without the setting, and
  // two of them give off.
  const auto missing = folder_ / "missing";
  EXPECT_TRUE(DesktopGrabAllowed(userOn, defaultsOff));
  EXPECT_FALSE(DesktopGrabAllowed(userOff, defaultsOn));
  EXPECT_TRUE(DesktopGrabAllowed(userSilent, defaultsOn));
  EXPECT_FALSE(DesktopGrabAllowed(userSilent, defaultsOff));
  EXPECT_TRUE(DesktopGrabAllowed(missing, defaultsOn));
  EXPECT_FALSE(DesktopGrabAllowed(missing, missing));
}

}  // namespace
