// The settings dialog in process: what it shows after loading Vintrell.ini, its Tab order, what
// "OK" writes, what the ways of leaving it without saving write, and the error box of a failed
// write.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SSUCfg.h"
#include "SSUMain.h"
#include "program_test_support.h"

namespace {

using namespace program_test;

// Each test starts without Vintrell.ini; whatever was there comes back afterwards.
class ConfigFormTest : public ::testing::Test {
 protected:
  // GoogleTest calls this before it destroys the fixture, so the forms are gone before settings_
  // puts the old file back. It also runs after a failed assertion, so no form is left for the next
  // test.
  void TearDown() override { DestroyForms(); }

  // A click as the button gets it from the mouse.
  static void Click(forms::TButton& button) {
    // The message is sent, not posted, so the call returns only after the button's handler has
    // run. A modal box opened by the handler keeps the caller here until the box closes.
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
    forms::Application.ProcessMessages();
  }

  // A key pressed and released in the focused control, through the application's message loop.
  static void PressKey(WORD key) {
    HWND focus = GetFocus();
    ASSERT_NE(nullptr, focus);
    // Bits 16 to 23 of a key message's lParam hold the scan code. For Tab, scan code 0x0F gives
    // 0x000F0000, and the 1 added below is the repeat count.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    // Posting puts the key in the queue, where the message loop can treat it as a dialog key such
    // as Tab, Enter or Escape. Sent straight to the window it would pass that step by.
    PostMessageW(focus, WM_KEYDOWN, key, scan | 1);
    // Bits 30 and 31 are both set on a release: the key was down before, and it is now going up.
    PostMessageW(focus, WM_KEYUP, key, scan | 1 | (LPARAM{3} << 30));
    forms::Application.ProcessMessages();
  }

  // Posts finished characters to the focused control, with no key messages around them. An edit
  // field inserts them at the caret or puts them in place of its selection.
  static void Type(std::wstring_view text) {
    HWND focus = GetFocus();
    ASSERT_NE(nullptr, focus);
    for (wchar_t c : text) {
      PostMessageW(focus, WM_CHAR, c, 1);
    }
    forms::Application.ProcessMessages();
  }

  // As a member it is built before the test body and destroyed after TearDown, so the file is set
  // aside for the whole test.
  SettingsFileGuard settings_;
};

// One settings text and what the dialog must show for it. A key missing from the text is expected
// at its default: 50, 100, 25 and the black background.
struct LoadCase {
  const char* Name;
  const char* Ini;  // nullptr: no file
  int Count;
  int Size;
  int Speed;
  bool Black;
};

class ConfigFormLoadTest : public ConfigFormTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ConfigFormLoadTest, ShowsTheLoadedSettings) {
  const LoadCase& c = GetParam();
  // The file has to be in place before the start below, since the expected values are checked
  // straight after it.
  if (c.Ini) {
    WriteSettingsText(c.Ini);
  }
  StartConfigurationMode();
  ASSERT_NE(nullptr, ConfigForm);

  // The number and the text are checked apart, so a value that was clamped but is displayed
  // unclamped would fail.
  EXPECT_EQ(c.Count, ConfigForm->VintrellaSpinEdit.Value());
  EXPECT_EQ(std::to_wstring(c.Count), ConfigForm->VintrellaSpinEdit.Text());
  EXPECT_EQ(c.Size, ConfigForm->SizeSpinEdit.Value());
  EXPECT_EQ(std::to_wstring(c.Size), ConfigForm->SizeSpinEdit.Text());
  EXPECT_EQ(c.Speed, ConfigForm->SpeedTrackBar.Position());
  // Asks the native track bar itself, so a position kept only in the wrapper and not passed on to
  // the window would fail.
  EXPECT_EQ(c.Speed, SendMessageW(ConfigForm->SpeedTrackBar.Handle(), TBM_GETPOS, 0, 0));
  EXPECT_EQ(c.Black, ConfigForm->BlackScrRadioButton.Checked());
  EXPECT_EQ(!c.Black, ConfigForm->CurScrRadioButton.Checked());
}

