// TIniFile: integer values read by the integer text rules, writes through the profile functions,
// and the exception when the system refuses a write.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "forms/IniFile.h"
#include "integer_text_cases.h"

namespace {

// The profile functions keep a file given by bare name in the Windows directory, so the tests must
// look for it there.
std::wstring WindowsPath(const std::wstring& name) {
  wchar_t dir[MAX_PATH] = {};
  GetWindowsDirectoryW(dir, MAX_PATH);
  return std::wstring(dir) + L"\\" + name;
}

// Binary mode keeps the line ends as stored, so a test can compare "\r\n" exactly. A file that
// can't be opened gives an empty string.
std::string FileBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class IniFileTest : public ::testing::Test {
 protected:
  // Also removes what an interrupted run left behind; that there may be nothing to delete doesn't
  // matter.
  void SetUp() override { DeleteFileW(WindowsPath(kName).c_str()); }
  void TearDown() override { DeleteFileW(WindowsPath(kName).c_str()); }
  static constexpr const wchar_t* kName = L"FormsIniTest.ini";
};

TEST_F(IniFileTest, ReadIntegerFollowsTheIntegerTextRules) {
  constexpr int kDefault = -7777;  // what no case reads as
  struct Case {
    std::wstring stored;
    std::optional<std::int32_t> read;
  };
  std::vector<Case> cases;
  for (const IntegerTextCase& c : kIntegerTextCases) {
    const std::string_view text(c.text);
    if (!text.starts_with(' ') && !text.ends_with(' ')) {  // the profile functions trim spaces
      cases.push_back({WidenedText(c.text), c.settings});
    }
  }
  // Longer than a first read's buffer: the whole text counts, however long.
  for (const std::size_t zeros : {62, 63, 64, 72}) {
    // Gives texts of 64, 65, 66 and 74 characters, just around a length of 64 and well beyond it.
    cases.push_back({std::wstring(zeros, L'0') + L"42", 42});
  }
  cases.push_back({L"0x" + std::wstring(72, L'0') + L"1F", 31});
  // The wrong character comes last, after 74 good ones. A reader that cut the text short would see
  // a number, where the default is expected.
  cases.push_back({std::wstring(72, L'0') + L"42x", std::nullopt});
  for (const Case& c : cases) {
    // Each case overwrites the same key and is then read through a new TIniFile.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Config", L"Value", c.stored.c_str(), kName));
    forms::TIniFile file(kName);
    EXPECT_EQ(file.ReadInteger(L"Config", L"Value", kDefault), c.read.value_or(kDefault))
        << testing::PrintToString(c.stored);
  }
}

TEST_F(IniFileTest, MissingKeySectionOrFileGivesTheDefault) {
  ASSERT_TRUE(WritePrivateProfileStringW(L"Config", L"Size", L"100", kName));
  forms::TIniFile file(kName);
  // The default must come back at each level: here the key is missing from an existing section,
  // next the section, then the file.
  EXPECT_EQ(file.ReadInteger(L"Config", L"Speed", 25), 25);
  EXPECT_EQ(file.ReadInteger(L"Other", L"Size", 7), 7);
  forms::TIniFile missing(L"FormsNoSuchFile.ini");
  EXPECT_EQ(missing.ReadInteger(L"Config", L"Size", 100), 100);
}

TEST_F(IniFileTest, WriteIntegerCreatesAndReplacesEntriesInDecimal) {
  {
    forms::TIniFile file(kName);
    file.WriteInteger(L"Config", L"Vintrella", 50);
    file.WriteInteger(L"Config", L"Size", -100);
    // Replacing a value keeps the entry's place, so in the bytes compared below Vintrella still
    // stands before Size.
    file.WriteInteger(L"Config", L"Vintrella", 999);
    EXPECT_EQ(file.ReadInteger(L"Config", L"Vintrella", 0), 999);
  }
  EXPECT_EQ(FileBytes(WindowsPath(kName)), "[Config]\r\nVintrella=999\r\nSize=-100\r\n");
}

TEST_F(IniFileTest, RefusedWriteThrowsWithTheFileName) {
  // A directory in the file's place makes the write fail (a read-only file does not, as root).
  const std::wstring blocked = L"FormsIniBlocked.ini";
  // A directory left by an earlier run serves as well, so that error is accepted.
  ASSERT_TRUE(CreateDirectoryW(WindowsPath(blocked).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  struct Case {
    std::wstring file;
    std::string message;
  } cases[] = {
      {blocked, "Unable to write to FormsIniBlocked.ini"},
      {L"C:\\no-such-folder\\Файл.ini", "Unable to write to C:\\no-such-folder\\Файл.ini"},
  };
  for (const Case& c : cases) {
    forms::TIniFile file(c.file);
    try {
      file.WriteInteger(L"Config", L"Size", 5);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const forms::EIniFileException& e) {
      // The message names the file as the caller gave it: the bare name stays bare, without the
      // Windows directory.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // TearDown() deletes only kName, so the directory has to be removed here.
  RemoveDirectoryW(WindowsPath(blocked).c_str());
}

}  // namespace
