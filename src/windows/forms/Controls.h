// The controls a form description can hold. Each object is a field of its form; each class has
// its own creation arguments and makes its own windows from them (see Description.h), which go
// away with the object or the form.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Description.h"
#include "forms/Types.h"
#include "forms/WindowObject.h"

namespace forms {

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

  // For the form that routes messages to its controls; a program has no use for these.

  // Whether the window is one of the control's.
  bool Owns(HWND window) const { return window && (window == handle_ || window == extra_); }
  // Notifications from the control's windows, routed by the parent window.
  virtual void Command(WORD /*code*/) {}
  virtual LRESULT Notify(const NMHDR& /*header*/) { return 0; }
  // Alt and the control's accelerator letter: by default the focus goes to the control after it
  // in tab order (as a label's does).
  virtual void Accelerate();
  // The keyboard moved the focus into the control's window.
  virtual void EnteredByKeyboard(HWND /*window*/) {}
  // The form goes away before the control.
  void FormGone() { form_ = nullptr; }

 protected:
  TControl() = default;

  // A child window of the control, made by MakeWindow.
  struct ChildWindow {
    DWORD ExStyle = 0;
    const wchar_t* Class = nullptr;
    std::wstring_view Text{};
    DWORD Style = 0;  // WS_CHILD and WS_VISIBLE are added
    RECT Rect{};      // device pixels in the parent
    int Id = 0;
    void* CreateParam = nullptr;  // for a window class of the control's own; else subclassed
  };

  // Joins the form of `where`: the control's first window gets the returned id.
  int Enrol(const CreateContext& where);
  // Makes a window in where.Parent with the form's font; throws forms::Exception when it fails.
  HWND MakeWindow(const CreateContext& where, const ChildWindow& window);
  // Bounds given at 96 dpi, in device pixels on the form being built.
  static RECT Scaled(const CreateContext& where, const TBounds& bounds);
  // The control's window or its second one is gone (WM_NCDESTROY).
  void WindowGone(HWND window);

  HWND handle_ = nullptr;
  HWND extra_ = nullptr;  // a second window (the spin field's buttons)
  TForm* form_ = nullptr;

 private:
  // Messages to the control's own windows; true when handled (result in `result`).
  virtual bool ControlMessage(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/,
                              LPARAM /*lParam*/, LRESULT& /*result*/) {
    return false;
  }
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
};

class TButton : public TControl {
 public:
  struct CreateArgs {
    TBounds Bounds{};             // at 96 dpi, in the parent's client coordinates
    std::wstring_view Caption{};  // "&" marks the accelerator
    int TabOrder = -1;            // order among siblings (-1: after the numbered ones)
    bool TabStop = true;
    bool Default = false;  // Enter presses it
    bool Cancel = false;   // Esc presses it
    TNotifyEvent OnClick{};
  };
  TButton() = default;
  void Create(const CreateArgs& args, const CreateContext& where);

  std::function<void()> OnClick;
  // Runs OnClick; called by the layer when the button is pressed (Enter for the default button,
  // Esc for the cancel button).
  void Click();

 private:
  void Command(WORD code) override;
  void Accelerate() override;
};

// A real container: its controls are child windows of it (WS_EX_CONTROLPARENT), and it paints the
// etched frame with its caption.
class TGroupBox : public TControl, private detail::WindowObject {
 public:
  struct CreateArgs {
    TBounds Bounds{};
    std::wstring_view Caption{};
    int TabOrder = -1;
    std::vector<ComponentDescription> Children{};
  };
  TGroupBox() = default;
  void Create(const CreateArgs& args, const CreateContext& where);

 private:
  void WindowCreated(HWND window) override;
  void WindowDestroyed(HWND window) override;
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc);
  void Accelerate() override;
  HFONT font_ = nullptr;  // the form's, set by WM_SETFONT
};

class TLabel : public TControl {
 public:
  struct CreateArgs {
    TBounds Bounds{};
    std::wstring_view Caption{};
    int TabOrder = -1;
    TAlignment Alignment = taLeftJustify;
  };
  TLabel() = default;
  void Create(const CreateArgs& args, const CreateContext& where);
};

// The radio buttons with the same parent form one group: checking one unchecks the others. The
// checked one is the group's tab stop, so Tab lands on it and the arrow keys move the check.
// Checked() keeps the state it read until something may change it (a click, BM_SETCHECK from
// anyone, SetChecked), so that reading it often costs no message.
class TRadioButton : public TControl {
 public:
  struct CreateArgs {
    TBounds Bounds{};
    std::wstring_view Caption{};
    int TabOrder = -1;
    bool TabStop = true;  // as the layout states it: the checked button is the tab stop anyway
    bool Checked = false;
  };
  TRadioButton() = default;
  void Create(const CreateArgs& args, const CreateContext& where);

  bool Checked() const;
  void SetChecked(bool checked);

 private:
  void Command(WORD code) override;
  void Accelerate() override;
  bool ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT& result) override;
  mutable std::optional<bool> checked_;  // as last read from the button
};

// Horizontal track bar; ticks, thumb length and selection range come from the description.
class TTrackBar : public TControl {
 public:
  struct CreateArgs {
    TBounds Bounds{};
    int TabOrder = -1;
    bool TabStop = true;
    int Min = 0, Max = 10, Position = 0, Frequency = 1;
    int ThumbLength = 20;  // at 96 dpi
    TTickMarks TickMarks = tmBottomRight;
    bool SelRange = true;
  };
  TTrackBar() = default;
  void Create(const CreateArgs& args, const CreateContext& where);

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
//  - Value() keeps what it read until the text changes (EN_CHANGE, SetText), so that reading
//    it often costs no message.
class TSpinEdit : public TControl {
 public:
  struct CreateArgs {
    TBounds Bounds{};  // the edit and, at its right end, the buttons
    int TabOrder = -1;
    bool TabStop = true;
    int MinValue = 0, MaxValue = 100, Value = 0;
    int MaxLength = 0;  // characters; 0: no limit of its own
  };
  TSpinEdit() = default;
  void Create(const CreateArgs& args, const CreateContext& where);

  int Value() const;
  void SetValue(int value);
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  std::wstring Text() const;
  void SetText(std::wstring_view text);

 private:
  void Command(WORD code) override;
  LRESULT Notify(const NMHDR& header) override;
  void EnteredByKeyboard(HWND window) override;
  bool ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT& result) override;
  void Step(int delta);
  int Clamp(long long value) const;
  int minValue_ = 0;
  int maxValue_ = 100;
  mutable std::optional<int> value_;  // the text as last read
};

}  // namespace forms
