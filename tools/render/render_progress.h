// A one-line progress bar for long renders, redrawn in place on a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

// The bar's text after done of total ticks in that many seconds: the bar, the share done, the
// ticks, their rate and the time left at that rate.
std::string ProgressLine(std::int32_t done, std::int32_t total, double seconds);

class RenderProgress {
 public:
  // Draws on out only when shown is true; total is the last tick.
  RenderProgress(std::ostream& out, std::int32_t total, bool shown);
  ~RenderProgress() { End(); }
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;

  // The screen after tick done is finished. Redraws at most ten times a second, and always at
  // the start and at the last tick.
  void Reached(std::int32_t done);
  // Ends the bar's line, so that whatever comes next starts a line of its own.
  void End();

 private:
  using Clock = std::chrono::steady_clock;

  std::ostream& out_;
  std::int32_t total_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDrawn_;
};
