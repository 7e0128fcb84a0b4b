/*
 * Turns frame counts into a rate over the time really elapsed: 90 frames in 1.5 seconds give 60.0.
 */
#include "frame_figure.h"

#include <cstdio>

void FrameFigure::Count(Clock::time_point now) {
  ++frames_;
  const std::chrono::duration<double> elapsed = now - since_;
  if (elapsed.count() >= 1.0) {
    char text[32];
    std::snprintf(text, sizeof text, "FPS: %.1f", frames_ / elapsed.count());
    text_ = text;
    frames_ = 0;
    since_ = now;
  }
}
