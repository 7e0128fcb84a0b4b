/*
 * Turns the component descriptions of a form into Win32 child windows and gives each kind of
 * control its behaviour. Each Create first enrols the control with its form, which yields the
 * window id, then makes the window. Windows of system classes are subclassed, so their messages
 * pass through SubclassProc to ControlMessage before the default handling, while the group box has
 * a window class of its own and gets its messages in Message. Notifications take another path: the
 * parent window receives them and the form routes them to Command or Notify. Radio buttons and
 * spin fields cache the state last read from their window, so whatever changes that state must
 * also reset the cache.
 */
#include "forms/Controls.h"

#include <commctrl.h>

#include <algorithm>

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Win32Util.h"
#include "int_text.h"

namespace forms {
namespace {

constexpr wchar_t kGroupBoxClass[] = L"FormsGroupBox";

// Every control but a radio button starts a group of its own; see TRadioButton::Create.
constexpr DWORD kOwnGroup = WS_GROUP;

DWORD TabStop(bool on) {
  return on ? WS_TABSTOP : 0;
}

}  // namespace

// Leaves the form first, so that it no longer refers to a control that is being taken apart. By
// now the derived part of the object is gone, and the messages DestroyWindow sends must not reach
// its virtual methods. That is why the subclass and the user data are removed before each window
// is destroyed. Windows that went away earlier are null here, cleared by WindowGone, and are
// skipped.
TControl::~TControl() {
  if (form_) {
    form_->RemoveControl(*this);
  }
  for (HWND window : {extra_, handle_}) {
    if (window) {
      RemoveWindowSubclass(window, &TControl::SubclassProc, 0);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
    }
  }
}

bool TControl::Focused() const {
  return handle_ && GetFocus() == handle_;
}

void TControl::SetFocus() {
  if (handle_) {
    ::SetFocus(handle_);
  }
}

// Works in screen coordinates first, so that the two windows of a spin field can be joined into
// one rectangle, then maps the result to the parent. Without a window the bounds are empty.
TBounds TControl::BoundsRect() const {
  if (!handle_) {
    return {};
  }
  RECT r;
  GetWindowRect(handle_, &r);
  if (extra_) {
    RECT other;
    GetWindowRect(extra_, &other);
    UnionRect(&r, &r, &other);
  }
  // The count of 2 treats the RECT as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
  return TBounds{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::wstring TControl::Caption() const {
  return detail::WindowText(handle_);
}

// Must run before MakeWindow, which needs the id returned here.
int TControl::Enrol(const CreateContext& where) {
  form_ = &where.Form;
  return where.Form.InsertControl(*this);
}

// A CreateParam marks a window class that handles its own messages; without one the window is
// subclassed with this control as reference data. The text is copied because a string_view need
// not end in a null character, which CreateWindowExW requires.
HWND TControl::MakeWindow(const CreateContext& where, const ChildWindow& w) {
  const std::wstring text(w.Text);
  HWND window = CreateWindowExW(
      w.ExStyle, w.Class, text.c_str(), WS_CHILD | WS_VISIBLE | w.Style, w.Rect.left, w.Rect.top,
      w.Rect.right - w.Rect.left, w.Rect.bottom - w.Rect.top, where.Parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(w.Id)), detail::Instance(), w.CreateParam);
  if (!window) {
    throw Exception("Cannot create a window of class " + detail::Narrow(w.Class));
  }
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(where.Form.FontHandle()), FALSE);
  if (!w.CreateParam) {
    detail::Verify(SetWindowSubclass(window, &TControl::SubclassProc, 0,
                                     reinterpret_cast<DWORD_PTR>(this)) != FALSE);
  }
  return window;
}

RECT TControl::Scaled(const CreateContext& where, const TBounds& bounds) {
  return detail::ScaleBounds(bounds, where.Form.PixelsPerInch());
}

// Searches forward in tab order from this control's own window, so a label hands the focus to the
// field that follows it.
void TControl::Accelerate() {
  if (form_ && form_->Handle()) {
    form_->FocusByKeyboard(GetNextDlgTabItem(form_->Handle(), handle_, FALSE));
  }
}

// Clears just the handle that matches, since a spin field's edit and buttons are destroyed one
// after the other.
void TControl::WindowGone(HWND window) {
  if (window == handle_) {
    handle_ = nullptr;
  }
  if (window == extra_) {
    extra_ = nullptr;
  }
}

// The control sees a message first and may claim it; otherwise it goes on to the window's own
// procedure. Exceptions are caught here because they must not travel through the Windows code that
// called this procedure.
LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self) {
  auto* control = reinterpret_cast<TControl*>(self);
  if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message a window gets, so the subclass is taken off here and the
    // handle forgotten. The message is still passed on for the window's own cleanup.
    RemoveWindowSubclass(window, &TControl::SubclassProc, id);
    control->WindowGone(window);
    return DefSubclassProc(window, message, wParam, lParam);
  }
  try {
    LRESULT result = 0;
    if (control->ControlMessage(window, message, wParam, lParam, result)) {
      return result;
    }
    result = DefSubclassProc(window, message, wParam, lParam);
    // The form hears of the new focus after the window has done its own focus handling.
    if (message == WM_SETFOCUS && control->form_) {
      control->form_->ControlFocused(*control);
    }
    return result;
  } catch (const std::exception& e) {
    Application.ShowException(e);
    return 0;
  }
}

