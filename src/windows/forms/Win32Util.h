// The form layer's Win32 utilities: an owner for each kind of handle (GdiObject, UniqueHandle, and
// within the layer UniqueWindow), all made from one template, and the layer's internal helpers
// (checks, text, scoped DCs, dpi scaling).
#pragma once

#include <windows.h>

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "forms/Types.h"

namespace forms {
namespace detail {

// A Win32 call that must not fail: a failure is a programming error, caught in debug builds.
inline void Verify([[maybe_unused]] bool ok) {
  assert(ok && "Win32 call failed");
}

// The count behind LiveGdiObjects; kept by GdiObject alone.
void GdiCreated();
void GdiDeleted();

// The one owning type behind the handle owners below: holds a handle of Kind::Handle, takes it
// in through Kind::Adopt (which says "empty" with null) and lets go of it through Kind::Release,
// once. Movable, not copyable; a moved-from or default owner holds nothing.
template <class Kind>
class Owner {
 public:
  using Handle = typename Kind::Handle;

  Owner() = default;
  // Takes a freshly made handle; a creation that failed leaves the owner empty.
  explicit Owner(Handle handle) noexcept : handle_(Kind::Adopt(handle)) {}
  ~Owner() { Reset(); }
  Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Lets go of the handle now; the owner is empty afterwards.
  void Reset() {
    if (handle_) {
      Kind::Release(std::exchange(handle_, nullptr));
    }
  }

 private:
  Handle handle_ = nullptr;
};

// A pen, brush, font or bitmap (DeleteObject), or a DC the layer created (DeleteDC), counted
// while it lives.
template <class T>
struct GdiKind {
  static_assert(std::is_pointer_v<T>, "a GDI handle type such as HPEN or HDC");
  using Handle = T;
  static T Adopt(T object) {
    if (object) {
      GdiCreated();
    }
    return object;
  }
  static void Release(T object) {
    if constexpr (std::is_same_v<T, HDC>) {
      Verify(DeleteDC(object) != 0);
    } else {
      Verify(DeleteObject(object) != 0);
    }
    GdiDeleted();
  }
};

// A kernel handle (CloseHandle); a creation that failed gives null or INVALID_HANDLE_VALUE.
struct KernelKind {
  using Handle = HANDLE;
  static HANDLE Adopt(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }
  static void Release(HANDLE handle) { Verify(CloseHandle(handle) != 0); }
};

// A window that nothing else destroys, such as a message-only window (DestroyWindow).
struct WindowKind {
  using Handle = HWND;
  static HWND Adopt(HWND window) { return window; }
  static void Release(HWND window) { DestroyWindow(window); }
};

}  // namespace detail

// Owns one GDI object: deleted with its owner (Reset), counted while it lives (LiveGdiObjects).
// A DC must hold none of its own objects selected when it goes, and a pen, brush, font or bitmap
// must not be selected into a DC.
template <class T>
using GdiObject = detail::Owner<detail::GdiKind<T>>;

// Owns a kernel handle: closed with its owner (Reset).
using UniqueHandle = detail::Owner<detail::KernelKind>;

namespace detail {

// The owner of a GDI object just created; throws forms::Exception when the system could not make
// it.
template <class T>
GdiObject<T> Created(T object) {
  GdiObject<T> owner(object);
  if (!owner) {
    throw Exception("Out of system resources");
  }
  return owner;
}

// Owns a window of the layer's own (TTimer's message-only window).
using UniqueWindow = Owner<WindowKind>;

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);

// Window text of any window.
std::wstring WindowText(HWND window);

// The screen's DC (GetDC(nullptr)) for the time of a scope.
class ScreenDC {
 public:
  ScreenDC();
  ~ScreenDC();
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects an object into a DC and puts the previous one back at the end of the scope.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {
    Verify(old_ != nullptr && old_ != HGDI_ERROR);
  }
  ~SelectScope() { SelectObject(dc_, old_); }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A length given at 96 dpi, in device pixels at `dpi`.
inline int Scale(int length, int dpi) {
  return MulDiv(length, dpi, 96);
}

// Bounds given at 96 dpi as device pixels at `dpi`: the edges scale, and the width and height are
// their differences, so that neighbours stay neighbours.
inline RECT ScaleBounds(const TBounds& b, int dpi) {
  return RECT{Scale(b.Left, dpi), Scale(b.Top, dpi), Scale(b.Left + b.Width, dpi),
              Scale(b.Top + b.Height, dpi)};
}

// Registers a window class once per process; throws forms::Exception when that fails.
void RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor);

// The module the layer runs in.
HINSTANCE Instance();

}  // namespace detail
}  // namespace forms
