#include "frame_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

struct PaceCase {
  const char* name;
  nanoseconds tickInterval;
  int hertz;  // the display's refresh rate
  int ticks;
  int mostTicks;
  friend void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }
};

class FramePaceTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePaceTest, AFrameIsTheFewestWholeTicksThatSpanADisplayFrame) {
  const PaceCase& c = GetParam();
  const nanoseconds displayPeriod = nanoseconds(std::chrono::seconds(1)) / c.hertz;
  const FramePace pace = PaceFrames(c.tickInterval, displayPeriod);
  EXPECT_EQ(pace.ticks, c.ticks);
  EXPECT_EQ(pace.mostTicks, c.mostTicks);
  // Never more often than the display shows frames, and one tick fewer would be.
  EXPECT_GE(c.tickInterval * pace.ticks, displayPeriod);
  if (pace.ticks > 1) {
    EXPECT_LT(c.tickInterval * (pace.ticks - 1), displayPeriod);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FramePaceTest,
    ::testing::Values(
        // The saver's fastest ticks on the usual display: two ticks a frame, 50 frames a second.
        PaceCase{"FastestAt60Hz", milliseconds(10), 60, 2, 3},
        PaceCase{"FastestAt30Hz", milliseconds(10), 30, 4, 5},
        // A display frame exactly as long as a tick, or shorter: each tick its own frame.
        PaceCase{"FastestAt100Hz", milliseconds(10), 100, 1, 2},
        PaceCase{"FastestAt144Hz", milliseconds(10), 144, 1, 2},
        // Exactly two ticks to the display frame: no third.
        PaceCase{"FastestAt50Hz", milliseconds(10), 50, 2, 3},
        // Slow ticks: every tick is a frame of its own.
        PaceCase{"SlowAt60Hz", milliseconds(201), 60, 1, 2},
        // A tick one nanosecond short of the display's frame still needs two.
        PaceCase{"JustShort", nanoseconds(1000000000 / 60 - 1), 60, 2, 3}));

}  // namespace
