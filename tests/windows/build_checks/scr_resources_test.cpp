// Loads the built Vintrell.scr as a data file and reads the resources Windows relies on.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct ModuleDeleter {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

std::wstring ScrPath() {
  // The test runs with the .scr's path as its only argument.
  return std::wstring(__wargv[1]);
}

class ScrResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(__argc, 2) << "usage: scr_resources_test PATH\\Vintrell.scr";
    module_.reset(LoadLibraryExW(ScrPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_NE(module_, nullptr) << "cannot open " << __argv[1];
  }
  ModuleHandle module_;
};

TEST_F(ScrResourcesTest, StringOneIsTheDisplayName) {
  wchar_t text[64] = {};
  ASSERT_GT(LoadStringW(module_.get(), 1, text, 64), 0);
  EXPECT_EQ(std::wstring(text), L"Vintrella");
}

TEST_F(ScrResourcesTest, IconIsOne32By32PictureIn16Colours) {
  HRSRC group = FindResourceW(module_.get(), L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  const auto* directory =
      static_cast<const BYTE*>(LockResource(LoadResource(module_.get(), group)));
  ASSERT_NE(directory, nullptr);
  // GRPICONDIR: reserved, type, count; then 14-byte entries: width, height, colours, ...
  const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
  ASSERT_EQ(count, 1);
  const BYTE* entry = directory + 6;
  EXPECT_EQ(entry[0], 32);
  EXPECT_EQ(entry[1], 32);
  EXPECT_EQ(entry[2], 16);
}

}  // namespace
