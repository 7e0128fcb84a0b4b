// Saver mode in process: the saver window is the main window, the message loop shows it, and its
// dismissal ends the loop with everything put back. The dialog is created but never shown.
#include <gtest/gtest.h>

#include <chrono>

#include "SSUCfg.h"
#include "SSUMain.h"
#include "Startup.h"
#include "program_test_support.h"

namespace {

using namespace program_test;

// What the watching timer saw while the loop ran.
struct Watch {
  std::chrono::steady_clock::time_point Deadline;
  bool SawRunning = false;
  bool SawMaximized = false;
  bool DialogShown = false;
  bool PostedKey = false;
  bool TimedOut = false;
};
Watch watch;

// A thread timer run by the application's loop: waits for the saver to run, then presses a key.
void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD) {
  watch.DialogShown |= ConfigForm->Visible() || IsWindowVisible(ConfigForm->Handle());
  if (std::chrono::steady_clock::now() > watch.Deadline) {
    watch.TimedOut = true;
    forms::Application.Terminate();
    return;
  }
  if (!watch.PostedKey && ScreenSaverForm->TickTimer.Enabled()) {
    watch.SawRunning = true;
    watch.SawMaximized = ScreenSaverForm->WindowState() == forms::wsMaximized &&
                         IsWindowVisible(ScreenSaverForm->Handle());
    PostMessageW(ScreenSaverForm->Handle(), WM_KEYDOWN, 'A', 1);
    watch.PostedKey = true;
  }
}

TEST(SaverModeTest, DismissalEndsTheMessageLoop) {
  const int baselineCursorCount = CursorCount();
  ASSERT_TRUE(CreateForms(RunMode::Saver));
  ASSERT_EQ(ScreenSaverForm, forms::Application.MainForm());
  ConfigForm->SpeedTrackBar.SetPosition(25);  // a tick every millisecond while it runs

  watch.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &WatchTick);
  ASSERT_NE(0u, timer);
  forms::Application.Run();
  KillTimer(nullptr, timer);

  EXPECT_FALSE(watch.TimedOut);
  EXPECT_TRUE(watch.SawRunning);
  EXPECT_TRUE(watch.SawMaximized);
  EXPECT_FALSE(watch.DialogShown);
  EXPECT_FALSE(ScreenSaverForm->Visible());
  EXPECT_FALSE(IsWindowVisible(ScreenSaverForm->Handle()));
  EXPECT_FALSE(ScreenSaverForm->TickTimer.Enabled());
  EXPECT_FALSE(forms::Application.OnMessage);
  EXPECT_FALSE(ScreenBitmap.has_value());
  EXPECT_EQ(baselineCursorCount, CursorCount());
  DestroyForms();
}

}  // namespace
