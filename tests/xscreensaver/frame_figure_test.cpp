#include "frame_figure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct Step {
  int frames;        // frames shown, evenly over the span
  int spanMs;        // after the previous step
  std::string text;  // the line afterwards
};

struct FigureCase {
  const char* name;
  std::vector<Step> steps;
  friend void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }
};

class FrameFigureTest : public ::testing::TestWithParam<FigureCase> {};

// Each figure counts only the frames since the last one, over the time since the last one.
TEST_P(FrameFigureTest, GivesTheFramesOfEachSecondAfresh) {
  const FrameFigure::Clock::time_point start{};
  FrameFigure figure(start);
  auto now = start;
  for (const Step& step : GetParam().steps) {
    for (int i = 1; i <= step.frames; ++i) {
      figure.Count(now + milliseconds(step.spanMs) * i / step.frames);
    }
    now += milliseconds(step.spanMs);
    EXPECT_EQ(figure.Text(), step.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FrameFigureTest,
    ::testing::Values(
        FigureCase{"NotBeforeASecond", {{59, 999, "FPS: ..."}}},
        FigureCase{"SlowerInTheSecondSecond", {{60, 1000, "FPS: 60.0"}, {30, 1000, "FPS: 30.0"}}},
        FigureCase{"FasterInTheThirdSecond",
                   {{10, 1000, "FPS: 10.0"}, {10, 1000, "FPS: 10.0"}, {45, 1000, "FPS: 45.0"}}},
        // Half a second's frames wait for the next whole second; then all of them count.
        FigureCase{"APartSecondCarriesOver",
                   {{20, 1000, "FPS: 20.0"}, {12, 500, "FPS: 20.0"}, {12, 500, "FPS: 24.0"}}},
        // After a pause, the first frame's figure is over the whole pause.
        FigureCase{"APause", {{25, 1000, "FPS: 25.0"}, {1, 4000, "FPS: 0.2"}}}),
    [](const ::testing::TestParamInfo<FigureCase>& info) { return info.param.name; });

}  // namespace
