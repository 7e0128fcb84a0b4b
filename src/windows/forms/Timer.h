// A timer whose ticks arrive as WM_TIMER through the application's message loop.
#pragma once

#include <windows.h>

#include <functional>

#include "forms/Description.h"
#include "forms/Win32Util.h"

namespace forms {

// Runs while it is enabled and its interval is not 0; each (re)start waits a whole interval, and a
// tick still queued from before a stop or a restart is dropped. Ticks that come due while OnTimer
// runs merge into one: the handler is never re-entered.
class TTimer {
 public:
  struct CreateArgs {
    unsigned Interval = 1000;  // milliseconds
    bool Enabled = true;
    TNotifyEvent OnTimer{};
  };
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  void Create(const CreateArgs& args, const CreateContext& where);

  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);  // restarts the timer when it is enabled
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);  // true (re)starts it, false stops it

  // Called on every tick; an exception that leaves it is shown by Application.ShowException.
  std::function<void()> OnTimer;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static HWND MakeWindow(TTimer* self);
  void Restart();
  void Tick();

  // The message-only window that receives WM_TIMER; made first, so that it goes also when the
  // constructor throws after it.
  detail::UniqueWindow window_;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool ticking_ = false;
  UINT_PTR runningId_ = 0;  // the system timer's id while it runs, else 0
  UINT_PTR lastId_ = 0;     // the id of the latest run
};

}  // namespace forms
