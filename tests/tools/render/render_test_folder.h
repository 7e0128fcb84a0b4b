// What the vintrella-render tests share: a fresh folder for each test, and reading back a file.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets an empty folder of its own, removed with all it holds afterwards.
class RenderFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vintrella-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The text with the folder's path taken out, so that reports compare with fixed words.
  std::string Relative(std::string text) const {
    for (std::size_t at; (at = text.find(dir_.string() + "/")) != std::string::npos;) {
      text.erase(at, dir_.string().size() + 1);
    }
    return text;
  }

  std::filesystem::path dir_;
};
