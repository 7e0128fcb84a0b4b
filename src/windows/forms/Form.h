// The base of the program's forms: a top-level window built from a FormDescription. Its parts
// live in a file each: FormBuild.cpp (building from the description), FormMessages.cpp (the window
// procedure and routing to the controls), FormDialogKeys.cpp (default button, WM_NEXTDLGCTL,
// accelerators, focus) and FormGeometry.cpp (bounds, window state, show and hide).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "forms/Graphics.h"
#include "forms/Types.h"
#include "forms/Win32Util.h"
#include "forms/WindowObject.h"

namespace forms {

class TButton;
class TControl;
struct FormDescription;

class TForm : private detail::WindowObject {
 public:
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  HWND Handle() const { return handle_; }

  // Visible := true; fires OnShow when it was not visible, then shows the window in its state.
  void Show();
  // Visible := false; fires OnHide when it was visible, then hides the window.
  void Hide();
  // The main form hides and ends the message loop; any other form only hides.
  void Close();
  // The form's own flag; a ShowWindow(SW_HIDE) made behind its back does not change it.
  bool Visible() const { return visible_; }

  TWindowState WindowState() const { return windowState_; }
  // On a visible form shows the window in that state (maximized covers the primary monitor from
  // (0, 0)); on a hidden form only records it, and wsNormal puts the normal bounds back without
  // showing the window.
  void SetWindowState(TWindowState state);

  // Device pixels; the window's outer bounds in screen coordinates.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  int ClientWidth() const;
  int ClientHeight() const;

  // crNone: no pointer while it is over the form.
  void SetCursor(TCursor cursor);
  TCursor Cursor() const { return cursor_; }

  // Draws on the window's own DC; inside OnPaint it is clipped to the part being painted.
  TCanvas& Canvas();
  // Erases the client area to the form's colour at once.
  void Repaint();

  // The screen's dots per inch that the description was scaled to (LOGPIXELSY).
  int PixelsPerInch() const { return dpi_; }
  // The background, which the controls on it share.
  TColor Color() const { return color_; }

  // For the layer's controls and its message loop; a program has no use for these.

  HBRUSH BrushHandle() const { return brush_.Get(); }  // the background's brush
  HFONT FontHandle() const { return font_.Get(); }     // the controls' font
  // Adds a control to the list the form routes notifications and dialog keys through; returns
  // the id of the control's window (the id after it is kept for a second window).
  int InsertControl(TControl& control);
  void RemoveControl(const TControl& control);
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Enter presses the default button unless another push button has the focus; Esc the cancel
  // button.
  void SetDefaultButton(TButton& button);
  void SetCancelButton(TButton& button);
  // A window of the control got the focus.
  void ControlFocused(TControl& control);
  // Hands WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR* of a child window to its control; true when
  // handled, with the message's result in `result`.
  bool RouteToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Moves the focus to a window as the keyboard does: an edit field entered so selects its text.
  void FocusByKeyboard(HWND window);
  // The dialog keys of a queued message for this form (Alt+accelerators, then Tab, arrows, Enter
  // and Esc through IsDialogMessageW); true when that consumed it.
  bool DialogKey(MSG& msg);

 protected:
  TForm();

 private:
  friend class TApplication;  // builds the form and destroys its window

  // Building (FormBuild.cpp).
  void Build(const FormDescription& description);
  void DestroyHandle();

  // The window procedure (FormMessages.cpp).
  void WindowCreated(HWND window) override;
  void WindowDestroyed(HWND window) override;
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  TControl* ControlOf(HWND window) const;
  LRESULT ControlColor(HDC dc);

  // Dialog keys (FormDialogKeys.cpp).
  LRESULT DefaultId() const;
  void NextControl(WPARAM wParam, LPARAM lParam);
  TControl* ActiveButton() const;
  void UpdateDefaultLook();
  bool Accelerator(wchar_t key);
  void SaveFocus();
  void RestoreFocus();

  // Geometry (FormGeometry.cpp).
  void ApplyNormalBounds();
  void CenterOnScreen();
  void LimitMaximized(MINMAXINFO& info) const;
  void BoundsChanged();

  HWND handle_ = nullptr;
  TBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TColor color_ = clBtnFace;
  GdiObject<HBRUSH> brush_;
  GdiObject<HFONT> font_;
  int dpi_ = 96;
  bool visible_ = false;
  bool destroying_ = false;
  TWindowState windowState_ = wsNormal;
  TCursor cursor_ = crDefault;
  RECT normal_{};  // bounds in the normal state
  std::optional<TCanvas> canvas_;
  std::function<void()> onShow_, onHide_, onPaint_;

  std::vector<TControl*> controls_;  // all controls, group boxes' children included
  TControl* defaultButton_ = nullptr;
  TControl* cancelButton_ = nullptr;
  HWND lastFocus_ = nullptr;
};

}  // namespace forms
