// The controls a form description can hold. Each object is a field of its form; its windows are
// made when the form is created from its description and go away with the object or the form.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "forms/Types.h"

namespace forms {

class TForm;
namespace detail {
class FormBuilder;
struct BoundComponent;
}  // namespace detail

class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  HWND Handle() const { return handle_; }
  bool Focused() const;
  void SetFocus();
  // Device pixels, in the parent's client coordinates.
  TBounds BoundsRect() const;
  std::wstring Caption() const;

 protected:
  TControl() = default;

 private:
  friend class TForm;
  friend class detail::FormBuilder;

  // Notifications that the parent window routes to the control that sent them.
  virtual void Command(WORD /*code*/) {}
  virtual LRESULT Notify(const NMHDR& /*header*/) { return 0; }
  // Messages to the control's own windows; true when handled (result in `result`).
  virtual bool ControlMessage(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/,
                              LPARAM /*lParam*/, LRESULT& /*result*/) {
    return false;
  }
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  void Attach(HWND window);  // subclasses a window of this control
  bool Owns(HWND window) const { return window && (window == handle_ || window == extra_); }

 protected:
  void WindowGone(HWND window);

  HWND handle_ = nullptr;
  HWND extra_ = nullptr;  // a second window (the spin field's buttons)
  TForm* form_ = nullptr;
  int id_ = 0;
};

class TButton : public TControl {
 public:
  TButton() = default;
  std::function<void()> OnClick;
  // Runs OnClick; called by the layer when the button is pressed (Enter for the default button,
  // Esc for the cancel button).
  void Click();

 private:
  void Command(WORD code) override;
};

// A real container: its controls are child windows of it (WS_EX_CONTROLPARENT), and it paints the
// etched frame with its caption.
class TGroupBox : public TControl {
 public:
  TGroupBox() = default;

 private:
  friend class detail::FormBuilder;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  HFONT font_ = nullptr;  // the form's, set by WM_SETFONT
};

class TLabel : public TControl {
 public:
  TLabel() = default;
};

// The radio buttons with the same parent form one group: checking one unchecks the others. The
// checked one is the group's tab stop, so Tab lands on it and the arrow keys move the check.
class TRadioButton : public TControl {
 public:
  TRadioButton() = default;
  bool Checked() const;
  void SetChecked(bool checked);

 private:
  void Command(WORD code) override;
};

// Horizontal track bar; ticks, thumb length and selection range come from the description.
class TTrackBar : public TControl {
 public:
  TTrackBar() = default;
  int Min() const;
  int Max() const;
  int Position() const;
  void SetPosition(int position);  // the bar keeps it within Min..Max
};

// An edit field with up and down buttons for an integer.
//  - Value() reads the text as an integer (ParseInteger); text that is not one reads as
//    MinValue(). Reading never clamps.
//  - SetValue clamps into MinValue()..MaxValue() and shows the result.
//  - Leaving the field shows the clamped value when the text reads as a number out of range.
//  - Typed characters other than digits, '+', '-' and the decimal separator are refused.
//  - The buttons and the Up and Down keys change the value by 1 (from Value(), then clamped).
class TSpinEdit : public TControl {
 public:
  TSpinEdit() = default;
  int Value() const;
  void SetValue(int value);
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  std::wstring Text() const;
  void SetText(std::wstring_view text);

 private:
  friend class detail::FormBuilder;
  LRESULT Notify(const NMHDR& header) override;
  bool ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT& result) override;
  void Step(int delta);
  int Clamp(long long value) const;
  int minValue_ = 0;
  int maxValue_ = 100;
};

}  // namespace forms
