// TIniFile: integer values read by the integer text rules, writes through the profile functions,
// and the exception when the system refuses a write.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "forms/IniFile.h"

namespace {

// The profile functions look for a file name without a path in the Windows directory, so the tests
// must look there too.
std::wstring WindowsPath(const std::wstring& name) {
  wchar_t dir[MAX_PATH] = {};
  GetWindowsDirectoryW(dir, MAX_PATH);
  return std::wstring(dir) + L"\\" + name;
}

// Binary mode keeps the CR LF pairs, which text mode would turn into single line feeds. A file
// that cannot be opened gives an empty string.
std::string FileBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class IniFileTest : public ::testing::Test {
 protected:
  // Deleted before the test as well, in case an interrupted run left the file behind.
  void SetUp() override { DeleteFileW(WindowsPath(kName).c_str()); }
  void TearDown() override { DeleteFileW(WindowsPath(kName).c_str()); }
  // Has no path on purpose: the profile functions get it as it is, and WindowsPath gives the full
  // name for deleting and reading.
  static constexpr const wchar_t* kName = L"FormsIniTest.ini";
};

TEST_F(IniFileTest, ReadIntegerFollowsTheIntegerTextRules) {
  struct Case {
    const wchar_t* stored;
    // -1 stands for the default passed to ReadInteger, so it marks text that must be refused.
    // 2147483647 is read, while 2147483648, one more than an int holds, gives the default instead
    // of wrapping round.
    int read;
  } cases[] = {
      {L"50", 50},
      {L"-12", -12},
      {L"+7", 7},
      {L"0x20", 32},
      {L"0X1f", 31},
      {L"$20", 32},
      {L"0x", -1},
      {L"12abc", -1},
      {L"", -1},
      {L"2147483647", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"2147483648", -1},
      {L"99999999999999999999", -1},
      {L"1.5", -1},
      {L"0x7FFFFFFF", INT_MAX},
      {L"0x80000000", -1},
      // Longer than a first read's buffer: the whole text counts, however long.
      {L"00000000000000000000000000000000000000000000000000000000000000000000000042", 42},
      {L"0000000000000000000000000000000000000000000000000000000000000042", 42},
      {L"000000000000000000000000000000000000000000000000000000000000042", 42},
      {L"0x000000000000000000000000000000000000000000000000000000000000000000000001F", 31},
      {L"00000000000000000000000000000000000000000000000000000000000000000000000042x", -1},
  };
  for (const Case& c : cases) {
    // Stores the raw text with the system's own function, so reading is tested apart from
    // WriteInteger. Each case replaces the value of the one before.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Config", L"Value", c.stored, kName));
    forms::TIniFile file(kName);
    EXPECT_EQ(file.ReadInteger(L"Config", L"Value", -1), c.read)
        << testing::PrintToString(std::wstring(c.stored));
  }
}

TEST_F(IniFileTest, MissingKeySectionOrFileGivesTheDefault) {
  ASSERT_TRUE(WritePrivateProfileStringW(L"Config", L"Size", L"100", kName));
  forms::TIniFile file(kName);
  EXPECT_EQ(file.ReadInteger(L"Config", L"Speed", 25), 25);
  // The key Size exists, but in another section, and must not be found from here.
  EXPECT_EQ(file.ReadInteger(L"Other", L"Size", 7), 7);
  forms::TIniFile missing(L"FormsNoSuchFile.ini");
  EXPECT_EQ(missing.ReadInteger(L"Config", L"Size", 100), 100);
}

TEST_F(IniFileTest, WriteIntegerCreatesAndReplacesEntriesInDecimal) {
  {
    forms::TIniFile file(kName);
    file.WriteInteger(L"Config", L"Vintrella", 50);
    file.WriteInteger(L"Config", L"Size", -100);
    // Writes the first key again after the second one. The entry is replaced where it stands, so
    // Vintrella still comes before Size in the file.
    file.WriteInteger(L"Config", L"Vintrella", 999);
    EXPECT_EQ(file.ReadInteger(L"Config", L"Vintrella", 0), 999);
  }
  // Comparing the whole file also catches a duplicate entry or a number written in another form.
  EXPECT_EQ(FileBytes(WindowsPath(kName)), "[Config]\r\nVintrella=999\r\nSize=-100\r\n");
}

TEST_F(IniFileTest, RefusedWriteThrowsWithTheFileName) {
  // A directory in the file's place makes the write fail (a read-only file does not, as root).
  const std::wstring blocked = L"FormsIniBlocked.ini";
  // A directory left by an earlier run serves just as well, so ERROR_ALREADY_EXISTS is accepted.
  ASSERT_TRUE(CreateDirectoryW(WindowsPath(blocked).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  struct Case {
    // The message must repeat the name as it was given: a bare name without the Windows directory,
    // a full path in full, Cyrillic letters included.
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
      // Reached only when the write did not throw; without it a silent failure would pass.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const forms::EIniFileException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // TearDown deletes only kName, so the directory has to be removed here.
  RemoveDirectoryW(WindowsPath(blocked).c_str());
}

}  // namespace