// The keys treat bad values differently. A count of 999 is clamped to 500 and a size of 1 to 5,
// but a speed of 0 or 26 gives the default 25; for 0 that is not the nearest valid speed. A stored
// background selects black only when it is 1: 0, 2 and 7 all select the current screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFormLoadTest,
    ::testing::Values(
        LoadCase{"NoFile", nullptr, 50, 100, 25, true},
        LoadCase{"AllStored", "[Config]\r\nVintrella=7\r\nSize=33\r\nSpeed=3\r\nBackground=2\r\n",
                 7, 33, 3, false},
        LoadCase{"CountAboveRange", "[Config]\r\nVintrella=999\r\n", 500, 100, 25, true},
        LoadCase{"SizeBelowRange", "[Config]\r\nSize=1\r\n", 50, 5, 25, true},
        LoadCase{"CountNotANumber", "[Config]\r\nVintrella=abc\r\n", 50, 100, 25, true},
        LoadCase{"SpeedZero", "[Config]\r\nSpeed=0\r\n", 50, 100, 25, true},
        LoadCase{"SpeedAboveRange", "[Config]\r\nSpeed=26\r\n", 50, 100, 25, true},
        LoadCase{"SpeedOne", "[Config]\r\nSpeed=1\r\n", 50, 100, 1, true},
        LoadCase{"BackgroundTwo", "[Config]\r\nBackground=2\r\n", 50, 100, 25, false},
        LoadCase{"BackgroundZero", "[Config]\r\nBackground=0\r\n", 50, 100, 25, false},
        LoadCase{"BackgroundSeven", "[Config]\r\nBackground=7\r\n", 50, 100, 25, false},
        LoadCase{"BackgroundOne", "[Config]\r\nBackground=1\r\n", 50, 100, 25, true},
        LoadCase{"SizeHexadecimal", "[Config]\r\nSize=0x20\r\n", 50, 32, 25, true},
        LoadCase{"OtherSection", "[Other]\r\nVintrella=7\r\nSpeed=3\r\n", 50, 100, 25, true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.Name); });

// Tab from OK visits every control once in the dialog's order, the background group by its checked
// button, and comes back to OK; Shift+Tab walks the same way back.
struct TabCase {
  const char* Name;
  const char* Ini;
  // A pointer to member, because the parameters are built before any form exists. The test applies
  // it to ConfigForm once the dialog is up.
  forms::TRadioButton TConfigForm::*Checked;
};

class ConfigFormTabTest : public ConfigFormTest, public ::testing::WithParamInterface<TabCase> {
 protected:
  // Shift held down for the thread, as the dialog keys read it (GetKeyState).
  static void SetShift(bool down) {
    // The whole key table is read first so that only the Shift entries change. The high bit, 0x80,
    // marks a key as down.
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    keys[VK_SHIFT] = keys[VK_LSHIFT] = down ? 0x80 : 0;
    ASSERT_TRUE(SetKeyboardState(keys));
  }

  // Turns the focus into a name so that a failed step prints which control had it. A window
  // outside the list gives a text that matches no entry.
  static std::string FocusName(const std::vector<std::pair<const char*, HWND>>& controls) {
    HWND focus = GetFocus();
    for (const auto& [name, window] : controls) {
      if (window == focus) {
        return name;
      }
    }
    return "another window";
  }
};

TEST_P(ConfigFormTabTest, WalksEveryControlInOrderAndBack) {
  const TabCase& c = GetParam();
  WriteSettingsText(c.Ini);
  StartConfigurationMode();
  ASSERT_NE(nullptr, ConfigForm);
  ASSERT_TRUE((ConfigForm->*c.Checked).Checked());
  TConfigForm& f = *ConfigForm;
  // Seven stops. The two radio buttons share the last one, so only the checked button is listed
  // and a stop at the other would be reported as another window.
  const std::vector<std::pair<const char*, HWND>> order = {
      {"OkBtn", f.OkBtn.Handle()},
      {"CancelBtn", f.CancelBtn.Handle()},
      {"TestBtn", f.TestBtn.Handle()},
      {"VintrellaSpinEdit", f.VintrellaSpinEdit.Handle()},
      {"SizeSpinEdit", f.SizeSpinEdit.Handle()},
      {"SpeedTrackBar", f.SpeedTrackBar.Handle()},
      {(ConfigForm->*c.Checked).Handle() == f.BlackScrRadioButton.Handle() ? "BlackScrRadioButton"
                                                                           : "CurScrRadioButton",
       (ConfigForm->*c.Checked).Handle()},
  };
  SetForegroundWindow(f.Handle());
  // Gives the walk a known start. PressKey posts to whichever control has the focus, so a wrong
  // start would shift every later step.
  f.OkBtn.SetFocus();
  forms::Application.ProcessMessages();
  ASSERT_EQ("OkBtn", FocusName(order));

  // Runs up to and including the size to cover the step back to the start: with seven stops, i = 7
  // gives index 7 % 7 = 0, the OK button.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    PressKey(VK_TAB);
    EXPECT_EQ(order[i % order.size()].first, FocusName(order)) << "Tab " << i;
  }
  SetShift(true);
  // The same stops backwards: i = 1 gives (7 - 1) % 7 = 6, the radio button, and i = 7 gives 0,
  // the OK button again.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    PressKey(VK_TAB);
    EXPECT_EQ(order[(order.size() - i) % order.size()].first, FocusName(order))
        << "Shift+Tab " << i;
  }
  // The key table belongs to the thread, so a Shift left down would change the keys of later
  // tests.
  SetShift(false);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, ConfigFormTabTest,
                         ::testing::Values(TabCase{"Black", "[Config]\r\nBackground=1\r\n",
                                                   &TConfigForm::BlackScrRadioButton},
                                           TabCase{"CurrentScreen", "[Config]\r\nBackground=2\r\n",
                                                   &TConfigForm::CurScrRadioButton}),
                         [](const ::testing::TestParamInfo<TabCase>& info) {
                           // GoogleTest builds the test's name from this, so a case name may hold
                           // only letters, digits and underscores.
                           return std::string(info.param.Name);
                         });

