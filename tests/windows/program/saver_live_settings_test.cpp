// The dialog's controls are the running saver's live settings: during "Тест...", a change made
// through a control's own window messages shows at the next tick; and a tick when nothing changed
// sends no message to the controls.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "crystal_screen.h"
#include "saver_fixture.h"
#include "setting_table.h"

namespace {

using namespace program_test;

// The saver started as "Тест..." starts it, with no ticks of its own: the test ticks it.
class SaverLiveSettingsTest : public SaverFixture {
 protected:
  static void StartTestRun() {
    SendMessageW(ConfigForm->TestBtn.Handle(), BM_CLICK, 0, 0);
    forms::Application.ProcessMessages();
    ASSERT_TRUE(ScreenSaverForm->Visible());
    ScreenSaverForm->PaintTimerTimer();
    ScreenSaverForm->TickTimer.SetEnabled(false);
    forms::Application.ProcessMessages();
    ASSERT_NE(nullptr, ScreenSaverForm->ScreenCopy());
  }
};

// The saver's screen as the core draws it with given settings, beside the real one: the same start,
// the same count carried in, the same random draws.
class ReferenceScreen {
 public:
  ReferenceScreen(std::int32_t drawnCount, bool blackBackground)
      : pixels_(ScreenSaverForm->ScreenCopy()->Pixels().Width(),
                ScreenSaverForm->ScreenCopy()->Pixels().Height()),
        count_(drawnCount),
        screen_(pixels_, ScreenSaverForm->ScreenPicture()->Pixels(), blackBackground,
                {count_, seed_}) {}

  // One tick from the given seed.
  void Tick(const TickSettings& settings, std::uint32_t seed) {
    seed_ = seed;
    screen_.Tick(settings);
  }
  const Surface& Pixels() const { return pixels_; }
  std::int32_t Count() const { return count_; }
  std::uint32_t Seed() const { return seed_; }

 private:
  Surface pixels_;
  std::int32_t count_;
  std::uint32_t seed_ = 0;
  CrystalScreen screen_;
};

struct MessageCase {
  const char* Name;
  TickSettings Before;  // the dialog's values at the start
  std::int32_t DrawnBefore;
  std::function<void()> Change;  // through the controls' own messages only
  TickSettings After;
  friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.Name; }
};

class SaverMessageChangeTest : public SaverLiveSettingsTest,
                               public ::testing::WithParamInterface<MessageCase> {};

