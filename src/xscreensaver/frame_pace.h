// How the hack's frames follow its ticks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

// Each frame shows the state after a whole number of ticks: the fewest that span at least one
// frame of the display, so that frames come evenly, each as many ticks after the last, and no
// more often than the display shows them.
struct FramePace {
  int ticks;      // the ticks a frame waits for
  int mostTicks;  // the most it draws: one more comes late after a hold-up; the rest are dropped
};

constexpr FramePace PaceFrames(std::chrono::nanoseconds tickInterval,
                               std::chrono::nanoseconds displayPeriod) {
  const std::int64_t spanned =
      (displayPeriod + tickInterval - std::chrono::nanoseconds(1)) / tickInterval;
  const int ticks = static_cast<int>(std::max<std::int64_t>(spanned, 1));
  return {.ticks = ticks, .mostTicks = ticks + 1};
}