void TButton::Create(const CreateArgs& args, const CreateContext& where) {
  const int id = Enrol(where);
  const DWORD style =
      kOwnGroup | (args.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | TabStop(args.TabStop);
  handle_ = MakeWindow(where, {.Class = WC_BUTTONW,
                               .Text = args.Caption,
                               .Style = style,
                               .Rect = Scaled(where, args.Bounds),
                               .Id = id});
  OnClick = args.OnClick.BindTo(where.Form);
  if (args.Default) {
    where.Form.SetDefaultButton(*this);
  }
  if (args.Cancel) {
    where.Form.SetCancelButton(*this);
  }
}

void TButton::Click() {
  if (OnClick) {
    const std::function<void()> running = OnClick;  // the handler may replace itself
    running();
  }
}

void TButton::Command(WORD code) {
  if (code == BN_CLICKED) {
    Click();
  }
}

// Acts like a press with the mouse: the button takes the focus, then its handler runs. Invoke
// sends an exception from the handler to the error box.
void TButton::Accelerate() {
  ::SetFocus(handle_);
  Application.Invoke([this] { Click(); });
}

void TGroupBox::Create(const CreateArgs& args, const CreateContext& where) {
  detail::RegisterWindowClass(kGroupBoxClass, &detail::WindowObject::Procedure, CS_DBLCLKS,
                              LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  const int id = Enrol(where);
  // WS_EX_CONTROLPARENT lets the Tab key reach the controls inside the box, and WS_CLIPCHILDREN
  // keeps the box from painting over them.
  handle_ = MakeWindow(where, {.ExStyle = WS_EX_CONTROLPARENT,
                               .Class = kGroupBoxClass,
                               .Text = args.Caption,
                               .Style = kOwnGroup | WS_CLIPCHILDREN,
                               .Rect = Scaled(where, args.Bounds),
                               .Id = id,
                               .CreateParam = CreateWindowParam()});
  // The children need handle_ as their parent window, so they come after the box's own window.
  detail::CreateComponents(where.Form, args.Children, handle_);
}

// Its first tab stop takes the focus (for radio buttons: the checked one).
void TGroupBox::Accelerate() {
  // Looks at direct children in window order and takes the first that is visible, enabled and a
  // tab stop. If there is none, the focus stays where it is.
  for (HWND child = GetWindow(handle_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child) && IsWindowEnabled(child) &&
        (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP)) {
      form_->FocusByKeyboard(child);
      return;
    }
  }
}

// Messages already arrive while CreateWindowExW is running, before Create can store its result,
// and Message works with handle_.
void TGroupBox::WindowCreated(HWND window) {
  handle_ = window;
}

// The box is not subclassed, so its handle is cleared from here and not by SubclassProc.
void TGroupBox::WindowDestroyed(HWND window) {
  WindowGone(window);
}

// The group box paints its frame and caption and passes its children's notifications on to the
// form, which routes them to the controls' objects.
LRESULT TGroupBox::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (form_ && form_->RouteToControl(message, wParam, lParam, result)) {
    return result;
  }
  switch (message) {
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam asks for a redraw; MakeWindow sends FALSE when it sets the font.
      if (LOWORD(lParam)) {
        InvalidateRect(handle_, nullptr, TRUE);
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT:
      result = DefWindowProcW(handle_, message, wParam, lParam);
      // DefWindowProcW stores the new text, but the caption is drawn by Paint and so needs a
      // repaint.
      InvalidateRect(handle_, nullptr, TRUE);
      return result;
    // Non-zero: erased, to the form's colour.
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(handle_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client,
               form_ ? form_->BrushHandle() : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(handle_, &paint);
      Paint(dc);
      EndPaint(handle_, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(handle_, message, wParam, lParam);
  }
}

// Draws the frame first and the caption over it. The top edge is lowered to about the middle of
// the text line: with a text height of 16 it moves down by 7. The opaque text background, in the
// form's colour, then breaks the edge behind the caption.
void TGroupBox::Paint(HDC dc) {
  RECT client;
  GetClientRect(handle_, &client);
  HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT);
  detail::SelectScope select(dc, font);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  RECT frame = client;
  frame.top += metrics.tmHeight / 2 - 1;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::wstring caption = Caption();
  if (caption.empty()) {
    return;
  }
  const int inset = detail::Scale(8, form_ ? form_->PixelsPerInch() : 96);
  RECT text{inset, 0, client.right - inset, metrics.tmHeight};
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, ColorToRGB(form_ ? form_->Color() : clBtnFace));
  SetTextColor(dc, GetSysColor(IsWindowEnabled(handle_) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // Without DT_NOPREFIX, "&" is not shown but underlines the letter after it.
  DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

void TLabel::Create(const CreateArgs& args, const CreateContext& where) {
  const int id = Enrol(where);
  // Any alignment other than taRightJustify gives left-aligned text on lines that do not wrap.
  const DWORD align = args.Alignment == taRightJustify ? SS_RIGHT : SS_LEFTNOWORDWRAP;
  handle_ = MakeWindow(where, {.Class = WC_STATICW,
                               .Text = args.Caption,
                               .Style = kOwnGroup | align,
                               .Rect = Scaled(where, args.Bounds),
                               .Id = id});
}

// A radio button right after another one among its siblings joins that one's group; the checked
// one is the group's tab stop.
void TRadioButton::Create(const CreateArgs& args, const CreateContext& where) {
  // For a label followed by radio buttons A and B, A gets WS_GROUP and B does not. The next
  // control that is not a radio button ends the group with its own WS_GROUP.
  const bool joins = dynamic_cast<const TRadioButton*>(where.Previous) != nullptr;
  const int id = Enrol(where);
  handle_ = MakeWindow(
      where, {.Class = WC_BUTTONW,
              .Text = args.Caption,
              .Style = (joins ? 0 : WS_GROUP) | BS_AUTORADIOBUTTON | TabStop(args.Checked),
              .Rect = Scaled(where, args.Bounds),
              .Id = id});
  // SetChecked also unchecks the radio buttons made earlier under the same parent, so if two are
  // described as checked, the later one wins.
  if (args.Checked) {
    SetChecked(true);
  }
}

bool TRadioButton::Checked() const {
  if (!handle_) {
    return false;
  }
  if (!checked_) {
    checked_ = SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  return *checked_;
}

// Checking a button unchecks the other radio buttons with the same parent window, even those that
// a control in between puts in another WS_GROUP group. Unchecking touches this button alone. The
// tab stop follows the check in both cases.
void TRadioButton::SetChecked(bool checked) {
  if (!handle_) {
    return;
  }
  const auto apply = [](TRadioButton& button, bool on) {
    HWND window = button.handle_;
    SendMessageW(window, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    // ControlMessage resets the cache before the button has processed BM_SETCHECK; this second
    // reset drops a value read in between.
    button.checked_.reset();
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE,
                      on ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
  };
  apply(*this, checked);
  if (checked && form_) {
    HWND parent = GetParent(handle_);
    for (TControl* control : form_->Controls()) {
      auto* other = dynamic_cast<TRadioButton*>(control);
      // A radio button that is enrolled but has no window yet, or has lost it, is passed over.
      if (other && other != this && other->handle_ && GetParent(other->handle_) == parent) {
        apply(*other, false);
      }
    }
  }
}

void TRadioButton::Command(WORD code) {
  if (code == BN_CLICKED) {
    checked_.reset();
    // The button has already checked itself by now; this call brings the siblings and the tab
    // stops into line.
    SetChecked(true);
  }
}

// BM_SETCHECK, whoever sends it (SetChecked, the button's own click, a sibling's): the state read
// before no longer holds.
bool TRadioButton::ControlMessage(HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
  if (window == handle_ && message == BM_SETCHECK) {
    checked_.reset();
  }
  // The message is only observed: the button still has to process it.
  return false;
}

void TRadioButton::Accelerate() {
  ::SetFocus(handle_);
  SetChecked(true);
}

void TTrackBar::Create(const CreateArgs& args, const CreateContext& where) {
  const int id = Enrol(where);
  const DWORD ticks = args.TickMarks == tmTopLeft ? TBS_TOP
                      : args.TickMarks == tmBoth  ? TBS_BOTH
                                                  : TBS_BOTTOM;
  // TBS_AUTOTICKS is needed for the tick frequency below to work, and TBS_FIXEDLENGTH for the
  // thumb length.
  const DWORD style = kOwnGroup | TBS_HORZ | TBS_AUTOTICKS | TBS_FIXEDLENGTH | ticks |
                      (args.SelRange ? TBS_ENABLESELRANGE : 0) | TabStop(args.TabStop);
  handle_ = MakeWindow(
      where,
      {.Class = TRACKBAR_CLASSW, .Style = style, .Rect = Scaled(where, args.Bounds), .Id = id});
  // The range comes before the position, because the bar limits a position to the range it has at
  // that moment. These two calls do not redraw; TBM_SETPOS at the end does.
  SendMessageW(handle_, TBM_SETRANGEMIN, FALSE, args.Min);
  SendMessageW(handle_, TBM_SETRANGEMAX, FALSE, args.Max);
  SendMessageW(handle_, TBM_SETTICFREQ, static_cast<WPARAM>(args.Frequency), 0);
  SendMessageW(handle_, TBM_SETLINESIZE, 0, 1);
  SendMessageW(handle_, TBM_SETPAGESIZE, 0, 2);
  SendMessageW(handle_, TBM_SETTHUMBLENGTH,
               static_cast<WPARAM>(detail::Scale(args.ThumbLength, where.Form.PixelsPerInch())), 0);
  SendMessageW(handle_, TBM_SETPOS, TRUE, args.Position);
}

int TTrackBar::Min() const {
  return static_cast<int>(SendMessageW(handle_, TBM_GETRANGEMIN, 0, 0));
}

int TTrackBar::Max() const {
  return static_cast<int>(SendMessageW(handle_, TBM_GETRANGEMAX, 0, 0));
}

int TTrackBar::Position() const {
  return static_cast<int>(SendMessageW(handle_, TBM_GETPOS, 0, 0));
}

void TTrackBar::SetPosition(int position) {
  SendMessageW(handle_, TBM_SETPOS, TRUE, position);
}

void TSpinEdit::Create(const CreateArgs& args, const CreateContext& where) {
  const int id = Enrol(where);
  // The buttons take the right end of the bounds, the edit the rest.
  const RECT bounds = Scaled(where, args.Bounds);
  // With bounds from 10 to 110 and a scroll bar width of 17, the edit spans 10 to 93 and the
  // buttons 93 to 110. If the field is narrower than the buttons, the edit gets no width.
  const LONG split = std::max(bounds.left, bounds.right - GetSystemMetrics(SM_CXVSCROLL));
  handle_ =
      MakeWindow(where, {.ExStyle = WS_EX_CLIENTEDGE,
                         .Class = WC_EDITW,
                         .Style = kOwnGroup | ES_LEFT | ES_AUTOHSCROLL | TabStop(args.TabStop),
                         .Rect = {bounds.left, bounds.top, split, bounds.bottom},
                         .Id = id});
  // The limits must be in place before SetValue at the end, which clamps to them.
  minValue_ = args.MinValue;
  maxValue_ = args.MaxValue;
  // A negative length counts as 0. The limit holds for what the user enters, not for text set by
  // SetText.
  SendMessageW(handle_, EM_LIMITTEXT, static_cast<WPARAM>(std::max(args.MaxLength, 0)), 0);
  // UDS_SETBUDDYINT is left out, so the buttons do not write a number into the edit themselves;
  // Step does that.
  extra_ = MakeWindow(where, {.Class = UPDOWN_CLASSW,
                              .Style = UDS_NOTHOUSANDS,
                              .Rect = {split, bounds.top, bounds.right, bounds.bottom},
                              .Id = id + 1});
  SendMessageW(extra_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(handle_), 0);
  // Taking a buddy resizes the buttons to a default width: put them back in their place.
  SetWindowPos(extra_, nullptr, split, bounds.top, bounds.right - split, bounds.bottom - bounds.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The buttons' own position never moves: each press arrives as UDN_DELTAPOS and is refused.
  SendMessageW(extra_, UDM_SETRANGE32, 0, 2);
  // Position 1 in the range 0 to 2 leaves room for a step in both directions.
  SendMessageW(extra_, UDM_SETPOS32, 0, 1);
  // A single entry, valid from 0 seconds on, keeps the step at 1 however long a button is held.
  UDACCEL step{0, 1};
  SendMessageW(extra_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
  SetValue(args.Value);
}

// Takes a long long so that a sum beyond the int range can be brought back before it is narrowed.
// The minimum is applied last and so wins if the limits are crossed: with minimum 5 and maximum 3
// the result is 5.
int TSpinEdit::Clamp(long long value) const {
  if (value > maxValue_) {
    value = maxValue_;
  }
  if (value < minValue_) {
    value = minValue_;
  }
  return static_cast<int>(value);
}

// An empty value_ means that the text must be read again. The result may lie outside the limits,
// since typed text is not clamped here.
int TSpinEdit::Value() const {
  if (!handle_) {
    return minValue_;
  }
  if (!value_) {
    value_ = ParseInteger(Text()).value_or(minValue_);
  }
  return *value_;
}

void TSpinEdit::SetValue(int value) {
  SetText(IntegerText(Clamp(value)));
}

std::wstring TSpinEdit::Text() const {
  return detail::WindowText(handle_);
}

void TSpinEdit::SetText(std::wstring_view text) {
  if (handle_) {
    SetWindowTextW(handle_, std::wstring(text).c_str());
  }
  // Comes after the text is set, so that a value read during the change is not kept.
  value_.reset();
}

// EN_CHANGE: the text changed (typing, the buttons, a paste, an undo).
void TSpinEdit::Command(WORD code) {
  if (code == EN_CHANGE) {
    value_.reset();
  }
}

// Text out of range is stepped first and clamped afterwards: with a maximum of 100, both Up and
// Down from 500 give 100. The sum is made in long long, so a step at the largest int does not
// overflow.
void TSpinEdit::Step(int delta) {
  SetValue(Clamp(static_cast<long long>(Value()) + delta));
}

// UDN_DELTAPOS: a press of the buttons; non-zero refuses the buttons' own change of position.
LRESULT TSpinEdit::Notify(const NMHDR& header) {
  if (header.code != UDN_DELTAPOS) {
    return 0;
  }
  // NMHDR is the first member of NMUPDOWN, and the code checked above tells that the larger
  // structure is there.
  const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
  if (handle_ && GetFocus() != handle_) {
    ::SetFocus(handle_);
  }
  // Only the direction counts; the size of the change the buttons propose is ignored.
  if (change.iDelta != 0) {
    Step(change.iDelta > 0 ? 1 : -1);
  }
  return TRUE;
}

// Entering the field by keyboard selects its text, as in dialogs.
void TSpinEdit::EnteredByKeyboard(HWND window) {
  if (window == handle_) {
    SendMessageW(window, EM_SETSEL, 0, -1);
  }
}

// Handles the edit's messages only; those of the buttons go straight to their own procedure.
bool TSpinEdit::ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (window != handle_) {
    return false;
  }
  switch (message) {
    // A typed character: control characters pass (Backspace, clipboard keys) except Enter,
    // which belongs to the dialog; of the printable ones only digits, signs and the decimal
    // separator.
    case WM_CHAR: {
      const auto c = static_cast<wchar_t>(wParam);
      wchar_t separator[4] = L".";
      // Only the first character of the separator is compared below; "." is there beforehand in
      // case the call fails.
      GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4);
      // Ctrl+V arrives as a control character and passes, and the pasted text is not filtered
      // here, so the field can still hold text that is not a number.
      const bool allowed = (c < L' ' && c != L'\r') || (c >= L'0' && c <= L'9') || c == L'+' ||
                           c == L'-' || c == separator[0];
      if (allowed) {
        return false;
      }
      MessageBeep(MB_OK);
      result = 0;
      return true;
    }
    case WM_KEYDOWN:
      // Claiming these keys keeps the edit from also moving its caret.
      if (wParam == VK_UP || wParam == VK_DOWN) {
        Step(wParam == VK_UP ? 1 : -1);
        result = 0;
        return true;
      }
      return false;
    // Leaving the field: a number out of range is shown clamped; other text stays as typed.
    case WM_KILLFOCUS:
      // With a maximum of 100, a typed 250 becomes 100. Text that ParseInteger rejects is left
      // alone, and Value() then reads it as the minimum. Returning false lets the edit finish its
      // own handling of the focus loss.
      if (const auto typed = ParseInteger(Text()); typed && Clamp(*typed) != *typed) {
        SetValue(*typed);
      }
      return false;
    default:
      return false;
  }
}

}  // namespace forms
