#include "forms/Timer.h"

#include "forms/Application.h"
#include "forms/Win32Util.h"

namespace forms {
namespace {

constexpr wchar_t kTimerClass[] = L"FormsTimerWindow";

}  // namespace

HWND TTimer::MakeWindow(TTimer* self) {
  detail::RegisterWindowClass(kTimerClass, &TTimer::WindowProc, 0, nullptr);
  HWND window = CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                detail::Instance(), self);
  if (!window) {
    throw Exception("Cannot create a timer window");
  }
  return window;
}

TTimer::TTimer() : window_(MakeWindow(this)) {
  Restart();
}

TTimer::~TTimer() {
  if (runningId_ != 0) {
    KillTimer(window_.Get(), runningId_);
  }
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

void TTimer::Create(const CreateArgs& args, const CreateContext& where) {
  OnTimer = args.OnTimer.BindTo(where.Form);
  SetEnabled(false);
  SetInterval(args.Interval);
  SetEnabled(args.Enabled);
}

void TTimer::SetInterval(unsigned milliseconds) {
  interval_ = milliseconds;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

// Each run has an id of its own, so that a tick still queued from an earlier run is told apart
// and dropped: a stopped timer runs no handler, and a restarted one waits a whole interval.
void TTimer::Restart() {
  if (runningId_ != 0) {
    KillTimer(window_.Get(), runningId_);
    runningId_ = 0;
  }
  if (enabled_ && interval_ != 0) {
    lastId_ = lastId_ == ~UINT_PTR{0} ? 1 : lastId_ + 1;
    if (!SetTimer(window_.Get(), lastId_, interval_, nullptr)) {
      throw Exception("Not enough timers available");
    }
    runningId_ = lastId_;
  }
}

void TTimer::Tick() {
  // A tick dispatched by a modal loop inside the handler (an error box, say) merges into the
  // running one.
  if (ticking_ || !enabled_) {
    return;
  }
  ticking_ = true;
  Application.Invoke(OnTimer);
  ticking_ = false;
}

// WM_TIMER: one tick of the current run (the system never queues more than one per timer); 0.
LRESULT CALLBACK TTimer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_TIMER) {
    if (wParam != 0 && wParam == self->runningId_) {
      self->Tick();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace forms
