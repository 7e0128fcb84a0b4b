// The form's dialog keys, done as a dialog does them though its window is not a dialog: the
// default and cancel buttons, the focus moves of WM_NEXTDLGCTL, Alt+accelerators, and the focus
// kept across deactivation.
#include "forms/Form.h"

#include <string>

#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Win32Util.h"

namespace forms {
namespace {

bool CanFocus(HWND window) {
  return window && IsWindowVisible(window) && IsWindowEnabled(window);
}

// A push button by the dialog code it answers, as the system's dialog manager tells them.
bool IsPushButton(HWND window) {
  return window && (SendMessageW(window, WM_GETDLGCODE, 0, 0) &
                    (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The character after a single "&" in a caption, or 0.
wchar_t AcceleratorOf(const std::wstring& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] == L'&') {
      if (caption[i + 1] != L'&') {
        return caption[i + 1];
      }
      ++i;  // "&&" is a plain "&"
    }
  }
  return 0;
}

wchar_t Upper(wchar_t c) {
  CharUpperBuffW(&c, 1);
  return c;
}

}  // namespace

bool TForm::DialogKey(MSG& msg) {
  if (!handle_ || controls_.empty()) {
    return false;
  }
  if (msg.message == WM_SYSCHAR && Accelerator(static_cast<wchar_t>(msg.wParam))) {
    return true;
  }
  return IsDialogMessageW(handle_, &msg) != FALSE;
}

void TForm::SetDefaultButton(TButton& button) {
  defaultButton_ = &button;
}

void TForm::SetCancelButton(TButton& button) {
  cancelButton_ = &button;
}

LRESULT TForm::DefaultId() const {
  if (const TControl* button = ActiveButton(); button && button->Handle()) {
    return MAKELRESULT(GetDlgCtrlID(button->Handle()), DC_HASDEFID);
  }
  return 0;
}

TControl* TForm::ActiveButton() const {
  if (TControl* focused = ControlOf(GetFocus()); focused && IsPushButton(focused->Handle())) {
    return focused;
  }
  return defaultButton_;
}

void TForm::ControlFocused(TControl& control) {
  if (control.Handle()) {
    lastFocus_ = control.Handle();
  }
  UpdateDefaultLook();
}

// The push button that Enter would press looks like the default one; the others do not.
void TForm::UpdateDefaultLook() {
  const TControl* active = ActiveButton();
  for (const TControl* control : controls_) {
    HWND window = control->Handle();
    if (!IsPushButton(window)) {
      continue;
    }
    const LONG_PTR type = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    const LONG_PTR wanted = control == active ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (type != wanted) {
      SendMessageW(window, BM_SETSTYLE, static_cast<WPARAM>(wanted), TRUE);
    }
  }
}

// wParam and lParam as WM_NEXTDLGCTL has them: lParam non-zero, wParam is the window to focus;
// otherwise the next (wParam 0) or previous tab stop from the focus.
void TForm::NextControl(WPARAM wParam, LPARAM lParam) {
  HWND target =
      lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(handle_, GetFocus(), wParam != 0);
  FocusByKeyboard(target);
}

void TForm::FocusByKeyboard(HWND window) {
  if (!window) {
    return;
  }
  ::SetFocus(window);
  if (TControl* control = ControlOf(window)) {
    control->EnteredByKeyboard(window);
  }
}

bool TForm::Accelerator(wchar_t key) {
  const wchar_t wanted = Upper(key);
  for (TControl* control : controls_) {
    HWND window = control->Handle();
    if (!CanFocus(window)) {
      continue;
    }
    const wchar_t accelerator = AcceleratorOf(detail::WindowText(window));
    if (accelerator && Upper(accelerator) == wanted) {
      control->Accelerate();
      return true;
    }
  }
  return false;
}

void TForm::SaveFocus() {
  HWND focus = GetFocus();
  if (focus && IsChild(handle_, focus)) {
    lastFocus_ = focus;
  }
}

void TForm::RestoreFocus() {
  if (destroying_) {
    return;
  }
  HWND target = lastFocus_;
  if (!target || !IsChild(handle_, target) || !CanFocus(target)) {
    target = GetNextDlgTabItem(handle_, nullptr, FALSE);
  }
  if (target && target != handle_) {
    ::SetFocus(target);
  }
}

}  // namespace forms
