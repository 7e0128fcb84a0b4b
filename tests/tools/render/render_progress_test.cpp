/*
 * Checks the progress text in two steps: ProgressLine as a plain function of ticks done, total and
 * seconds, then RenderProgress writing such lines to a stream as ticks are reached. A string
 * stream stands in for the terminal.
 */
#include "render_progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct LineCase {
  int done;
  int total;
  double seconds;
  std::string expected;
};

TEST(ProgressLineTest, ShowsTheShareTheRateAndTheTimeLeft) {
  // The bar has 20 cells and rounds down: 999 of 1000 fills 19. At 250 ticks in 10 seconds the
  // rate is 25, so the 750 left take 30 seconds. A remainder under a second shows as 0:01.
  const LineCase cases[] = {
      {0, 1000, 0.0, "[--------------------]   0 %  0/1000 ticks"},
      {250, 1000, 10.0, "[#####---------------]  25 %  250/1000 ticks  25.0 ticks/s  0:30 left"},
      {999, 1000, 0.5, "[###################-]  99 %  999/1000 ticks  1998 ticks/s  0:01 left"},
      {1, 1000000, 2.0,
       "[--------------------]   0 %  1/1000000 ticks  0.50 ticks/s  555:33:18 left"},
      {7, 7, 3.5, "[####################] 100 %  7/7 ticks  2.00 ticks/s  0:00 left"},
      {0, 0, 0.0, "[####################] 100 %  0/0 ticks"},
      // Ticks done before any time has passed, or too little to divide by: no rate, no time left.
      {3, 10, 0.0, "[######--------------]  30 %  3/10 ticks"},
      {10, 10, 0.0, "[####################] 100 %  10/10 ticks"},
      {3, 10, 1e-320, "[######--------------]  30 %  3/10 ticks"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(ProgressLine(c.done, c.total, c.seconds), c.expected) << c.done << " of " << c.total;
  }
}

TEST(RenderProgressTest, DrawsInPlaceAndEndsItsLine) {
  std::ostringstream shown;
  {
    // The inner scope destroys the progress before the text is read, so output from its destructor
    // counts too.
    RenderProgress progress(shown, 3, true);
    progress.Reached(0);
    progress.Reached(1);  // within a tenth of a second of the start: not drawn
    progress.Reached(3);  // the last: always drawn
  }
  const std::string text = shown.str();
  EXPECT_TRUE(text.starts_with("\rvintrella-render: [")) << text;
  EXPECT_NE(text.find(" 100 %  3/3 ticks"), std::string::npos) << text;
  EXPECT_EQ(text.find("1/3 ticks"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\x1b[K\n")) << text;

  std::ostringstream hidden;
  {
    // With false as the last argument, nothing at all may be written.
    RenderProgress progress(hidden, 3, false);
    progress.Reached(0);
    progress.Reached(3);
  }
  EXPECT_EQ(hidden.str(), "");
}

}  // namespace
