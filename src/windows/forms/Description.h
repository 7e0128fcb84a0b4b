// Form layouts as data. A form class lists its components as public fields and provides
//   static forms::FormDescription<TMyForm> Description();
// Each component is bound to its field by member pointer, checked by the compiler; the name comes
// from the same token through FORMS_FIELD. Creating the form checks the rest at once and throws
// forms::Exception: an empty or repeated name, a field bound twice, children on a component that
// is not a group box, or an event on a component that has no such event.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "forms/Controls.h"
#include "forms/Timer.h"
#include "forms/Types.h"

#define FORMS_FIELD(Form, Member) \
  ::forms::FieldRef<Form> {       \
#Member, &Form::Member        \
  }

namespace forms {

template <class F>
struct FieldRef {
  using Member = std::variant<TButton F::*, TGroupBox F::*, TLabel F::*, TRadioButton F::*,
                              TTrackBar F::*, TSpinEdit F::*, TTimer F::*>;
  std::string_view Name;
  Member Pointer{};  // the kind of the component is the type of the bound field
};

// The children of a group box in a description: a list written as {...}. (A plain std::vector
// member that refers to its own aggregate type with a default initializer makes GCC 12 fail.)
template <class T>
class ComponentList {
 public:
  ComponentList() {}
  ComponentList(std::initializer_list<T> items) : items_(items) {}
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<T> items_;
};

template <class F>
struct ComponentDescription {
  FieldRef<F> Field;
  TBounds Bounds{};                      // at 96 dpi, in the parent's client coordinates
  std::wstring_view Caption{};           // "&" marks the accelerator
  int TabOrder = -1;                     // order among siblings (-1: after the numbered ones)
  bool TabStop = true;                   // radio buttons: the checked one is the tab stop instead
  bool Default = false, Cancel = false;  // TButton
  void (F::*OnClick)() = nullptr;        // TButton
  TAlignment Alignment = taLeftJustify;  // TLabel
  bool Checked = false;                  // TRadioButton
  int Min = 0, Max = 10, Position = 0, Frequency = 1, ThumbLength = 20;  // TTrackBar
  TTickMarks TickMarks = tmBottomRight;                                  // TTrackBar
  bool SelRange = true;                                                  // TTrackBar
  int MinValue = 0, MaxValue = 100, Value = 0, MaxLength = 0;            // TSpinEdit
  unsigned Interval = 1000;                                              // TTimer
  bool Enabled = true;                                                   // TTimer
  void (F::*OnTimer)() = nullptr;                                        // TTimer
  ComponentList<ComponentDescription> Children{};                        // TGroupBox
};

template <class F>
struct FormDescription {
  std::string_view Name;  // e.g. "ConfigForm"
  std::wstring_view Caption{};
  TBorderStyle BorderStyle = bsSizeable;
  TFormStyle FormStyle = fsNormal;
  TPosition Position = poDesigned;
  TColor Color = clBtnFace;
  int Left = 0, Top = 0;                  // device pixels, used with poDesigned
  int ClientWidth = 0, ClientHeight = 0;  // at 96 dpi
  void (F::*OnCreate)() = nullptr;
  void (F::*OnShow)() = nullptr;
  void (F::*OnHide)() = nullptr;
  void (F::*OnPaint)() = nullptr;  // after the background is erased; draws on Canvas()
  std::vector<ComponentDescription<F>> Components{};
};

namespace detail {

// The description with its fields resolved to objects and its handlers bound to the form object;
// what the non-template part of the layer builds from.
using ComponentObject =
    std::variant<TButton*, TGroupBox*, TLabel*, TRadioButton*, TTrackBar*, TSpinEdit*, TTimer*>;

struct BoundComponent {
  std::string Name;
  ComponentObject Object{};
  TBounds Bounds{};
  std::wstring Caption;
  int TabOrder = -1;
  bool TabStop = true;
  bool Default = false, Cancel = false;
  std::function<void()> OnClick;
  TAlignment Alignment = taLeftJustify;
  bool Checked = false;
  int Min = 0, Max = 10, Position = 0, Frequency = 1, ThumbLength = 20;
  TTickMarks TickMarks = tmBottomRight;
  bool SelRange = true;
  int MinValue = 0, MaxValue = 100, Value = 0, MaxLength = 0;
  unsigned Interval = 1000;
  bool Enabled = true;
  std::function<void()> OnTimer;
  std::vector<BoundComponent> Children;
};

struct BoundForm {
  std::string Name;
  std::wstring Caption;
  TBorderStyle BorderStyle = bsSizeable;
  TFormStyle FormStyle = fsNormal;
  TPosition Position = poDesigned;
  TColor Color = clBtnFace;
  int Left = 0, Top = 0;
  int ClientWidth = 0, ClientHeight = 0;
  std::function<void()> OnCreate, OnShow, OnHide, OnPaint;
  std::vector<BoundComponent> Components;
};

template <class F>
std::function<void()> Bind(F& form, void (F::*handler)()) {
  if (!handler) {
    return {};
  }
  return [&form, handler] { (form.*handler)(); };
}

template <class F>
BoundComponent Resolve(F& form, const ComponentDescription<F>& d) {
  BoundComponent s;
  s.Name = std::string(d.Field.Name);
  s.Object = std::visit(
      [&form](auto member) -> ComponentObject {
        if (member == nullptr) {
          return {};
        }
        return &(form.*member);
      },
      d.Field.Pointer);
  s.Bounds = d.Bounds;
  s.Caption = std::wstring(d.Caption);
  s.TabOrder = d.TabOrder;
  s.TabStop = d.TabStop;
  s.Default = d.Default;
  s.Cancel = d.Cancel;
  s.OnClick = Bind(form, d.OnClick);
  s.Alignment = d.Alignment;
  s.Checked = d.Checked;
  s.Min = d.Min;
  s.Max = d.Max;
  s.Position = d.Position;
  s.Frequency = d.Frequency;
  s.ThumbLength = d.ThumbLength;
  s.TickMarks = d.TickMarks;
  s.SelRange = d.SelRange;
  s.MinValue = d.MinValue;
  s.MaxValue = d.MaxValue;
  s.Value = d.Value;
  s.MaxLength = d.MaxLength;
  s.Interval = d.Interval;
  s.Enabled = d.Enabled;
  s.OnTimer = Bind(form, d.OnTimer);
  for (const auto& child : d.Children) {
    s.Children.push_back(Resolve(form, child));
  }
  return s;
}

template <class F>
BoundForm Resolve(F& form, const FormDescription<F>& d) {
  BoundForm s;
  s.Name = std::string(d.Name);
  s.Caption = std::wstring(d.Caption);
  s.BorderStyle = d.BorderStyle;
  s.FormStyle = d.FormStyle;
  s.Position = d.Position;
  s.Color = d.Color;
  s.Left = d.Left;
  s.Top = d.Top;
  s.ClientWidth = d.ClientWidth;
  s.ClientHeight = d.ClientHeight;
  s.OnCreate = Bind(form, d.OnCreate);
  s.OnShow = Bind(form, d.OnShow);
  s.OnHide = Bind(form, d.OnHide);
  s.OnPaint = Bind(form, d.OnPaint);
  for (const auto& component : d.Components) {
    s.Components.push_back(Resolve(form, component));
  }
  return s;
}

}  // namespace detail
}  // namespace forms
