// Building a form from its description: the checks, the window with its brush and font, and the
// components, each created by its own class in tab order.
#include "forms/Form.h"

#include <commctrl.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "forms/Controls.h"
#include "forms/Description.h"
#include "forms/Win32Util.h"

namespace forms {
namespace {

constexpr wchar_t kFormClass[] = L"FormsForm";
// Ids start well above IDOK (1) and IDCANCEL (2), because a WM_COMMAND without a window carrying
// one of those numbers goes to the default or cancel button and not to a control looked up by id.
constexpr int kFirstControlId = 100;

// Every entry names a field of its own, under a name of its own.
void Check(TForm& form, const std::vector<ComponentDescription>& components,
           std::set<std::string_view>& names, std::set<const void*>& objects) {
  for (const ComponentDescription& c : components) {
    const std::string name(c.Name());
    if (name.empty()) {
      throw Exception("A component without a name");
    }
    // The set holds views, so c.Name() goes in and not the local copy, whose characters die at the
    // end of this pass.
    if (!names.insert(c.Name()).second) {
      throw Exception("A component named " + name + " already exists");
    }
    const void* object = c.Object(form);
    if (!object) {
      throw Exception("Component " + name + " is bound to no field");
    }
    if (!objects.insert(object).second) {
      throw Exception("The field of component " + name + " is bound twice");
    }
    // The same two sets go down the tree, so a name or field used in one container cannot appear
    // again in another, at whatever depth.
    Check(form, c.Children(), names, objects);
  }
}

}  // namespace

namespace detail {

// Creates one level of components under parent. The sort works on pointers, so the description
// stays as it was written.
void CreateComponents(TForm& form, const std::vector<ComponentDescription>& components,
                      HWND parent) {
  std::vector<const ComponentDescription*> order;
  for (const ComponentDescription& c : components) {
    order.push_back(&c);
  }
  const auto key = [](const ComponentDescription* c) {
    // A negative tab order counts as the largest int and sorts last. The sort is stable, so ties
    // keep their order in the description: 2, -1, 0, -1 is created as 0, 2, then the two -1
    // entries as listed.
    return c->TabOrder() < 0 ? std::numeric_limits<int>::max() : c->TabOrder();
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const ComponentDescription* a, const ComponentDescription* b) {
                     return key(a) < key(b);
                   });
  // Each created control is handed to the next one as Previous. The chain starts at null on every
  // call, so it does not run across parents.
  const TControl* previous = nullptr;
  for (const ComponentDescription* c : order) {
    previous = c->Create({.Form = form, .Parent = parent, .Previous = previous});
  }
}

}  // namespace detail

TForm::TForm() = default;

TForm::~TForm() {
  // The window goes first: destroying it still sends messages to the form, and their handlers walk
  // controls_ and use brush_.
  DestroyHandle();
  for (TControl* control : controls_) {
    control->FormGone();
  }
}

void TForm::Build(const FormDescription& description) {
  {
    std::set<std::string_view> names;
    std::set<const void*> objects;
    // The whole tree is checked before anything is created, so a bad description throws while the
    // form still has no window.
    Check(*this, description.Components, names, objects);
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  // CS_OWNDC is what lets canvas_ keep one DC for the life of the window; WM_PAINT relies on it
  // too, as OnPaint draws through that same DC.
  detail::RegisterWindowClass(kFormClass, &detail::WindowObject::Procedure, CS_OWNDC | CS_DBLCLKS,
                              LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  {
    detail::ScreenDC screen;
    dpi_ = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  // These fields and the brush are set before CreateWindowExW because the message handlers read
  // them, and messages start arriving during creation.
  borderStyle_ = description.BorderStyle;
  position_ = description.Position;
  color_ = description.Color;
  brush_ = detail::Created(CreateSolidBrush(ColorToRGB(color_)));
  // A negative height asks for the height of the characters, not of the whole cell.
  font_ =
      detail::Created(CreateFontW(-detail::Scale(11, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif"));

  // WS_CLIPCHILDREN keeps the background fill from painting over the controls. WS_VISIBLE is left
  // out, so the window stays hidden until it is shown.
  DWORD style = WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_CONTROLPARENT;
  switch (description.BorderStyle) {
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
  if (description.FormStyle == fsStayOnTop) {
    exStyle |= WS_EX_TOPMOST;
  }
  RECT frame{0, 0, detail::Scale(description.ClientWidth, dpi_),
             detail::Scale(description.ClientHeight, dpi_)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  // AdjustWindowRectEx moves left and top below zero, so the size is a difference. With borders of
  // 8 and a top of 31, a 400 x 300 client gives {-8, -31, 408, 308}, a window of 416 x 339. Left
  // and Top are taken unscaled.
  normal_ = RECT{description.Left, description.Top, description.Left + frame.right - frame.left,
                 description.Top + frame.bottom - frame.top};
  const std::wstring caption(description.Caption);
  HWND window =
      CreateWindowExW(exStyle, kFormClass, caption.c_str(), style, normal_.left, normal_.top,
                      normal_.right - normal_.left, normal_.bottom - normal_.top, nullptr, nullptr,
                      detail::Instance(), CreateWindowParam());
  if (!window) {
    throw Exception("Cannot create the window of form " + std::string(description.Name));
  }
  if (description.BorderStyle == bsDialog) {
    // A fixed dialog frame: the system menu keeps only Move and Close.
    HMENU menu = GetSystemMenu(window, FALSE);
    // GetSystemMenu with FALSE gives this window its own copy of the menu, so other windows keep
    // their commands.
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
      DeleteMenu(menu, command, MF_BYCOMMAND);
    }
  }
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  canvas_.emplace(GetDC(window));  // the class's own DC: it lives as long as the window
  onShow_ = description.OnShow.BindTo(*this);
  onHide_ = description.OnHide.BindTo(*this);
  onPaint_ = description.OnPaint.BindTo(*this);
  detail::CreateComponents(*this, description.Components, window);
}

void TForm::DestroyHandle() {
  if (!handle_) {
    return;
  }
  // Set before the window goes, so that RestoreFocus does nothing if a focus message comes during
  // destruction.
  destroying_ = true;
  // The canvas destructor puts the original pen back into the window's DC, so it must run while
  // that DC exists.
  canvas_.reset();
  DestroyWindow(handle_);
  handle_ = nullptr;
}

int TForm::InsertControl(TControl& control) {
  // The id comes from the count before the control is added: the first gets 100, the second 102,
  // the third 104.
  const int id = kFirstControlId + static_cast<int>(controls_.size()) * 2;
  controls_.push_back(&control);
  return id;
}

void TForm::RemoveControl(const TControl& control) {
  std::erase(controls_, &control);
  // Enter and Esc reach these buttons through the stored pointers, which must not outlast the
  // control.
  if (defaultButton_ == &control) {
    defaultButton_ = nullptr;
  }
  if (cancelButton_ == &control) {
    cancelButton_ = nullptr;
  }
}

}  // namespace forms
