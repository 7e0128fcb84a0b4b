// The form's window procedure: its own messages, the notifications it routes to its controls,
// and what its window shows (background, cursor, the canvas).
#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Controls.h"

namespace forms {
namespace {

TControl* ControlById(const std::vector<TControl*>& controls, int id) {
  for (TControl* control : controls) {
    if (control->Handle() && GetDlgCtrlID(control->Handle()) == id) {
      return control;
    }
  }
  return nullptr;
}

}  // namespace

void TForm::WindowCreated(HWND window) {
  handle_ = window;
}

void TForm::WindowDestroyed(HWND) {
  handle_ = nullptr;
}

LRESULT TForm::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (RouteToControl(message, wParam, lParam, result)) {
    return result;
  }
  switch (message) {
    // The close box and Alt+F4: Close instead of destroying the window.
    case WM_CLOSE:
      Close();
      return 0;
    // The background is the form's colour; non-zero: erased.
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(handle_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush_.Get());
      return 1;
    }
    // A part of the window must be drawn again. The class's own DC is the paint DC, so OnPaint
    // draws on Canvas() clipped to that part. 0: handled.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(handle_, &paint);
      if (onPaint_) {
        Application.Invoke(onPaint_);
      }
      EndPaint(handle_, &paint);
      return 0;
    }
    // TRUE: the cursor is set (to none over the client area with crNone).
    case WM_SETCURSOR:
      if (cursor_ == crNone && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(nullptr);
        return TRUE;
      }
      break;
    // A borderless form maximizes over the whole primary monitor from (0, 0).
    case WM_GETMINMAXINFO:
      if (borderStyle_ == bsNone) {
        LimitMaximized(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      BoundsChanged();
      break;
    // IsDialogMessage asks which button Enter presses: the focused push button, else the default.
    case DM_GETDEFID:
      return DefaultId();
    // IsDialogMessage moves the focus (Tab, arrows) by this message; it is ours to carry out.
    case WM_NEXTDLGCTL:
      NextControl(wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        SaveFocus();
      }
      break;
    // The form itself got the focus (activation): hand it on to the last or the first control.
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

TControl* TForm::ControlOf(HWND window) const {
  if (!window) {
    return nullptr;
  }
  for (TControl* control : controls_) {
    if (control->Owns(window)) {
      return control;
    }
  }
  return nullptr;
}

bool TForm::RouteToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    // From a control (lParam its window), or from IsDialogMessage (Enter: the button's id;
    // Esc: IDCANCEL), whose lParam may be null when the button sits in a group box.
    case WM_COMMAND: {
      TControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
      if (!control && lParam == 0 && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        control = id == IDCANCEL ? cancelButton_
                  : id == IDOK   ? defaultButton_
                                 : ControlById(controls_, id);
      }
      if (!control) {
        return false;
      }
      const WORD code = HIWORD(wParam);
      Application.Invoke([control, code] { control->Command(code); });
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      TControl* control = ControlOf(header->hwndFrom);
      if (!control) {
        return false;
      }
      result = control->Notify(*header);
      return true;
    }
    // Labels, radio buttons and track bars sit on the form's colour.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      result = ControlColor(reinterpret_cast<HDC>(wParam));
      return true;
    default:
      return false;
  }
}

LRESULT TForm::ControlColor(HDC dc) {
  SetBkColor(dc, ColorToRGB(color_));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  return reinterpret_cast<LRESULT>(brush_.Get());
}

void TForm::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  POINT at;
  if (handle_ && GetCursorPos(&at) && WindowFromPoint(at) == handle_) {
    ::SetCursor(cursor == crNone ? nullptr
                                 : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  }
}

TCanvas& TForm::Canvas() {
  if (!canvas_) {
    throw Exception("The form has no window");
  }
  return *canvas_;
}

void TForm::Repaint() {
  if (handle_) {
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

}  // namespace forms
