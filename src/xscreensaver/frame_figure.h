// The --fps line's figure: how many frames reached the screen over the last whole second or more,
// counted afresh each time the figure is given. Apart from X, so it is tested on a clock of its
// own.
#pragma once

#include <chrono>
#include <string>

class FrameFigure {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameFigure(Clock::time_point start) : since_(start) {}

  // One more frame reached the screen at now; once a second or more has passed since the last
  // figure, the frames since then over that time make the new one.
  void Count(Clock::time_point now);
  // "FPS: ..." until the first second has passed, then "FPS: 59.9" and so on.
  const std::string& Text() const { return text_; }

 private:
  Clock::time_point since_;
  int frames_ = 0;
  std::string text_ = "FPS: ...";
};
