// Form layouts as data. A form class lists its components as public fields and provides
//   static forms::FormDescription Description();
// Each entry pairs a field, bound by member pointer, with the creation arguments of the field's
// own class, so the compiler refuses a property or an event that the component does not have;
// the name comes from the same token through FORMS_FIELD. Creating the form checks the rest at
// once and throws forms::Exception: an empty or repeated name, an entry bound to no field, a
// field bound twice, a handler or field of another form class.
//
// A component class C takes part by having
//   struct CreateArgs { ... };                                   // its properties and events
//   void Create(const CreateArgs& args, const CreateContext& where);
// and, in CreateArgs, optionally `int TabOrder` (its place among its siblings) and
// `std::vector<ComponentDescription> Children` (the components it holds).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "forms/Form.h"
#include "forms/Types.h"

#define FORMS_FIELD(Form, Member) ::forms::Field(#Member, &Form::Member)

namespace forms {

class TControl;

// A handler of the form: a member function of the form's class, given as &TMyForm::OkBtnClick.
class TNotifyEvent {
 public:
  TNotifyEvent() = default;
  // Converts, so that an entry reads .OnClick = &TMyForm::OkBtnClick.
  template <class F>
  TNotifyEvent(void (F::*handler)()) : bind_(handler ? Binder<F>(handler) : Bind{}) {
    static_assert(std::is_base_of_v<TForm, F>, "a handler is a member function of a form class");
  }

  explicit operator bool() const { return static_cast<bool>(bind_); }
  // The handler called on `form`; empty when there is none. Throws forms::Exception when `form`
  // is not of the handler's class.
  std::function<void()> BindTo(TForm& form) const { return bind_ ? bind_(form) : nullptr; }

 private:
  using Bind = std::function<std::function<void()>(TForm&)>;
  template <class F>
  static Bind Binder(void (F::*handler)()) {
    return [handler](TForm& form) -> std::function<void()> {
      auto* self = dynamic_cast<F*>(&form);
      if (!self) {
        throw Exception("A handler of another form class");
      }
      return [self, handler] { (self->*handler)(); };
    };
  }
  Bind bind_;
};

// Where a component is being created: its form, the window its windows go into, and the control
// made just before it among its siblings (nullptr for the first one, or after a component that
// has no window).
struct CreateContext {
  TForm& Form;
  HWND Parent = nullptr;
  const TControl* Previous = nullptr;
};

// A field of form class F that holds a component of class C, with the field's name.
template <class F, class C>
struct FieldRef {
  std::string_view Name;
  C F::*Pointer = nullptr;
};

template <class F, class C>
constexpr FieldRef<F, C> Field(std::string_view name, C F::*pointer) {
  return {name, pointer};
}

// One entry of a description: a field and the creation arguments of its class,
//   {FORMS_FIELD(TMyForm, OkBtn), {.Bounds = {8, 8, 75, 25}, .Caption = L"OK"}}
class ComponentDescription {
 public:
  template <class F, class C>
  ComponentDescription(FieldRef<F, C> field, typename C::CreateArgs args)
      : name_(field.Name), entry_(std::make_shared<Entry<F, C>>(field.Pointer, std::move(args))) {}

  std::string_view Name() const { return name_; }
  // Its place among its siblings; -1 puts it after the numbered ones.
  int TabOrder() const { return entry_->TabOrder(); }
  // The components it holds (empty unless it is a container).
  const std::vector<ComponentDescription>& Children() const { return entry_->Children(); }
  // The bound field of `form`, or nullptr when the entry names no field or `form` is not of the
  // field's class.
  const void* Object(TForm& form) const { return entry_->Object(form); }
  // Creates the component on where.Form; returns it when it is a control, else nullptr.
  TControl* Create(const CreateContext& where) const { return entry_->Create(where); }
  // The creation arguments, when the component is of class C; else nullptr. For tools that read
  // a layout.
  template <class C>
  const typename C::CreateArgs* ArgsOf() const {
    const auto* kind = dynamic_cast<const Kind<C>*>(entry_.get());
    return kind ? &kind->Args : nullptr;
  }

 private:
  struct AnyEntry {
    virtual ~AnyEntry() = default;
    virtual int TabOrder() const = 0;
    virtual const std::vector<ComponentDescription>& Children() const = 0;
    virtual const void* Object(TForm& form) const = 0;
    virtual TControl* Create(const CreateContext& where) const = 0;
  };

  template <class C>
  struct Kind : AnyEntry {
    explicit Kind(typename C::CreateArgs args) : Args(std::move(args)) {}
    int TabOrder() const override {
      if constexpr (requires(const typename C::CreateArgs& a) { a.TabOrder; }) {
        return Args.TabOrder;
      } else {
        return -1;
      }
    }
    const std::vector<ComponentDescription>& Children() const override {
      if constexpr (requires(const typename C::CreateArgs& a) { a.Children; }) {
        return Args.Children;
      } else {
        static const std::vector<ComponentDescription> none;
        return none;
      }
    }
    typename C::CreateArgs Args;
  };

  template <class F, class C>
  struct Entry final : Kind<C> {
    Entry(C F::*pointer, typename C::CreateArgs args)
        : Kind<C>(std::move(args)), Pointer(pointer) {}
    C* Field(TForm& form) const {
      auto* self = dynamic_cast<F*>(&form);
      return self && Pointer ? &(self->*Pointer) : nullptr;
    }
    const void* Object(TForm& form) const override { return Field(form); }
    TControl* Create(const CreateContext& where) const override {
      C* component = Field(where.Form);
      if (!component) {
        throw Exception("A component bound to no field of its form");
      }
      component->Create(this->Args, where);
      if constexpr (std::is_base_of_v<TControl, C>) {
        return component;
      } else {
        return nullptr;
      }
    }
    C F::*Pointer;
  };

  std::string_view name_;
  std::shared_ptr<const AnyEntry> entry_;
};

struct FormDescription {
  std::string_view Name;  // e.g. "ConfigForm"
  std::wstring_view Caption{};
  TBorderStyle BorderStyle = bsSizeable;
  TFormStyle FormStyle = fsNormal;
  TPosition Position = poDesigned;
  TColor Color = clBtnFace;
  int Left = 0, Top = 0;                  // device pixels, used with poDesigned
  int ClientWidth = 0, ClientHeight = 0;  // at 96 dpi
  TNotifyEvent OnCreate{};
  TNotifyEvent OnShow{};
  TNotifyEvent OnHide{};
  TNotifyEvent OnPaint{};  // after the background is erased; draws on Canvas()
  std::vector<ComponentDescription> Components{};
};

namespace detail {

// Creates components in `parent`, in tab order: the numbered ones first, then the others in the
// order of the description.
void CreateComponents(TForm& form, const std::vector<ComponentDescription>& components,
                      HWND parent);

}  // namespace detail
}  // namespace forms
