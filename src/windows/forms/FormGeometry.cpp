// The form's geometry: its bounds and window state, centring, the maximized size of a borderless
// form, and showing and hiding with their events.
#include "forms/Form.h"

#include <algorithm>

#include "forms/Application.h"

namespace forms {
namespace {

RECT WindowRect(HWND window) {
  RECT r{};
  if (window) {
    GetWindowRect(window, &r);
  }
  return r;
}

}  // namespace

void TForm::Show() {
  if (!handle_) {
    return;
  }
  const bool wasShowing = IsWindowVisible(handle_);
  if (!visible_) {
    visible_ = true;
    Application.Invoke(onShow_);
    if (!visible_ || !handle_) {
      return;  // the handler hid or destroyed it
    }
    if (position_ == poScreenCenter && windowState_ == wsNormal) {
      CenterOnScreen();
    }
  }
  ShowWindow(handle_, windowState_ == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  if (wasShowing) {
    BringWindowToTop(handle_);
  }
}

void TForm::Hide() {
  if (!handle_) {
    return;
  }
  if (visible_) {
    visible_ = false;
    Application.Invoke(onHide_);
  }
  if (handle_) {
    ShowWindow(handle_, SW_HIDE);
  }
}

void TForm::Close() {
  const bool main = Application.MainForm() == this;
  Hide();
  if (main) {
    Application.Terminate();
  }
}

void TForm::SetWindowState(TWindowState state) {
  windowState_ = state;
  if (!handle_) {
    return;
  }
  if (visible_) {
    ShowWindow(handle_, state == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    return;
  }
  if (state == wsNormal && IsZoomed(handle_)) {
    // Back to the normal bounds without showing the window: hide it first, then drop the
    // maximized state by hand (ShowWindow(SW_RESTORE) would show it).
    const RECT normal = normal_;
    if (IsWindowVisible(handle_)) {
      ShowWindow(handle_, SW_HIDE);
    }
    const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    SetWindowLongPtrW(handle_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZE));
    normal_ = normal;
    ApplyNormalBounds();
  }
}

void TForm::ApplyNormalBounds() {
  if (handle_ && !IsZoomed(handle_)) {
    SetWindowPos(handle_, nullptr, normal_.left, normal_.top, normal_.right - normal_.left,
                 normal_.bottom - normal_.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
}

void TForm::CenterOnScreen() {
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int width = normal_.right - normal_.left, height = normal_.bottom - normal_.top;
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  normal_ = RECT{left, top, left + width, top + height};
  ApplyNormalBounds();
}

// Maximized, a borderless form covers the whole primary monitor from (0, 0).
void TForm::LimitMaximized(MINMAXINFO& info) const {
  const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  info.ptMaxPosition = POINT{0, 0};
  info.ptMaxSize = POINT{width, height};
  info.ptMaxTrackSize.x = std::max(info.ptMaxTrackSize.x, width);
  info.ptMaxTrackSize.y = std::max(info.ptMaxTrackSize.y, height);
}

// The window moved or changed size: in the normal state, that is its normal bounds now.
void TForm::BoundsChanged() {
  if (!IsZoomed(handle_) && !IsIconic(handle_)) {
    GetWindowRect(handle_, &normal_);
  }
}

int TForm::Left() const {
  return WindowRect(handle_).left;
}

int TForm::Top() const {
  return WindowRect(handle_).top;
}

int TForm::Width() const {
  const RECT r = WindowRect(handle_);
  return r.right - r.left;
}

int TForm::Height() const {
  const RECT r = WindowRect(handle_);
  return r.bottom - r.top;
}

void TForm::SetLeft(int left) {
  OffsetRect(&normal_, left - normal_.left, 0);
  ApplyNormalBounds();
}

void TForm::SetTop(int top) {
  OffsetRect(&normal_, 0, top - normal_.top);
  ApplyNormalBounds();
}

void TForm::SetWidth(int width) {
  normal_.right = normal_.left + width;
  ApplyNormalBounds();
}

void TForm::SetHeight(int height) {
  normal_.bottom = normal_.top + height;
  ApplyNormalBounds();
}

int TForm::ClientWidth() const {
  RECT r{};
  GetClientRect(handle_, &r);
  return r.right;
}

int TForm::ClientHeight() const {
  RECT r{};
  GetClientRect(handle_, &r);
  return r.bottom;
}

}  // namespace forms
