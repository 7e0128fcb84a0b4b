// A thousand "Тест..." runs in one dialog process, each started, drawn on and dismissed: the cursor
// display count comes back every time, and the process holds no more GDI objects, kernel handles
// or memory after the last run than after the first few.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "process_counters.h"
#include "saver_fixture.h"

namespace {

using namespace program_test;

struct Holdings {
  int Run = 0;
  int GdiObjects = 0;
  long KernelHandles = 0;
  std::size_t WorkingSet = 0;
};

Holdings Now(int run) {
  return {run, forms::LiveGdiObjects(), KernelHandleCount(), WorkingSetBytes()};
}

// A run that leaked one handle would leave a thousand behind; a few come and go with the system.
constexpr long kHandleSlack = 8;
// A run that leaked its desktop picture alone would leave 3 MB behind.
constexpr std::size_t kWorkingSetSlack = 8u << 20;

using TestRunCycles = SaverFixture;

TEST_F(TestRunCycles, ThousandRunsLeaveNothingBehind) {
  constexpr int kRuns = 1000;
  constexpr int kWarmUp = 20;                 // caches of the system fill during the first runs
  ConfigForm->VintrellaSpinEdit.SetValue(1);  // a wipe every other crystal
  ConfigForm->SizeSpinEdit.SetValue(40);

  Holdings warm;
  std::vector<Holdings> samples;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    (run % 2 ? ConfigForm->BlackScrRadioButton : ConfigForm->CurScrRadioButton).SetChecked(true);
    SendMessageW(ConfigForm->TestBtn.Handle(), BM_CLICK, 0, 0);
    forms::Application.ProcessMessages();
    ASSERT_TRUE(ScreenSaverForm->PaintTimer.Enabled());
    ScreenSaverForm->PaintTimerTimer();  // the start, without its second's wait
    ASSERT_TRUE(IsRunning());
    ASSERT_EQ(baselineCursorCount_ - 1, CursorCount());
    for (int tick = 0; tick < 3; ++tick) {
      ScreenSaverForm->TickTimerTimer();
    }

    HWND window = ScreenSaverForm->Handle();
    switch (run % 4) {
      case 0:
        PostAndPump(window, WM_KEYDOWN, 'A', 1);
        break;
      case 1:
        PostAndPump(window, WM_MOUSEMOVE, 0, MAKELPARAM(kCursorX + 6, kCursorY));
        break;
      case 2:
        PostAndPump(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kCursorX, kCursorY));
        break;
      case 3:
        PostAndPump(window, WM_ACTIVATEAPP, 0, 0);
        break;
    }
    ASSERT_FALSE(ScreenSaverForm->Visible());
    ASSERT_FALSE(ScreenSaverForm->TickTimer.Enabled());
    ASSERT_TRUE(ConfigForm->Visible());
    ASSERT_EQ(baselineCursorCount_, CursorCount());

    if (run == kWarmUp) {
      warm = Now(run);
    }
    if (run >= kWarmUp && run % 100 == 0) {
      samples.push_back(Now(run));
    }
  }

  std::printf("%6s %12s %14s %16s\n", "run", "GDI objects", "kernel handles", "working set (KB)");
  samples.insert(samples.begin(), warm);
  for (const Holdings& h : samples) {
    std::printf("%6d %12d %14ld %16zu\n", h.Run, h.GdiObjects, h.KernelHandles,
                h.WorkingSet / 1024);
  }
  for (const Holdings& h : samples) {
    SCOPED_TRACE("after run " + std::to_string(h.Run));
    EXPECT_EQ(warm.GdiObjects, h.GdiObjects);
    EXPECT_LE(h.KernelHandles, warm.KernelHandles + kHandleSlack);
    EXPECT_LE(h.WorkingSet, warm.WorkingSet + kWorkingSetSlack);
  }
}

}  // namespace
