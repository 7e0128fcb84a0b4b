// TTimer: ticks at its interval through the message loop, stops when disabled, restarts on a
// change, and merges ticks that come due while its handler runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
