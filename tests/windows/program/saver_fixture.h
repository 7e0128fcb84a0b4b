// The saver window in configuration mode's setting: the dialog is the main window and holds the
// live settings; the saver is started as "Тест..." starts it.
#pragma once

#include <gtest/gtest.h>

#include "SSUCfg.h"
#include "SSUMain.h"
#include "program_test_support.h"
#include "tick_rules.h"

namespace program_test {

class SaverFixture : public ::testing::Test {
 protected:
  // Where neither the dialog nor a test's partial window ever is: a window mapped under the
  // pointer gets a mouse move from Wine, in its own client coordinates, and one that reached the
  // saver's message filter would count as a move far from the start and dismiss it.
  static constexpr int kCursorX = 880;
  static constexpr int kCursorY = 120;
  static constexpr int kSpeed = 10;  // 1001 - 40 * 10 = 601 ms between ticks

  void SetUp() override {
    SetCursorPos(kCursorX, kCursorY);
    baselineCursorCount_ = CursorCount();
    RandomSeed = 0;
    DrawnCount = 0;
    StartConfigurationMode();
    ASSERT_NE(nullptr, ScreenSaverForm);
    // The live settings, whatever Vintrell.ini held.
    ConfigForm->VintrellaSpinEdit.SetValue(50);
    ConfigForm->SizeSpinEdit.SetValue(100);
    ConfigForm->SpeedTrackBar.SetPosition(kSpeed);
    ConfigForm->BlackScrRadioButton.SetChecked(true);
    baselineGdiObjects_ = forms::LiveGdiObjects();
  }

  void TearDown() override {
    if (ScreenSaverForm && ScreenSaverForm->Visible()) {
      ScreenSaverForm->Hide();
    }
    DestroyForms();
    EXPECT_EQ(baselineCursorCount_, CursorCount());
  }

  // Shows the saver and runs its start at once instead of a second later.
  static void StartNow() {
    ScreenSaverForm->Show();
    ScreenSaverForm->PaintTimerTimer();
  }

  // Starts the saver with no ticks of its own, its background painted, for drawing on it.
  static void StartForDrawing() {
    StartNow();
    ScreenSaverForm->TickTimer.SetEnabled(false);
    forms::Application.ProcessMessages();
  }

  // The messages run until the deferred start has happened.
  static bool WaitForStart() {
    return PumpUntil([] { return !ScreenSaverForm->PaintTimer.Enabled(); });
  }

  bool IsRunning() const {
    return ScreenSaverForm->Visible() && ScreenSaverForm->TickTimer.Enabled() &&
           static_cast<bool>(forms::Application.OnMessage);
  }

  void ExpectHidden() const {
    const TScreenSaverForm& form = *ScreenSaverForm;
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    EXPECT_EQ(forms::wsNormal, form.WindowState());
    EXPECT_EQ(0, form.Width());
    EXPECT_EQ(0, form.Height());
    EXPECT_FALSE(form.PaintTimer.Enabled());
    EXPECT_FALSE(form.TickTimer.Enabled());
    EXPECT_FALSE(forms::Application.OnMessage);
    EXPECT_EQ(baselineCursorCount_, CursorCount());
    EXPECT_FALSE(ScreenBitmap.has_value());
    EXPECT_EQ(nullptr, ScreenSaverForm->ScreenCopy());
    EXPECT_EQ(nullptr, ScreenSaverForm->ScreenPicture());
    EXPECT_EQ(baselineGdiObjects_, forms::LiveGdiObjects());
  }

  int baselineCursorCount_ = 0;
  int baselineGdiObjects_ = 0;
};

}  // namespace program_test
