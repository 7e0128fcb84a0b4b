// The settings dialog against whatever Vintrell.ini may hold: thousands of generated files loaded
// through the real settings code, each ending with every value in its range and with exactly what
// the rules make of what the profile functions read; and failed writes that lose nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FormsTestSupport.h"
#include "SSUCfg.h"
#include "integer_text_cases.h"
#include "program_test_support.h"

namespace {

using namespace program_test;

// Owns a kernel handle from CreateFileW.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return handle_; }
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
    }
  }

 private:
  HANDLE handle_;
};

// Writes the file with a time stamp of its own, so that the profile functions never take it for
// the file they read before.
void WriteSettingsFile(const std::string& bytes, std::uint64_t stamp) {
  const FileHandle file(CreateFileW(SettingsPath().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(INVALID_HANDLE_VALUE, file.Get());
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ASSERT_EQ(bytes.size(), written);
  // 2001-01-01 plus one second per file.
  const std::uint64_t ticks = 126227808000000000ull + stamp * 10000000ull;
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

constexpr const wchar_t* kKeys[] = {L"Vintrella", L"Size", L"Speed", L"Background"};
constexpr const char* kNarrowKeys[] = {"Vintrella", "Size", "Speed", "Background"};

// What the profile functions read for each key, taken whole.
std::vector<std::wstring> ProfileTexts(std::size_t fileBytes) {
  std::vector<std::wstring> texts;
  std::wstring buffer(fileBytes + 64, L'\0');
  for (const wchar_t* key : kKeys) {
    const DWORD length = GetPrivateProfileStringW(
        L"Config", key, L"", buffer.data(), static_cast<DWORD>(buffer.size()), L"Vintrell.ini");
    texts.emplace_back(buffer.data(), length);
  }
  return texts;
}

// What the dialog shows: the count, the size, the speed, and whether the background is black.
struct LoadedSettings {
  std::int32_t count;
  std::int32_t size;
  std::int32_t speed;
  bool blackBackground;
  friend bool operator==(const LoadedSettings&, const LoadedSettings&) = default;
};

// The integer that a profile text holds, as the dialog must read it: an optional sign, then
// decimal digits, or "$", "0x" or "0X" and hexadecimal digits; the whole text, within 32 bits.
std::optional<std::int32_t> IntegerIn(std::wstring_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == L'-' || text[0] == L'+')) {
    negative = text[0] == L'-';
    text.remove_prefix(1);
  }
  int base = 10;
  for (const std::wstring_view prefix : {L"$", L"0x", L"0X"}) {
    if (text.starts_with(prefix)) {
      base = 16;
      text.remove_prefix(prefix.size());
      break;
    }
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::int64_t magnitude = 0;
  for (const wchar_t c : text) {
    const int digit = c >= L'0' && c <= L'9'                 ? c - L'0'
                      : base == 16 && c >= L'a' && c <= L'f' ? c - L'a' + 10
                      : base == 16 && c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                             : -1;
    if (digit < 0) {
      return std::nullopt;
    }
    magnitude = std::min<std::int64_t>(magnitude * base + digit, std::int64_t{1} << 32);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// The dialog's rules on the four entries, stated: the count clamped into 1 .. 500 (default 50),
// the size into 5 .. 250 (default 100), a speed outside 1 .. 25 is 25 (the default), and only 1
// (or no entry) is a black background.
LoadedSettings RulesFor(const std::vector<std::optional<std::int32_t>>& entries) {
  const std::int32_t speed = entries[2].value_or(25);
  return {std::clamp(entries[0].value_or(50), 1, 500), std::clamp(entries[1].value_or(100), 5, 250),
          speed >= 1 && speed <= 25 ? speed : 25, entries[3].value_or(1) == 1};
}

LoadedSettings Shown() {
  return {ConfigForm->VintrellaSpinEdit.Value(), ConfigForm->SizeSpinEdit.Value(),
          ConfigForm->SpeedTrackBar.Position(), ConfigForm->BlackScrRadioButton.Checked()};
}

constexpr LoadedSettings kDefaults{50, 100, 25, true};

std::string Describe(const LoadedSettings& s) {
  return "count " + std::to_string(s.count) + ", size " + std::to_string(s.size) + ", speed " +
         std::to_string(s.speed) + (s.blackBackground ? ", black" : ", current screen");
}

// Puts values into the controls that differ from `expected` in every one, so that a load which
// leaves a control alone shows.
void SetOtherValues(const LoadedSettings& expected) {
  ConfigForm->VintrellaSpinEdit.SetValue(expected.count == 1 ? 2 : 1);
  ConfigForm->SizeSpinEdit.SetValue(expected.size == 5 ? 6 : 5);
  ConfigForm->SpeedTrackBar.SetPosition(expected.speed == 1 ? 2 : 1);
  (expected.blackBackground ? ConfigForm->CurScrRadioButton : ConfigForm->BlackScrRadioButton)
      .SetChecked(true);
}

// Loads the file now in place and checks what the dialog shows: every value in range, one radio
// button checked, the texts of the fields matching their values, and the rules applied to what
// the profile functions read. Returns what it shows, and what was wrong (empty when nothing was).
struct LoadResult {
  LoadedSettings Shown;
  std::string Problems;
};

LoadResult Load(std::size_t fileBytes) {
  std::vector<std::optional<std::int32_t>> entries;
  for (const std::wstring& text : ProfileTexts(fileBytes)) {
    entries.push_back(IntegerIn(text));
  }
  const LoadedSettings fromProfile = RulesFor(entries);
  SetOtherValues(fromProfile);

  ConfigForm->LoadSettings();

  LoadResult r{Shown(), {}};
  const auto check = [&r](bool ok, const char* what) {
    if (!ok) {
      r.Problems += std::string(" ") + what + ";";
    }
  };
  check(r.Shown.count >= 1 && r.Shown.count <= 500, "count out of range");
  check(r.Shown.size >= 5 && r.Shown.size <= 250, "size out of range");
  check(r.Shown.speed >= 1 && r.Shown.speed <= 25, "speed out of range");
  check(ConfigForm->BlackScrRadioButton.Checked() != ConfigForm->CurScrRadioButton.Checked(),
        "not exactly one background checked");
  check(std::to_wstring(r.Shown.count) == ConfigForm->VintrellaSpinEdit.Text(), "count text");
  check(std::to_wstring(r.Shown.size) == ConfigForm->SizeSpinEdit.Text(), "size text");
  if (!(r.Shown == fromProfile)) {
    r.Problems += " shows " + Describe(r.Shown) + " where the profile functions read " +
                  Describe(fromProfile) + ";";
  }
  return r;
}

// --- Generated files ---------------------------------------------------------------------------

using Random = std::mt19937;

int Uniform(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}
bool Chance(Random& random, int percent) {
  return Uniform(random, 0, 99) < percent;
}

// A value's text and what it reads as, worked out from how it was made.
struct ValueText {
  std::string Text;
  std::optional<std::int32_t> Value;
};

std::string Hex(std::uint32_t value, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

ValueText RandomValue(Random& random) {
  const auto anyInt32 = [&] {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::uint32_t>()(random));
  };
  switch (Uniform(random, 0, 8)) {
    case 0: {  // near the ranges
      const int v = Uniform(random, -30, 600);
      return {std::to_string(v), v};
    }
    case 1: {  // anywhere in 32 bits, negative ones included
      const std::int32_t v = anyInt32();
      return {(v >= 0 && Chance(random, 20) ? "+" : "") + std::to_string(v), v};
    }
    case 2: {  // too big for 32 bits either way
      std::string digits(static_cast<std::size_t>(Uniform(random, 11, 40)), '0');
      digits[0] = static_cast<char>('1' + Uniform(random, 0, 8));
      for (std::size_t i = 1; i < digits.size(); ++i) {
        digits[i] = static_cast<char>('0' + Uniform(random, 0, 9));
      }
      const char* edges[] = {"2147483648", "-2147483649", "4294967296", "-99999999999"};
      return {Chance(random, 30) ? edges[Uniform(random, 0, 3)]
                                 : (Chance(random, 50) ? "-" : "") + digits,
              std::nullopt};
    }
    case 3: {  // hexadecimal that fits
      const std::uint32_t magnitude =
          std::uniform_int_distribution<std::uint32_t>(0, 0x7FFFFFFF)(random);
      const bool negative = Chance(random, 25);
      const char* prefixes[] = {"0x", "0X", "$"};
      return {
          std::string(negative ? "-" : "") + prefixes[Uniform(random, 0, 2)] +
              Hex(magnitude, Chance(random, 50)),
          negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude)};
    }
    case 4: {  // hexadecimal past 31 bits: only the most negative number fits
      const std::uint32_t magnitude =
          std::uniform_int_distribution<std::uint32_t>(0x80000000u, 0xFFFFFFFFu)(random);
      if (Chance(random, 20)) {
        return {"-0x80000000", INT32_MIN};
      }
      return {"0x" + Hex(magnitude, true), std::nullopt};
    }
    case 5: {  // leading zeros, past any first read's buffer
      const int v = Uniform(random, 0, 300);
      return {
          std::string(static_cast<std::size_t>(Uniform(random, 1, 3000)), '0') + std::to_string(v),
          v};
    }
    default: {  // not integers
      const char* bad[] = {"0x",  "$",    "-",    "+",   "12abc", "1.5",      "1e3",
                           "--1", "0x-1", "0x1g", "abc", "1 2",   "\xD9\xA3", "\xEF\xBC\x91",
                           "+-3", "$$1",  "0xx1", "x10", "1-",    "7\t8",     "0b101"};
      return {bad[Uniform(random, 0, static_cast<int>(std::size(bad)) - 1)], std::nullopt};
    }
  }
}

std::string RandomBytes(Random& random, int maxLength) {
  std::string bytes(static_cast<std::size_t>(Uniform(random, 0, maxLength)), '\0');
  for (char& b : bytes) {
    b = static_cast<char>(Uniform(random, 0, 255));
  }
  return bytes;
}

const char* RandomLineEnd(Random& random) {
  const char* ends[] = {"\r\n", "\n", "\r"};
  return ends[Uniform(random, 0, 2)];
}

// Another section, or a comment, or a blank line: nothing the dialog should read.
std::string NoiseLines(Random& random, const char* end) {
  std::string text;
  for (int n = Uniform(random, 0, 3); n > 0; --n) {
    switch (Uniform(random, 0, 3)) {
      case 0:
        text += std::string("; Size=7") + end;
        break;
      case 1:
        text += end;
        break;
      case 2:
        text += std::string("[Other]") + end + "Size=7" + end + "Speed=3" + end;
        break;
      default:
        text += std::string("Sizes=7") + end + "Vintrella2=3" + end;
        break;
    }
  }
  return text;
}

// The settings section with each key given a made-up value or left out (always `leftOut`), in any
// order and case.
struct Section {
  std::string Text;
  std::vector<std::optional<std::int32_t>> Entries;  // what each key reads as
};

Section RandomSection(Random& random, const char* end, const char* header = "[Config]",
                      int leftOut = -1) {
  Section s;
  s.Text = std::string(header) + end;
  s.Entries.assign(4, std::nullopt);
  int order[] = {0, 1, 2, 3};
  std::shuffle(std::begin(order), std::end(order), random);
  for (int k : order) {
    if (k == leftOut || Chance(random, 15)) {
      continue;  // missing
    }
    const ValueText value = RandomValue(random);
    std::string key = kNarrowKeys[k];
    if (Chance(random, 15)) {
      for (char& c : key) {
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(Chance(random, 50) ? std::toupper(u) : std::tolower(u));
      }
    }
    const char* equals = Chance(random, 20) ? " = " : "=";
    s.Text += key + equals + value.Text + end;
    s.Entries[k] = value.Value;
  }
  return s;
}

std::string Utf16(const std::string& ascii, bool bom) {
  std::string bytes = bom ? "\xFF\xFE" : "";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

bool Contains(const std::string& bytes, const std::string& word) {
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  std::string a, b;
  for (char c : bytes) {
    if (c != '\0') {
      a += lower(c);  // the UTF-16 view of ASCII text too
    }
  }
  for (char c : word) {
    b += lower(c);
  }
  return a.find(b) != std::string::npos;
}

// A generated file: its bytes, and what the dialog must show when that is known from how it was
// made (otherwise only the ranges and the rules on what the profile functions read are checked).
struct GeneratedFile {
  const char* Kind;
  std::string Bytes;
  std::optional<LoadedSettings> Expected;
};

GeneratedFile Generate(Random& random, int index) {
  const char* end = RandomLineEnd(random);
  switch (index % 10) {
    case 0: {
      std::string bytes = RandomBytes(random, 2048);
      const bool mayHoldSection = Contains(bytes, "config");
      return {"random bytes", bytes,
              mayHoldSection ? std::nullopt : std::optional<LoadedSettings>(kDefaults)};
    }
    case 1:
      return {"random lines in the section", "[Config]\r\n" + RandomBytes(random, 1024),
              std::nullopt};
    case 2: {
      const Section s = RandomSection(random, end);
      return {"plain", NoiseLines(random, end) + s.Text + NoiseLines(random, end),
              RulesFor(s.Entries)};
    }
    case 3: {
      const Section s = RandomSection(random, "\r\n");
      return {"UTF-16 with a BOM", Utf16(s.Text, true), RulesFor(s.Entries)};
    }
    case 4: {
      const Section s = RandomSection(random, "\r\n");
      return {"UTF-16 without a BOM", Utf16(s.Text, false), std::nullopt};
    }
    case 5: {
      std::string bytes = RandomSection(random, end).Text;
      for (int n = Uniform(random, 1, 4); n > 0; --n) {
        bytes.insert(static_cast<std::size_t>(Uniform(random, 0, static_cast<int>(bytes.size()))),
                     1, '\0');
      }
      return {"NULs", bytes, std::nullopt};
    }
    case 6: {
      const char* headers[] = {"[Konfig]", "[Config2]", "[Conf]", "[]", "[Other]", ""};
      const Section s = RandomSection(random, end, headers[Uniform(random, 0, 5)]);
      return {"no settings section", s.Text, kDefaults};
    }
    case 7: {
      // Duplicate keys and a second settings section: which one counts is the profile
      // functions' choice, and the dialog shows the rules applied to it.
      const Section first = RandomSection(random, end);
      const Section second = RandomSection(random, end);
      const Section third = RandomSection(random, end, "");
      return {"duplicates", first.Text + third.Text + NoiseLines(random, end) + second.Text,
              std::nullopt};
    }
    case 8: {
      // Lines of 100 KB: junk before the section, a long entry in it and a long value.
      const int key = Uniform(random, 0, 3);
      Section s = RandomSection(random, end, "[Config]", key);
      const int v = Uniform(random, 1, 20);
      s.Text += kNarrowKeys[key] + std::string("x=") + std::string(100 * 1024, '7') + end;
      s.Text.insert(s.Text.find(end) + std::string(end).size(),
                    std::string(kNarrowKeys[key]) + "=" + std::string(100 * 1024, '0') +
                        std::to_string(v) + end);
      s.Entries[key] = v;
      return {"100 KB lines", "; " + std::string(100 * 1024, 'x') + end + s.Text,
              RulesFor(s.Entries)};
    }
    default: {
      const Section s = RandomSection(random, end);
      return {"UTF-8 with a BOM", "\xEF\xBB\xBF" + s.Text, std::nullopt};
    }
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::Application.CreateForm(ConfigForm);
    ASSERT_NE(nullptr, ConfigForm);
  }
  void TearDown() override { DestroyForms(); }

  SettingsFileGuard settings_;
};

TEST_F(SettingsFileTest, GeneratedFilesLoadInRangeAndByTheRules) {
  constexpr int kFiles = 10000;
  Random random(20110611);
  int failedFiles = 0;
  for (int i = 0; i < kFiles && failedFiles < 10; ++i) {
    const GeneratedFile file = Generate(random, i);
    WriteSettingsFile(file.Bytes, static_cast<std::uint64_t>(i));
    LoadResult r = Load(file.Bytes.size());
    if (file.Expected && !(r.Shown == *file.Expected)) {
      r.Problems +=
          " shows " + Describe(r.Shown) + " where the file says " + Describe(*file.Expected) + ";";
    }
    if (!r.Problems.empty()) {
      ++failedFiles;
      ADD_FAILURE() << "file " << i << " (" << file.Kind << ", " << file.Bytes.size()
                    << " bytes, starting " << ::testing::PrintToString(file.Bytes.substr(0, 120))
                    << "):" << r.Problems;
    }
  }
}

// The test's own reading of the entries agrees with the table that the program's readers are held
// to, so that the generated files check the dialog against a second, independent reading.
TEST(SettingsFileReadingTest, ReadsTheIntegerTextsAsTabled) {
  for (const IntegerTextCase& c : kIntegerTextCases) {
    EXPECT_EQ(IntegerIn(WidenedText(c.text)), c.settings) << c.text;
  }
}

TEST_F(SettingsFileTest, FiftyMegabyteFileLoads) {
  std::string bytes = "[Config]\r\nVintrella=";
  bytes.append(50u << 20, '0');
  bytes += "7\r\nSize=33\r\nSpeed=3\r\nBackground=2\r\n";
  WriteSettingsFile(bytes, 1u << 30);
  const LoadResult r = Load(bytes.size());
  EXPECT_EQ("", r.Problems);
  EXPECT_EQ(Describe({7, 33, 3, false}), Describe(r.Shown));
}

struct KnownFile {
  const char* Name;
  std::string Bytes;
  LoadedSettings Expected;
  friend void PrintTo(const KnownFile& f, std::ostream* os) { *os << f.Name; }
};

class SettingsKnownFileTest : public SettingsFileTest,
                              public ::testing::WithParamInterface<KnownFile> {};

TEST_P(SettingsKnownFileTest, LoadsAsStored) {
  WriteSettingsFile(GetParam().Bytes, 7);
  const LoadResult r = Load(GetParam().Bytes.size());
  EXPECT_EQ("", r.Problems);
  EXPECT_EQ(Describe(GetParam().Expected), Describe(r.Shown));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsKnownFileTest,
    ::testing::Values(
        // A value is read whole, however long; the first part alone would be 0, so 5.
        KnownFile{"SeventyZerosThen42",
                  "[Config]\r\nSize=" + std::string(70, '0') + "42\r\n",
                  {50, 42, 25, true}},
        KnownFile{"SixtyThreeCharacters",
                  "[Config]\r\nSize=" + std::string(61, '0') +
                      "42\r\nSpeed=" + std::string(62, '0') + "3\r\n",
                  {50, 42, 3, true}},
        KnownFile{"HundredKilobyteValue",
                  "[Config]\r\nVintrella=" + std::string(100 * 1024, '0') + "12\r\n",
                  {12, 100, 25, true}},
        KnownFile{"NegativeAndHuge",
                  "[Config]\r\nVintrella=-5\r\nSize=99999999999\r\nSpeed=-1\r\nBackground=-1\r\n",
                  {1, 100, 25, false}},
        KnownFile{"HexForms",
                  "[Config]\r\nVintrella=$1F4\r\nSize=0X20\r\nSpeed=0xA\r\n",
                  {500, 32, 10, true}},
        KnownFile{"Utf16WithBom",
                  Utf16("[Config]\r\nVintrella=7\r\nSize=33\r\nSpeed=3\r\nBackground=2\r\n", true),
                  {7, 33, 3, false}}),
    [](const ::testing::TestParamInfo<KnownFile>& info) { return std::string(info.param.Name); });

// --- Failed writes -----------------------------------------------------------------------------

constexpr char kStored[] =
    "[Config]\r\nVintrella=7\r\nSize=33\r\nSpeed=3\r\nBackground=2\r\n[Other]\r\nKeep=1\r\n";

struct Blocker {
  const char* Name;
  bool Directory;  // a directory in the file's place; else the file held open by another handle
};

class SettingsWriteFailureTest : public ::testing::TestWithParam<Blocker> {
 protected:
  void TearDown() override {
    DeleteFileW((SettingsPath() + L"\\keep.txt").c_str());
    DestroyForms();
  }
  SettingsFileGuard settings_;
};

// A refused write shows the error box, keeps the dialog, and leaves the file as it was; once
// nothing is in the way, "OK" saves and keeps the file's other entries.
TEST_P(SettingsWriteFailureTest, ShowsTheErrorBoxAndLosesNothing) {
  const std::wstring kept = SettingsPath() + L"\\keep.txt";
  if (GetParam().Directory) {
    ASSERT_TRUE(CreateDirectoryW(SettingsPath().c_str(), nullptr));
    const FileHandle inside(CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(INVALID_HANDLE_VALUE, inside.Get());
  } else {
    WriteSettingsText(kStored);
  }
  StartConfigurationMode();
  FileHandle holder(GetParam().Directory
                        ? INVALID_HANDLE_VALUE
                        : CreateFileW(SettingsPath().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_EQ(GetParam().Directory, holder.Get() == INVALID_HANDLE_VALUE);
  ConfigForm->VintrellaSpinEdit.SetValue(8);

  {
    forms_test::ErrorBoxWatcher boxes(L"Vintrella Screen Saver");
    SendMessageW(ConfigForm->OkBtn.Handle(), BM_CLICK, 0, 0);  // returns once the box is closed
    forms::Application.ProcessMessages();
    EXPECT_EQ(1, boxes.Count());
    EXPECT_EQ(L"Unable to write to Vintrell.ini.", boxes.LastText());
  }
  EXPECT_TRUE(ConfigForm->Visible());
  EXPECT_TRUE(IsWindowVisible(ConfigForm->Handle()));
  holder.Close();
  if (GetParam().Directory) {
    EXPECT_NE(0u, GetFileAttributesW(SettingsPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(kept.c_str()));
    ASSERT_TRUE(DeleteFileW(kept.c_str()));
    ASSERT_TRUE(RemoveDirectoryW(SettingsPath().c_str()));
  } else {
    EXPECT_EQ(std::optional<std::string>(kStored), ReadSettingsText());
  }

  SendMessageW(ConfigForm->OkBtn.Handle(), BM_CLICK, 0, 0);
  forms::Application.ProcessMessages();
  EXPECT_FALSE(ConfigForm->Visible());
  EXPECT_EQ(std::optional<std::string>(
                GetParam().Directory
                    ? "[Config]\r\nVintrella=8\r\nSize=100\r\nSpeed=25\r\nBackground=1\r\n"
                    : "[Config]\r\nVintrella=8\r\nSize=33\r\nSpeed=3\r\nBackground=2\r\n[Other]"
                      "\r\nKeep=1\r\n"),
            ReadSettingsText());
}

INSTANTIATE_TEST_SUITE_P(Blockers, SettingsWriteFailureTest,
                         ::testing::Values(Blocker{"DirectoryInThePlace", true},
                                           Blocker{"FileHeldOpen", false}),
                         [](const ::testing::TestParamInfo<Blocker>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
