/*
 * Draws a throttled progress bar on one terminal line. Reached drops calls that come too soon
 * after the last drawing, and otherwise has ProgressLine build the text from the ticks done and
 * the seconds since construction. The cursor stays on that line until End moves it on.
 */
#include "render_progress.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 20;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

// 1:05 or 2:03:04.
std::string Duration(double seconds) {
  // Rounded up before the split, so 0.2 s reads 0:01 and 3599.5 s carries over to 1:00:00.
  const long long whole = static_cast<long long>(std::ceil(seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string ProgressLine(std::int32_t done, std::int32_t total, double seconds) {
  const double share = total > 0 ? static_cast<double>(done) / total : 1.0;
  // Cut, not rounded: 39 of 40 ticks give 19 marks. done must stay within 0 to total, or a count
  // below turns negative and becomes a huge size_t.
  const int filled = static_cast<int>(share * kBarWidth);
  std::string line = "[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '-');
  line += "] ";
  char text[96];
  std::snprintf(text, sizeof text, "%3d %%  %d/%d ticks", static_cast<int>(share * 100),
                static_cast<int>(done), static_cast<int>(total));
  line += text;
  // No rate before any time has passed: "inf ticks/s" says nothing.
  const double rate = seconds > 0 ? done / seconds : 0;
  if (done > 0 && std::isfinite(rate) && rate > 0) {
    std::snprintf(text, sizeof text, "  %.*f ticks/s  ",
                  rate >= 100  ? 0
                  : rate >= 10 ? 1
                               : 2,
                  rate);
    // 50 of 200 ticks in 10 s: 5.00 ticks/s, 150 to go, 0:30 left.
    line += text + Duration((total - done) / rate) + " left";
  }
  return line;
}

RenderProgress::RenderProgress(std::ostream& out, std::int32_t total, bool shown)
    : out_(out), total_(total), shown_(shown) {}

void RenderProgress::Reached(std::int32_t done) {
  if (!shown_) {
    return;
  }
  const Clock::time_point now = Clock::now();
  if (drawn_ && done != total_ && now - lastDrawn_ < kRedrawEvery) {
    return;
  }
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Back to the line's start, the bar, then the rest of an older and longer bar cleared.
  out_ << "\rvintrella-render: " << ProgressLine(done, total_, seconds) << "\x1b[K" << std::flush;
  drawn_ = true;
  lastDrawn_ = now;
}

void RenderProgress::End() {
  // Clearing drawn_ keeps the destructor from adding a second newline after an explicit End.
  if (drawn_) {
    out_ << '\n' << std::flush;
    drawn_ = false;
  }
}
