/*
 * Turns a component description into a native window with child controls, then drives that window
 * until it is destroyed. Build checks the description, creates the shared brush and font, creates
 * the form's window and lets FormBuilder create the children, which read the form's dpi and font
 * while they are made. From then on messages enter through WindowProc, and Message offers each one
 * to Route, which passes control notifications to the owning control, before handling the form's
 * own. Focus, default button and accelerator handling share the controls_ list and lastFocus_.
 * Showing, hiding and resizing work on visible_, windowState_ and normal_, the bounds kept for the
 * normal state.
 */
#include "forms/Form.h"

#include <commctrl.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Description.h"
#include "forms/Timer.h"
#include "forms/Win32Util.h"

namespace forms {
namespace {

constexpr wchar_t kFormClass[] = L"FormsForm";
constexpr wchar_t kGroupBoxClass[] = L"FormsGroupBox";
// Starting at 100 keeps control ids clear of IDOK (1) and IDCANCEL (2), which Route maps to the
// default and cancel buttons.
constexpr int kFirstControlId = 100;

// IsWindowVisible also looks at the parents, so a control in a hidden group box, or on a form not
// yet on screen, is refused.
bool CanFocus(HWND window) {
  return window && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The character after a single "&" in a caption, or 0.
wchar_t AcceleratorOf(const std::wstring& caption) {
  // Stopping one short of the end keeps caption[i + 1] in range and ignores a trailing "&". In
  // "A&&B&C" the pair at index 1 is skipped as a whole, and the "&" at index 4 yields "C".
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

// Accelerator passes both the pressed key and the caption's character through this, so the match
// ignores case, also for letters outside ASCII.
wchar_t Upper(wchar_t c) {
  CharUpperBuffW(&c, 1);
  return c;
}

}  // namespace

namespace detail {

// Validates a form's components and makes their windows, in tab order within each parent.
class FormBuilder {
 public:
  explicit FormBuilder(TForm& form) : form_(form) {}

  // Recursion passes the same two sets down, so names and bound objects must be unique across the
  // whole form and not just within one parent. Throws at the first violation. Build runs it before
  // creating any window or GDI object, so a bad description leaves nothing behind.
  static void Check(const std::vector<BoundComponent>& components, std::set<std::string>& names,
                    std::set<const void*>& objects) {
    for (const auto& c : components) {
      if (c.Name.empty()) {
        throw Exception("A component without a name");
      }
      if (!names.insert(c.Name).second) {
        throw Exception("A component named " + c.Name + " already exists");
      }
      // Whatever the pointer's type, its plain address serves both the null test and the search
      // for an object bound twice.
      const void* object = std::visit([](auto* p) -> const void* { return p; }, c.Object);
      if (!object) {
        throw Exception("Component " + c.Name + " is bound to no field");
      }
      if (!objects.insert(object).second) {
        throw Exception("The field of component " + c.Name + " is bound twice");
      }
      const bool groupBox = std::holds_alternative<TGroupBox*>(c.Object);
      if (!c.Children.empty() && !groupBox) {
        throw Exception("Component " + c.Name + " cannot hold other components");
      }
      if (c.OnClick && !std::holds_alternative<TButton*>(c.Object)) {
        throw Exception("Component " + c.Name + " has no OnClick event");
      }
      if (c.OnTimer && !std::holds_alternative<TTimer*>(c.Object)) {
        throw Exception("Component " + c.Name + " has no OnTimer event");
      }
      Check(c.Children, names, objects);
    }
  }

  static void RegisterClasses() {
    RegisterWindowClass(kGroupBoxClass, &TGroupBox::WindowProc, CS_DBLCLKS,
                        LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  }

  // Children of a group box come back here through its Make, so each box is filled before its next
  // sibling is made. The dialog functions walk siblings in creation order, which is why sorting
  // before creation sets the tab order.
  void Create(const std::vector<BoundComponent>& components, HWND parent) {
    // Siblings in tab order: the numbered ones first, then the others in description order.
    std::vector<const BoundComponent*> order;
    for (const auto& c : components) {
      order.push_back(&c);
    }
    // Unnumbered components get the largest key, and the stable sort keeps their relative order.
    // TabOrder values 2, -1, 0, -1 become 0, 2, then the two -1 entries as described.
    std::stable_sort(order.begin(), order.end(),
                     [](const BoundComponent* a, const BoundComponent* b) {
                       const auto key = [](const BoundComponent* c) {
                         return c->TabOrder < 0 ? std::numeric_limits<int>::max() : c->TabOrder;
                       };
                       return key(a) < key(b);
                     });
    bool radioRun = false;  // a radio button starts a group unless it follows another one
    std::vector<std::pair<TRadioButton*, bool>> radios;
    for (const BoundComponent* c : order) {
      const bool radio = std::holds_alternative<TRadioButton*>(c->Object);
      // WS_GROUP limits arrow keys and automatic unchecking to a run of radio buttons. For radio,
      // radio, button, radio the flag goes to the first, third and fourth: the button ends the
      // first run, and the last radio starts its own.
      const DWORD group = (radio && radioRun) ? 0 : WS_GROUP;
      radioRun = radio;
      std::visit([&](auto* object) { Make(*object, *c, parent, group); }, c->Object);
      if (radio) {
        radios.emplace_back(std::get<TRadioButton*>(c->Object), c->Checked);
      }
    }
    // Checked states wait until all siblings have their windows, and are then applied in tab
    // order.
    for (auto [radio, checked] : radios) {
      if (checked) {
        radio->SetChecked(true);
      }
    }
  }

 private:
  // Scales the edges and not the width, so that controls which touch in the description still
  // touch after rounding. At 120 dpi, Left 1 and Width 1 give edges 1 and 3, and a neighbour at
  // Left 2 also starts at 3. Scaling the width by itself would give 1 and leave a gap of a pixel.
  RECT Scale(const TBounds& b) const {
    const int dpi = form_.dpi_;
    return RECT{MulDiv(b.Left, dpi, 96), MulDiv(b.Top, dpi, 96), MulDiv(b.Left + b.Width, dpi, 96),
                MulDiv(b.Top + b.Height, dpi, 96)};
  }

  HWND Window(TControl* owner, DWORD exStyle, const wchar_t* windowClass, const std::wstring& text,
              DWORD style, const RECT& r, HWND parent, int id, void* param = nullptr) {
    HWND window = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                                  r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  detail::Instance(), param);
    if (!window) {
      throw Exception("Cannot create a window of class " + Narrow(windowClass));
    }
    // Windows do not inherit their parent's font, so each child is told. The form's font must
    // therefore exist before any control is made.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font_), FALSE);
    // With a creation parameter the object reaches the window's own class procedure through
    // CREATESTRUCTW, so it is not attached afterwards.
    if (owner && !param) {
      owner->Attach(window);
    }
    return window;
  }

  // The form stores a plain pointer and does not own the control. Unregister takes a control out
  // of the list, and the form's destructor clears form_ in those still listed.
  void Register(TControl& control, HWND window, int id) {
    control.handle_ = window;
    control.form_ = &form_;
    control.id_ = id;
    form_.controls_.push_back(&control);
  }

  // Each control reserves two ids because a spin edit gives id + 1 to its buttons: the first
  // control gets 100, the second 102. The value depends on the size of controls_, so it must be
  // read before Register adds the control.
  int NextId() { return kFirstControlId + static_cast<int>(form_.controls_.size()) * 2; }

  void Make(TButton& button, const BoundComponent& c, HWND parent, DWORD group) {
    const int id = NextId();
    DWORD style = group | (c.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (c.TabStop) {
      style |= WS_TABSTOP;
    }
    Register(button, Window(&button, 0, WC_BUTTONW, c.Caption, style, Scale(c.Bounds), parent, id),
             id);
    button.OnClick = c.OnClick;
    // If several buttons are marked Default or Cancel, the last one created is remembered.
    if (c.Default) {
      form_.defaultButton_ = &button;
    }
    if (c.Cancel) {
      form_.cancelButton_ = &button;
    }
  }

  void Make(TGroupBox& box, const BoundComponent& c, HWND parent, DWORD group) {
    const int id = NextId();
    // The group box procedure already receives messages while CreateWindowExW is running, so form_
    // is set here and not left to Register.
    box.form_ = &form_;
    // WS_EX_CONTROLPARENT lets Tab and the dialog searches go into the box's children.
    HWND window = Window(&box, WS_EX_CONTROLPARENT, kGroupBoxClass, c.Caption,
                         group | WS_CLIPCHILDREN, Scale(c.Bounds), parent, id, &box);
    // The box must be registered before its children are created, or NextId would give the first
    // child the box's own id.
    Register(box, window, id);
    Create(c.Children, window);
  }

  void Make(TLabel& label, const BoundComponent& c, HWND parent, DWORD group) {
    const int id = NextId();
    const DWORD style = group | (c.Alignment == taRightJustify ? SS_RIGHT : SS_LEFTNOWORDWRAP);
    Register(label, Window(&label, 0, WC_STATICW, c.Caption, style, Scale(c.Bounds), parent, id),
             id);
  }

  void Make(TRadioButton& radio, const BoundComponent& c, HWND parent, DWORD group) {
    const int id = NextId();
    // The tab stop goes to the checked button, so Tab enters the group there. Accelerator looks
    // for the same style when a group box's key is pressed.
    const DWORD style = group | BS_AUTORADIOBUTTON | (c.Checked ? WS_TABSTOP : 0);
    Register(radio, Window(&radio, 0, WC_BUTTONW, c.Caption, style, Scale(c.Bounds), parent, id),
             id);
  }

  void Make(TTrackBar& bar, const BoundComponent& c, HWND parent, DWORD group) {
    const int id = NextId();
    DWORD style = group | TBS_HORZ | TBS_AUTOTICKS | TBS_FIXEDLENGTH;
    style |= c.TickMarks == tmTopLeft ? TBS_TOP : c.TickMarks == tmBoth ? TBS_BOTH : TBS_BOTTOM;
    if (c.SelRange) {
      style |= TBS_ENABLESELRANGE;
    }
    if (c.TabStop) {
      style |= WS_TABSTOP;
    }
    HWND window = Window(&bar, 0, TRACKBAR_CLASSW, L"", style, Scale(c.Bounds), parent, id);
    Register(bar, window, id);
    // The range goes in before the position, because the track bar clamps a position to its
    // current range. Redrawing is held back until the final TBM_SETPOS.
    SendMessageW(window, TBM_SETRANGEMIN, FALSE, c.Min);
    SendMessageW(window, TBM_SETRANGEMAX, FALSE, c.Max);
    SendMessageW(window, TBM_SETTICFREQ, static_cast<WPARAM>(c.Frequency), 0);
    SendMessageW(window, TBM_SETLINESIZE, 0, 1);
    SendMessageW(window, TBM_SETPAGESIZE, 0, 2);
    // The length is in pixels, hence the scaling; the control accepts it because of
    // TBS_FIXEDLENGTH.
    SendMessageW(window, TBM_SETTHUMBLENGTH,
                 static_cast<WPARAM>(MulDiv(c.ThumbLength, form_.dpi_, 96)), 0);
    SendMessageW(window, TBM_SETPOS, TRUE, c.Position);
  }

  void Make(TSpinEdit& spin, const BoundComponent& c, HWND parent, DWORD group) {
    const int id = NextId();
    DWORD style = group | ES_LEFT | ES_AUTOHSCROLL;
    if (c.TabStop) {
      style |= WS_TABSTOP;
    }
    // The buttons take the right end of the bounds, the edit the rest.
    const RECT bounds = Scale(c.Bounds);
    // With edges 10 and 60 and 17-pixel buttons the split is at 43. If the bounds are narrower
    // than the buttons, the maximum keeps the split at the left edge and the edit gets no width.
    const LONG split = std::max(bounds.left, bounds.right - GetSystemMetrics(SM_CXVSCROLL));
    HWND edit = Window(&spin, WS_EX_CLIENTEDGE, WC_EDITW, L"", style,
                       RECT{bounds.left, bounds.top, split, bounds.bottom}, parent, id);
    Register(spin, edit, id);
    spin.minValue_ = c.MinValue;
    spin.maxValue_ = c.MaxValue;
    // A limit of 0 makes the edit fall back to its own default maximum, so a MaxLength of zero or
    // less means no limit of ours.
    SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(std::max(c.MaxLength, 0)), 0);
    HWND buttons = Window(&spin, 0, UPDOWN_CLASSW, L"", UDS_NOTHOUSANDS,
                          RECT{split, bounds.top, bounds.right, bounds.bottom}, parent, id + 1);
    spin.extra_ = buttons;
    SendMessageW(buttons, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    // Taking a buddy resizes the buttons to a default width: put them back in their place.
    SetWindowPos(buttons, nullptr, split, bounds.top, bounds.right - split,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The buttons' own position never moves: each press arrives as UDN_DELTAPOS and is refused.
    SendMessageW(buttons, UDM_SETRANGE32, 0, 2);
    // Position 1 in the range 0 to 2 leaves a free step both up and down.
    SendMessageW(buttons, UDM_SETPOS32, 0, 1);
    // A single entry, step 1 from second 0, replaces the default acceleration, so holding a button
    // does not enlarge the step.
    UDACCEL step{0, 1};
    SendMessageW(buttons, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
    // Comes last, once the limits and both windows are in place.
    spin.SetValue(c.Value);
  }

  // A timer gets no window, id or entry in controls_. It stays disabled while the interval is set,
  // and is enabled only after its handler is in place.
  void Make(TTimer& timer, const BoundComponent& c, HWND, DWORD) {
    timer.OnTimer = c.OnTimer;
    timer.SetEnabled(false);
    timer.SetInterval(c.Interval);
    timer.SetEnabled(c.Enabled);
  }

  TForm& form_;
};

}  // namespace detail

TForm::TForm() = default;

// The window goes first, because its controls still use the font and its background the brush.
// Controls that outlive the form lose their pointer to it. Handles that were never created are
// null and skipped.
TForm::~TForm() {
  DestroyHandle();
  for (TControl* control : controls_) {
    control->form_ = nullptr;
  }
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(brush_), static_cast<HGDIOBJ>(font_)}) {
    if (object) {
      detail::Verify(DeleteObject(object) != 0);
      detail::GdiDeleted();
    }
  }
}

// The order matters: check, register classes, read the dpi, create brush and font, create the
// window, then the controls. If a step throws, what exists by then is held in members for the
// destructor to release.
void TForm::Build(const detail::BoundForm& bound) {
  {
    std::set<std::string> names;
    std::set<const void*> objects;
    detail::FormBuilder::Check(bound.Components, names, objects);
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  detail::RegisterWindowClass(kFormClass, &TForm::WindowProc, CS_OWNDC | CS_DBLCLKS,
                              LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  detail::FormBuilder::RegisterClasses();
  {
    detail::ScreenDC screen;
    dpi_ = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  borderStyle_ = bound.BorderStyle;
  position_ = bound.Position;
  color_ = bound.Color;
  brush_ = CreateSolidBrush(ColorToRGB(color_));
  // Counted as soon as it exists, so the count still balances with the destructor's GdiDeleted if
  // the font then fails.
  if (brush_) {
    detail::GdiCreated();
  }
  // A negative height asks for the character height without internal leading. 11 units give -11 at
  // 96 dpi and -14 at 120 dpi.
  font_ = CreateFontW(-MulDiv(11, dpi_, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  if (font_) {
    detail::GdiCreated();
  }
  if (!brush_ || !font_) {
    throw Exception("Out of system resources");
  }

  // WS_VISIBLE is left out, so the window stays hidden until Show. WS_CLIPCHILDREN keeps the
  // form's own painting off its controls.
  DWORD style = WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_CONTROLPARENT;
  switch (bound.BorderStyle) {
    case bsSizeable:
      style |= WS_OVERLAPPEDWINDOW;
      break;
    case bsDialog:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsNone:
      style |= WS_POPUP;
      break;
  }
  if (bound.FormStyle == fsStayOnTop) {
    exStyle |= WS_EX_TOPMOST;
  }
  // The description gives the client size, so the frame is added around it. AdjustWindowRectEx may
  // make left and top negative, hence the subtraction below. A borderless 400 by 300 form at 120
  // dpi becomes 500 by 375. Left and Top are taken as device pixels, unscaled.
  RECT frame{0, 0, MulDiv(bound.ClientWidth, dpi_, 96), MulDiv(bound.ClientHeight, dpi_, 96)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  normal_ = RECT{bound.Left, bound.Top, bound.Left + frame.right - frame.left,
                 bound.Top + frame.bottom - frame.top};
  // Passing this lets WindowProc set handle_ during WM_NCCREATE, before CreateWindowExW returns.
  HWND window =
      CreateWindowExW(exStyle, kFormClass, bound.Caption.c_str(), style, normal_.left, normal_.top,
                      normal_.right - normal_.left, normal_.bottom - normal_.top, nullptr, nullptr,
                      detail::Instance(), this);
  if (!window) {
    throw Exception("Cannot create the window of form " + bound.Name);
  }
  if (bound.BorderStyle == bsDialog) {
    // A fixed dialog frame: the system menu keeps only Move and Close.
    HMENU menu = GetSystemMenu(window, FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
      DeleteMenu(menu, command, MF_BYCOMMAND);
    }
  }
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  canvas_.emplace(GetDC(window));  // the class's own DC: it lives as long as the window
  onShow_ = bound.OnShow;
  onHide_ = bound.OnHide;
  onPaint_ = bound.OnPaint;
  detail::FormBuilder(*this).Create(bound.Components, window);
}

// Does nothing without a window, so it can be called again. destroying_ stops WM_SETFOCUS from
// handing the focus to children that are going away, and the canvas is dropped while its DC still
// exists.
void TForm::DestroyHandle() {
  if (!handle_) {
    return;
  }
  destroying_ = true;
  canvas_.reset();
  DestroyWindow(handle_);
  handle_ = nullptr;
}

// The form's pointer is kept in the window's user data from WM_NCCREATE to WM_NCDESTROY. Messages
// outside that span, such as the WM_GETMINMAXINFO sent before WM_NCCREATE, get default handling.
// Standard exceptions are reported here because they must not unwind through the system's calling
// code.
LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    return self->Message(message, wParam, lParam);
  } catch (const std::exception& e) {
    Application.ShowException(e);
    return 0;
  }
}

LRESULT TForm::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Control notifications are settled first; what Route declines goes on to the switch.
  if (Route(message, wParam, lParam, result)) {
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
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush_);
      return 1;
    }
    // A part of the window must be drawn again. The class's own DC is the paint DC, so OnPaint
    // draws on Canvas() clipped to that part. 0: handled.
    case WM_PAINT: {
      // BeginPaint and EndPaint run even without a handler: they validate the region, and
      // otherwise WM_PAINT would keep coming.
      PAINTSTRUCT paint;
      BeginPaint(handle_, &paint);
      if (onPaint_) {
        FireEvent(onPaint_);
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
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        info->ptMaxPosition = POINT{0, 0};
        info->ptMaxSize = POINT{width, height};
        // The tracking limit is only ever raised, so a larger system limit stays.
        info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, width);
        info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, height);
        return 0;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      // Maximized and minimized positions are not recorded, so normal_ keeps the bounds to return
      // to.
      if (!IsZoomed(handle_) && !IsIconic(handle_)) {
        GetWindowRect(handle_, &normal_);
      }
      break;
    // IsDialogMessage asks which button Enter presses: the focused push button, else the default.
    case DM_GETDEFID:
      if (TButton* button = ActiveButton()) {
        return MAKELRESULT(button->id_, DC_HASDEFID);
      }
      return 0;
    // IsDialogMessage moves the focus (Tab, arrows) by this message; it is ours to carry out.
    case WM_NEXTDLGCTL:
      NextControl(wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      // Remembers the focused control for the next activation. The message still goes to
      // DefWindowProcW, which on activation focuses the form and so leads to WM_SETFOCUS below.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(handle_, focus)) {
          lastFocus_ = focus;
        }
      }
      break;
    // The form itself got the focus (activation): hand it on to the last or the first control.
    case WM_SETFOCUS:
      if (!destroying_) {
        HWND target = lastFocus_;
        // lastFocus_ may name a window that has since been destroyed, hidden or disabled, so it is
        // checked here at the point of use. The fallback is the first tab stop.
        if (!target || !IsChild(handle_, target) || !CanFocus(target)) {
          target = GetNextDlgTabItem(handle_, nullptr, FALSE);
        }
        if (target && target != handle_) {
          ::SetFocus(target);
        }
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

// Asks Owns instead of comparing handle_, since a spin edit has a second window for its buttons.
// Returns null for a null or foreign window.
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

TControl* TForm::ControlById(int id) const {
  for (TControl* control : controls_) {
    if (control->id_ == id) {
      return control;
    }
  }
  return nullptr;
}

// Clears the remembered buttons too, so Enter and Esc cannot reach a control that has left the
// form.
void TForm::Unregister(const TControl* control) {
  std::erase(controls_, control);
  if (defaultButton_ == control) {
    defaultButton_ = nullptr;
  }
  if (cancelButton_ == control) {
    cancelButton_ = nullptr;
  }
}

// Returns true when the message is settled and result holds the answer; on false, result is
// untouched.
bool TForm::Route(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    // From a control (lParam its window), or from IsDialogMessage (Enter: the button's id;
    // Esc: IDCANCEL), whose lParam may be null when the button sits in a group box.
    case WM_COMMAND: {
      TControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
      if (!control && lParam == 0 && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        // Esc arrives as id 2 and picks the cancel button, id 1 picks the default one, and 104
        // finds the control registered with that id. With no match the message is left to default
        // handling.
        control = id == IDCANCEL ? cancelButton_ : id == IDOK ? defaultButton_ : ControlById(id);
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
      // The answer goes back to the sender, which is how a spin edit can refuse UDN_DELTAPOS.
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

// The returned brush fills the control's background, while SetBkColor covers the area behind its
// text. The brush remains the form's and must outlive the controls' windows.
LRESULT TForm::ControlColor(HDC dc) {
  SetBkColor(dc, ColorToRGB(color_));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  return reinterpret_cast<LRESULT>(brush_);
}

// A null control leaves lastFocus_ as it was, but the default look is still refreshed.
void TForm::ControlFocused(TControl* control) {
  if (control && control->handle_) {
    lastFocus_ = control->handle_;
  }
  UpdateDefaultLook();
}

// Null when no button has the focus and the form has no default button.
TButton* TForm::ActiveButton() const {
  if (auto* focused = dynamic_cast<TButton*>(ControlOf(GetFocus()))) {
    return focused;
  }
  return defaultButton_;
}

// Moves the default frame to the button Enter would press. With the focus on Cancel, Cancel gets
// it and OK turns plain; once the focus is in an edit, the default button has it again. Buttons
// already in the right style are not sent a message, which avoids a redraw.
void TForm::UpdateDefaultLook() {
  const TButton* active = ActiveButton();
  for (TControl* control : controls_) {
    auto* button = dynamic_cast<TButton*>(control);
    if (!button || !button->handle_) {
      continue;
    }
    const LONG_PTR type = GetWindowLongPtrW(button->handle_, GWL_STYLE) & BS_TYPEMASK;
    const LONG_PTR wanted = button == active ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (type != wanted) {
      SendMessageW(button->handle_, BM_SETSTYLE, static_cast<WPARAM>(wanted), TRUE);
    }
  }
}

// Follows WM_NEXTDLGCTL: with a non-zero lParam, wParam is the window to focus; otherwise a
// non-zero wParam means the previous tab stop and zero the next.
void TForm::NextControl(WPARAM wParam, LPARAM lParam) {
  HWND target =
      lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(handle_, GetFocus(), wParam != 0);
  if (!target) {
    return;
  }
  ::SetFocus(target);
  // Entering an edit field by keyboard selects its text, as in dialogs.
  if (auto* spin = dynamic_cast<TSpinEdit*>(ControlOf(target)); spin && target == spin->handle_) {
    SendMessageW(target, EM_SETSEL, 0, -1);
  }
}

// Takes the first usable control, in creation order, whose caption has this key. Captions are read
// from the windows at each call, so a changed caption counts at once. Returns true if a control
// matched, even when a group box has no child to focus.
bool TForm::Accelerator(wchar_t key) {
  const wchar_t wanted = Upper(key);
  for (TControl* control : controls_) {
    HWND window = control->handle_;
    if (!CanFocus(window)) {
      continue;
    }
    const wchar_t accelerator = AcceleratorOf(detail::WindowText(window));
    if (!accelerator || Upper(accelerator) != wanted) {
      continue;
    }
    if (auto* button = dynamic_cast<TButton*>(control)) {
      ::SetFocus(window);
      Application.Invoke([button] { button->Click(); });
    } else if (auto* radio = dynamic_cast<TRadioButton*>(control)) {
      ::SetFocus(window);
      radio->SetChecked(true);
    } else if (dynamic_cast<TGroupBox*>(control)) {
      // The group's first tab stop (for radio buttons: the checked one).
      for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (CanFocus(child) && (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP)) {
          NextControl(reinterpret_cast<WPARAM>(child), TRUE);
          break;
        }
      }
    } else {
      // A label hands the focus to the control after it.
      NextControl(reinterpret_cast<WPARAM>(GetNextDlgTabItem(handle_, window, FALSE)), TRUE);
    }
    return true;
  }
  return false;
}

void TForm::Show() {
  if (!handle_) {
    return;
  }
  // Read before ShowWindow, so that only a window already on screen is raised below.
  const bool wasShowing = IsWindowVisible(handle_);
  if (!visible_) {
    // Set before the handler runs, so a nested Show does not fire OnShow again and a Hide inside
    // the handler can be noticed.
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
  // The handler may have destroyed the window, so handle_ is tested again.
  if (handle_) {
    ShowWindow(handle_, SW_HIDE);
  }
}

void TForm::Close() {
  if (Application.MainForm() == this) {
    // Hiding first lets OnHide run before the message loop is told to end.
    Hide();
    Application.Terminate();
  } else {
    Hide();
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
    // IsZoomed reads this style bit, and ApplyNormalBounds does nothing while it is set, so it
    // must go first.
    SetWindowLongPtrW(handle_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZE));
    // Without WS_MAXIMIZE, a position message would record the maximized rectangle as the normal
    // bounds; the saved copy makes sure the right ones are applied.
    normal_ = normal;
    ApplyNormalBounds();
  }
}

// On a maximized window only normal_ has changed and the window stays put. SWP_FRAMECHANGED has
// the frame recalculated after SetWindowState edits the style. The move sends WM_WINDOWPOSCHANGED,
// which reads the resulting bounds back into normal_.
void TForm::ApplyNormalBounds() {
  if (handle_ && !IsZoomed(handle_)) {
    SetWindowPos(handle_, nullptr, normal_.left, normal_.top, normal_.right - normal_.left,
                 normal_.bottom - normal_.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
}

// Uses the work area, which leaves out the taskbar. In a 1920 by 1040 area at (0, 0), an 800 by
// 600 window goes to (560, 220). A window larger than the area sticks out equally on both sides.
void TForm::CenterOnScreen() {
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int width = normal_.right - normal_.left, height = normal_.bottom - normal_.top;
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  normal_ = RECT{left, top, left + width, top + height};
  ApplyNormalBounds();
}

namespace {

// Without a window the rectangle is all zeros, so the position and size getters return 0.
RECT WindowRect(HWND window) {
  RECT r{};
  if (window) {
    GetWindowRect(window, &r);
  }
  return r;
}

}  // namespace

// The getters report the window as it is now, maximized or not, while the setters change normal_.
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

// Shifts both edges, so the width is kept: 100 to 500 with a new left of 150 becomes 150 to 550.
void TForm::SetLeft(int left) {
  OffsetRect(&normal_, left - normal_.left, 0);
  ApplyNormalBounds();
}

void TForm::SetTop(int top) {
  OffsetRect(&normal_, 0, top - normal_.top);
  ApplyNormalBounds();
}

// The left edge stays and the right one moves.
void TForm::SetWidth(int width) {
  normal_.right = normal_.left + width;
  ApplyNormalBounds();
}

void TForm::SetHeight(int height) {
  normal_.bottom = normal_.top + height;
  ApplyNormalBounds();
}

// A client rectangle starts at (0, 0), so its right edge is the width; without a window it stays
// 0.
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

// Applied at once only if the pointer is over the form itself, since otherwise the change would
// wait for the next WM_SETCURSOR.
void TForm::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  POINT at;
  if (handle_ && GetCursorPos(&at) && WindowFromPoint(at) == handle_) {
    ::SetCursor(cursor == crNone ? nullptr
                                 : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  }
}

// Throws before Build has made the window and after DestroyHandle.
TCanvas& TForm::Canvas() {
  if (!canvas_) {
    throw Exception("The form has no window");
  }
  return *canvas_;
}

// RDW_UPDATENOW paints before the call returns, so OnPaint runs inside it.
void TForm::Repaint() {
  if (handle_) {
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

void TForm::FireEvent(const std::function<void()>& handler) {
  Application.Invoke(handler);
}

}  // namespace forms
