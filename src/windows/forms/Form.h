// The base of the program's forms: a top-level window built from a FormDescription.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/Graphics.h"
#include "forms/Types.h"

namespace forms {

class TApplication;
class TButton;
class TControl;
class TGroupBox;
namespace detail {
class FormBuilder;
struct BoundForm;
}  // namespace detail

class TForm {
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

 protected:
  TForm();

 private:
  friend class TApplication;
  friend class TControl;
  friend class TGroupBox;
  friend class TRadioButton;
  friend class TSpinEdit;
  friend class detail::FormBuilder;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  void Build(const detail::BoundForm& bound);
  void DestroyHandle();
  void ApplyNormalBounds();
  void CenterOnScreen();
  void FireEvent(const std::function<void()>& handler);

  // Routing of notifications from the controls, also those inside group boxes.
  TControl* ControlOf(HWND window) const;
  TControl* ControlById(int id) const;
  void Unregister(const TControl* control);
  bool Route(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT ControlColor(HDC dc);
  void ControlFocused(TControl* control);
  void NextControl(WPARAM wParam, LPARAM lParam);
  TButton* ActiveButton() const;
  void UpdateDefaultLook();
  bool Accelerator(wchar_t key);
  bool HasControls() const { return !controls_.empty(); }

  HWND handle_ = nullptr;
  TBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TColor color_ = clBtnFace;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  bool visible_ = false;
  bool destroying_ = false;
  TWindowState windowState_ = wsNormal;
  TCursor cursor_ = crDefault;
  RECT normal_{};  // bounds in the normal state
  std::optional<TCanvas> canvas_;
  std::function<void()> onShow_, onHide_, onPaint_;

  std::vector<TControl*> controls_;  // all controls, group boxes' children included
  TButton* defaultButton_ = nullptr;
  TButton* cancelButton_ = nullptr;
  HWND lastFocus_ = nullptr;
};

}  // namespace forms