// The values put into the controls and the exact bytes the file must then hold, line ends and key
// order included.
struct SaveCase {
  const char* Name;
  int Count;
  int Size;
  int Speed;
  bool Black;
  const char* Expected;
};

class ConfigFormSaveTest : public ConfigFormTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ConfigFormSaveTest, OkWritesTheFourKeysInOrderAndCloses) {
  const SaveCase& c = GetParam();
  // The guard has removed the file, so the dialog opens with defaults and the text compared below
  // comes wholly from this save.
  StartConfigurationMode();
  ConfigForm->VintrellaSpinEdit.SetValue(c.Count);
  ConfigForm->SizeSpinEdit.SetValue(c.Size);
  ConfigForm->SpeedTrackBar.SetPosition(c.Speed);
  (c.Black ? ConfigForm->BlackScrRadioButton : ConfigForm->CurScrRadioButton).SetChecked(true);

  Click(ConfigForm->OkBtn);

  // A missing file reads as an empty optional, so it fails here like a wrong text does.
  EXPECT_EQ(std::optional<std::string>(c.Expected), ReadSettingsText());
  // Closing hides the form but does not destroy it, which is why ConfigForm and its handle can
  // still be asked.
  EXPECT_FALSE(ConfigForm->Visible());
  EXPECT_FALSE(IsWindowVisible(ConfigForm->Handle()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFormSaveTest,
    ::testing::Values(
        SaveCase{"Defaults", 50, 100, 25, true,
                 "[Config]\r\nVintrella=50\r\nSize=100\r\nSpeed=25\r\nBackground=1\r\n"},
        SaveCase{"Changed", 7, 33, 3, false,
                 "[Config]\r\nVintrella=7\r\nSize=33\r\nSpeed=3\r\nBackground=2\r\n"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.Name); });

// Only the count and the background are changed. Size 33 and speed 3 must survive the round trip
// through the controls, and each key must appear once, with no second copy appended.
TEST_F(ConfigFormTest, OkReplacesTheStoredValues) {
  WriteSettingsText("[Config]\r\nVintrella=7\r\nSize=33\r\nSpeed=3\r\nBackground=2\r\n");
  StartConfigurationMode();
  ConfigForm->VintrellaSpinEdit.SetValue(8);
  ConfigForm->BlackScrRadioButton.SetChecked(true);

  Click(ConfigForm->OkBtn);

  EXPECT_EQ(std::optional<std::string>(
                "[Config]\r\nVintrella=8\r\nSize=33\r\nSpeed=3\r\nBackground=1\r\n"),
            ReadSettingsText());
}

enum class LeaveBy { CancelButton, EscapeKey, CloseBox };

class ConfigFormDiscardTest : public ConfigFormTest,
                              public ::testing::WithParamInterface<LeaveBy> {};

TEST_P(ConfigFormDiscardTest, WritesNothingAndCloses) {
  StartConfigurationMode();
  // The settings are changed first, so a way out that saved by mistake would have something to
  // write.
  ConfigForm->VintrellaSpinEdit.SetValue(7);
  ConfigForm->CurScrRadioButton.SetChecked(true);
  // PressKey needs a focused control, and Escape has to work from inside an edit field.
  ConfigForm->VintrellaSpinEdit.SetFocus();

  switch (GetParam()) {
    case LeaveBy::CancelButton:
      Click(ConfigForm->CancelBtn);
      break;
    case LeaveBy::EscapeKey:
      PressKey(VK_ESCAPE);
      break;
    case LeaveBy::CloseBox:
      // The command that the title bar's close box produces, posted so that it arrives through the
      // message loop.
      PostAndPump(ConfigForm->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }

  // The guard removed the file before the test, so its mere existence would prove a write.
  EXPECT_FALSE(SettingsPathExists());
  EXPECT_FALSE(ConfigForm->Visible());
  EXPECT_FALSE(IsWindowVisible(ConfigForm->Handle()));
}

INSTANTIATE_TEST_SUITE_P(Ways, ConfigFormDiscardTest,
                         ::testing::Values(LeaveBy::CancelButton, LeaveBy::EscapeKey,
                                           LeaveBy::CloseBox),
                         [](const ::testing::TestParamInfo<LeaveBy>& info) {
                           switch (info.param) {
                             case LeaveBy::CancelButton:
                               return "CancelButton";
                             case LeaveBy::EscapeKey:
                               return "EscapeKey";
                             case LeaveBy::CloseBox:
                               return "CloseBox";
                           }
                           return "";
                         });

// Reading the field does not clamp, so what was typed is saved; the next load clamps it.
TEST_F(ConfigFormTest, TypedCountAboveRangeIsSavedAsTypedAndLoadsClamped) {
  StartConfigurationMode();
  ConfigForm->VintrellaSpinEdit.SetFocus();
  // Selects the whole text, so the typed digits replace the 50 shown by default. Without it they
  // would be inserted beside it.
  SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
  Type(L"999");
  ASSERT_EQ(L"999", ConfigForm->VintrellaSpinEdit.Text());

  // Enter in the edit field must act as the OK button; the saved text below shows that it did.
  PressKey(VK_RETURN);

  EXPECT_EQ(std::optional<std::string>(
                "[Config]\r\nVintrella=999\r\nSize=100\r\nSpeed=25\r\nBackground=1\r\n"),
            ReadSettingsText());
  EXPECT_FALSE(ConfigForm->Visible());

  // A fresh form is needed to load the file again. The file itself stays, because the guard
  // removes it only at the end of the test.
  DestroyForms();
  StartConfigurationMode();
  EXPECT_EQ(500, ConfigForm->VintrellaSpinEdit.Value());
}

// An empty field counts as the minimum, 5, and not as the default of 100 that the field showed
// before.
TEST_F(ConfigFormTest, EmptiedSizeFieldSavesTheMinimum) {
  StartConfigurationMode();
  ConfigForm->SizeSpinEdit.SetText(L"");

  Click(ConfigForm->OkBtn);

  EXPECT_EQ(std::optional<std::string>(
                "[Config]\r\nVintrella=50\r\nSize=5\r\nSpeed=25\r\nBackground=1\r\n"),
            ReadSettingsText());
}

// What a watcher thread saw of the application's error box before closing it.
struct ErrorBoxReport {
  bool Found = false;
  std::vector<std::wstring> Texts;
};

// Called for each child of the box, with param pointing to the vector to fill. Only static
// controls that have text are kept, so the button's caption and a static without text, such as an
// icon, stay out. Returning TRUE continues the enumeration.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (std::wstring_view(className) == L"Static") {
    wchar_t text[256] = {};
    if (GetWindowTextW(child, text, 256) > 0) {
      reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
    }
  }
  return TRUE;
}

TEST_F(ConfigFormTest, FailedWriteShowsTheErrorBoxAndKeepsTheDialog) {
  // A directory where the file should be makes the profile write fail.
  ASSERT_TRUE(CreateDirectoryW(SettingsPath().c_str(), nullptr));
  StartConfigurationMode();

  ErrorBoxReport report;
  std::atomic<bool> stop{false};
  // The box is modal and holds the main thread inside Click, so a second thread has to find and
  // close it.
  std::thread watcher([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
      // #32770 is the system's class for dialog boxes. The title is the one StartConfigurationMode
      // gives the application.
      if (HWND box = FindWindowW(L"#32770", L"Vintrella Screen Saver")) {
        report.Found = true;
        // The texts are gathered before the close is posted, while the box still exists.
        EnumChildWindows(box, &CollectStaticText, reinterpret_cast<LPARAM>(&report.Texts));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(20);
    }
  });
  Click(ConfigForm->OkBtn);  // returns once the box is closed
  // Ends the watcher early if no box appeared; otherwise join would wait out the ten seconds.
  stop = true;
  watcher.join();

  EXPECT_TRUE(report.Found);
  EXPECT_EQ(std::vector<std::wstring>{L"Unable to write to Vintrell.ini."}, report.Texts);
  // Unlike a successful save, a failed one leaves the dialog open, so the entered settings are not
  // lost.
  EXPECT_TRUE(ConfigForm->Visible());
  EXPECT_TRUE(IsWindowVisible(ConfigForm->Handle()));
}

}  // namespace
