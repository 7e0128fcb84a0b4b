// A timer whose ticks arrive as WM_TIMER through the application's message loop.
#pragma once

#include <windows.h>

#include <functional>

namespace forms {

// Runs while it is enabled and its interval is not 0; each (re)start waits a whole interval. Ticks
// that come due while OnTimer runs merge into one: the handler is never re-entered.
class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);  // restarts the timer when it is enabled
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);  // true (re)starts it, false stops it

  // Called on every tick; an exception that leaves it is shown by Application.ShowException.
  std::function<void()> OnTimer;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Restart();
  void Tick();

  HWND window_ = nullptr;  // message-only window that receives WM_TIMER
  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool ticking_ = false;
};

}  // namespace forms
