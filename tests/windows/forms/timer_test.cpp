// TTimer: ticks at its interval through the message loop, stops when disabled, restarts on a
// change, merges ticks that come due while its handler runs, and drops a tick still queued from
// before a stop or a restart.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/Forms.h"

namespace {

using Clock = std::chrono::steady_clock;
using forms_test::FormsTest;
using forms_test::PumpUntil;
using std::chrono::milliseconds;

using TimerTest = FormsTest;

TEST_F(TimerTest, DefaultsToOneSecondAndEnabled) {
  forms::TTimer timer;
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_TRUE(timer.Enabled());
}

TEST_F(TimerTest, TicksAtItsInterval) {
  forms::TTimer timer;
  std::vector<Clock::time_point> ticks;
  timer.OnTimer = [&] { ticks.push_back(Clock::now()); };
  const auto start = Clock::now();
  timer.SetInterval(200);  // restarts: the first tick comes one interval from here
  ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 4; }));
  timer.SetEnabled(false);
  const auto first = std::chrono::duration_cast<milliseconds>(ticks[0] - start).count();
  const auto spacing = std::chrono::duration_cast<milliseconds>(ticks[3] - ticks[0]).count() / 3;
  EXPECT_GE(first, 190);
  EXPECT_LT(first, 400);
  EXPECT_GE(spacing, 190);
  EXPECT_LT(spacing, 300);
}

TEST_F(TimerTest, StopsWhenDisabledAndStartsAgainWhenEnabled) {
  forms::TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(30);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 2; }));
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Enabled());
  const int atStop = ticks;
  EXPECT_FALSE(PumpUntil([&] { return ticks > atStop; }, milliseconds(300)));
  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks > atStop; }, milliseconds(1000)));
}

TEST_F(TimerTest, ZeroIntervalNeverTicks) {
  forms::TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(0);
  EXPECT_FALSE(PumpUntil([&] { return ticks > 0; }, milliseconds(300)));
}

TEST_F(TimerTest, TicksDueDuringALongHandlerMergeIntoOne) {
  forms::TTimer timer;
  std::vector<Clock::time_point> ticks;
  timer.OnTimer = [&] {
    ticks.push_back(Clock::now());
    if (ticks.size() == 1) {
      std::this_thread::sleep_for(milliseconds(500));  // ten intervals
    }
  };
  timer.SetInterval(50);
  ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 3; }));
  timer.SetEnabled(false);
  // After the long tick, one tick comes at once and the next only an interval later: no backlog.
  const auto gap = std::chrono::duration_cast<milliseconds>(ticks[2] - ticks[1]).count();
  EXPECT_GE(gap, 30);
}

TEST_F(TimerTest, ModalLoopInsideTheHandlerDoesNotReenterIt) {
  forms::TTimer timer;
  int depth = 0, deepest = 0, ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    ++depth;
    deepest = std::max(deepest, depth);
    if (ticks == 1) {
      // A nested loop, as an error box runs one, while several ticks come due.
      PumpUntil([] { return false; }, milliseconds(300));
    }
    --depth;
  };
  timer.SetInterval(20);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
  EXPECT_EQ(deepest, 1);
}

// This thread's timer window: the message-only window of the layer's timer class (other programs
// on the same Wine server have their own).
HWND OwnTimerWindow() {
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, L"FormsTimerWindow", nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, L"FormsTimerWindow", nullptr)) {
    if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) {
      return w;
    }
  }
  return nullptr;
}

// Takes the next WM_TIMER of the timer's message-only window out of the queue, undispatched.
std::optional<MSG> TakeQueuedTick(HWND window) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  MSG msg;
  while (Clock::now() < deadline) {
    if (PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      return msg;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_TIMER);
  }
  return std::nullopt;
}

// A tick taken from the queue while the timer ran is put back after a change to the timer: as a
// tick that was already queued when the change came, it must not reach OnTimer.
TEST_F(TimerTest, TickQueuedBeforeAStopOrARestartDoesNotRun) {
  struct Case {
    const char* change;
    std::function<void(forms::TTimer&)> apply;
    bool runs;
  } cases[] = {
      {"none (the tick is the timer's own)", [](forms::TTimer&) {}, true},
      {"SetEnabled(false)", [](forms::TTimer& t) { t.SetEnabled(false); }, false},
      {"SetInterval(0)", [](forms::TTimer& t) { t.SetInterval(0); }, false},
      {"SetEnabled(false) then SetEnabled(true)",
       [](forms::TTimer& t) {
         t.SetEnabled(false);
         t.SetEnabled(true);
       },
       false},
      {"SetInterval(5000)", [](forms::TTimer& t) { t.SetInterval(5000); }, false},
  };
  ASSERT_EQ(nullptr, OwnTimerWindow()) << "a timer window left from before";
  for (const Case& c : cases) {
    forms::TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(20);
    HWND window = OwnTimerWindow();
    ASSERT_NE(nullptr, window);
    const std::optional<MSG> tick = TakeQueuedTick(window);
    ASSERT_TRUE(tick.has_value()) << c.change;
    c.apply(timer);
    const int before = ticks;
    ASSERT_TRUE(PostMessageW(tick->hwnd, WM_TIMER, tick->wParam, tick->lParam));
    MSG msg;
    while (PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      DispatchMessageW(&msg);
    }
    EXPECT_EQ(c.runs ? before + 1 : before, ticks) << "after " << c.change;
  }
}

}  // namespace