// The desktop that the start captures: unlike black, and unlike itself from pixel to pixel.
COLORREF DesktopPattern(int x, int y) {
  return RGB((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF);
}

TEST_P(SaverMessageChangeTest, ShowsAtTheNextTick) {
  const MessageCase& c = GetParam();
  ConfigForm->VintrellaSpinEdit.SetValue(c.Before.count);
  ConfigForm->SizeSpinEdit.SetValue(c.Before.size);
  (c.Before.blackBackground ? ConfigForm->BlackScrRadioButton : ConfigForm->CurScrRadioButton)
      .SetChecked(true);
  DrawnCount = c.DrawnBefore;
  // A known desktop, on the screen before the start captures it, so that a wipe to the picture
  // differs from one to black whatever else the screen shows by then.
  PatternWindow desktop(&DesktopPattern);
  ASSERT_TRUE(desktop.WaitUntilOnScreen());
  StartTestRun();
  ReferenceScreen changed(c.DrawnBefore, c.Before.blackBackground);
  ReferenceScreen unchanged(c.DrawnBefore, c.Before.blackBackground);
  ASSERT_TRUE(changed.Pixels().SamePixels(ScreenSaverForm->ScreenCopy()->Pixels()));

  // A tick with the values as they are: the controls' values are read and kept.
  constexpr std::uint32_t kFirstSeed = 0x2468ACE0u;
  RandomSeed = kFirstSeed;
  ScreenSaverForm->TickTimerTimer();
  const std::uint32_t secondSeed = RandomSeed;
  changed.Tick(c.Before, kFirstSeed);
  unchanged.Tick(c.Before, kFirstSeed);
  ASSERT_EQ(secondSeed, changed.Seed());

  c.Change();
  // The references above hold the running saver's picture.
  ASSERT_NE(nullptr, ScreenSaverForm->ScreenPicture()) << "the change dismissed the saver";

  RandomSeed = secondSeed;
  ScreenSaverForm->TickTimerTimer();
  changed.Tick(c.After, secondSeed);
  unchanged.Tick(c.Before, secondSeed);
  // The case tells the two apart: a tick with the old values would show something else.
  ASSERT_FALSE(changed.Pixels().SamePixels(unchanged.Pixels()) &&
               changed.Count() == unchanged.Count());
  EXPECT_TRUE(changed.Pixels().SamePixels(ScreenSaverForm->ScreenCopy()->Pixels()));
  EXPECT_EQ(changed.Count(), DrawnCount);
}

const TickSettings kDefaults{.count = kCountSetting.fallback,
                             .size = kSizeSetting.fallback,
                             .sizeMinimum = kSizeSetting.min};

TickSettings With(TickSettings s, const std::function<void(TickSettings&)>& change) {
  change(s);
  return s;
}

void SendText(HWND window, const wchar_t* text) {
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void SendTyped(HWND edit, const wchar_t* text) {
  SendMessageW(edit, EM_SETSEL, 0, -1);
  for (const wchar_t* c = text; *c; ++c) {
    SendMessageW(edit, WM_CHAR, *c, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SaverMessageChangeTest,
    ::testing::Values(
        // 3 crystals are on the screen after the first tick: a count of 1 wipes at the next.
        MessageCase{"CountTyped", kDefaults, 2,
                    [] { SendTyped(ConfigForm->VintrellaSpinEdit.Handle(), L"1"); },
                    With(kDefaults, [](TickSettings& s) { s.count = 1; })},
        MessageCase{"CountSetText", kDefaults, 2,
                    [] { SendText(ConfigForm->VintrellaSpinEdit.Handle(), L"2"); },
                    With(kDefaults, [](TickSettings& s) { s.count = 2; })},
        MessageCase{"CountReplacedSelection", kDefaults, 2,
                    [] {
                      HWND edit = ConfigForm->VintrellaSpinEdit.Handle();
                      SendMessageW(edit, EM_SETSEL, 0, -1);
                      SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"1"));
                    },
                    With(kDefaults, [](TickSettings& s) { s.count = 1; })},
        MessageCase{"SizeTyped", kDefaults, 0,
                    [] { SendTyped(ConfigForm->SizeSpinEdit.Handle(), L"250"); },
                    With(kDefaults, [](TickSettings& s) { s.size = 250; })},
        MessageCase{"SizeSetText", kDefaults, 0,
                    [] { SendText(ConfigForm->SizeSpinEdit.Handle(), L"5"); },
                    With(kDefaults, [](TickSettings& s) { s.size = 5; })},
        MessageCase{"SizeUpKey", kDefaults, 0,
                    [] {
                      SendText(ConfigForm->SizeSpinEdit.Handle(), L"249");
                      SendMessageW(ConfigForm->SizeSpinEdit.Handle(), WM_KEYDOWN, VK_UP, 1);
                    },
                    With(kDefaults, [](TickSettings& s) { s.size = 250; })},
        // Count 1 with 2 crystals after the first tick: the next tick wipes, to the background
        // the radio buttons say then.
        MessageCase{"CurrentScreenClicked", With(kDefaults, [](TickSettings& s) { s.count = 1; }),
                    1,
                    [] {
                      SendMessageW(ConfigForm->CurScrRadioButton.Handle(), BM_CLICK, 0, 0);
                      forms::Application.ProcessMessages();
                    },
                    With(kDefaults,
                         [](TickSettings& s) {
                           s.count = 1;
                           s.blackBackground = false;
                         })},
        MessageCase{
            "BlackUncheckedBySetCheck", With(kDefaults, [](TickSettings& s) { s.count = 1; }), 1,
            [] {
              SendMessageW(ConfigForm->BlackScrRadioButton.Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
            },
            With(kDefaults,
                 [](TickSettings& s) {
                   s.count = 1;
                   s.blackBackground = false;
                 })},
        MessageCase{"BlackCheckedBySetCheck",
                    With(kDefaults,
                         [](TickSettings& s) {
                           s.count = 1;
                           s.blackBackground = false;
                         }),
                    1,
                    [] {
                      SendMessageW(ConfigForm->BlackScrRadioButton.Handle(), BM_SETCHECK,
                                   BST_CHECKED, 0);
                    },
                    With(kDefaults, [](TickSettings& s) { s.count = 1; })}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.Name); });

// Counts the messages sent to the dialog's windows, the form and its controls, on this thread
// while it lives.
class DialogMessageCounter {
 public:
  DialogMessageCounter() {
    counter_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &DialogMessageCounter::Hook, nullptr,
                              GetCurrentThreadId());
  }
  ~DialogMessageCounter() {
    UnhookWindowsHookEx(hook_);
    counter_ = nullptr;
  }
  DialogMessageCounter(const DialogMessageCounter&) = delete;
  DialogMessageCounter& operator=(const DialogMessageCounter&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  const std::vector<UINT>& Messages() const { return messages_; }
  void Clear() { messages_.clear(); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && counter_ && ConfigForm) {
      const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
      HWND dialog = ConfigForm->Handle();
      if (sent->hwnd == dialog || IsChild(dialog, sent->hwnd)) {
        counter_->messages_.push_back(sent->message);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline DialogMessageCounter* counter_ = nullptr;
  HHOOK hook_ = nullptr;
  std::vector<UINT> messages_;
};

TEST_F(SaverLiveSettingsTest, TickWithNoChangeSendsNoMessageToTheControls) {
  StartTestRun();
  ScreenSaverForm->TickTimerTimer();  // reads the controls once
  DialogMessageCounter counter;
  ASSERT_TRUE(counter.Hooked());
  for (int i = 0; i < 5; ++i) {
    ScreenSaverForm->TickTimerTimer();
  }
  EXPECT_EQ(std::vector<UINT>{}, counter.Messages());
  EXPECT_EQ(6, DrawnCount);

  // After a change the next tick reads the control again: the counter sees that.
  ConfigForm->SizeSpinEdit.SetText(L"250");
  counter.Clear();
  ScreenSaverForm->TickTimerTimer();
  EXPECT_NE(std::vector<UINT>{}, counter.Messages());
  counter.Clear();
  ScreenSaverForm->TickTimerTimer();
  EXPECT_EQ(std::vector<UINT>{}, counter.Messages());
}

}  // namespace
