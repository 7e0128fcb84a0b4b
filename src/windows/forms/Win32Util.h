// The form layer's Win32 utilities: one owning type per kind of handle (GDI objects, kernel
// handles, windows), and the layer's internal helpers (checks, text, scoped DCs, dpi scaling).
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

}  // namespace detail

// Owns one GDI object: a pen, brush, font or bitmap (DeleteObject), or a DC the layer created
// (DeleteDC). It is deleted with its owner and counted while it lives (LiveGdiObjects). Movable,
// not copyable; a moved-from or default owner holds nothing.
template <class T>
class GdiObject {
  static_assert(std::is_pointer_v<T>, "a GDI handle type such as HPEN or HDC");

 public:
  GdiObject() = default;
  // Takes a freshly created object; null (a creation that failed) leaves the owner empty.
  explicit GdiObject(T object) noexcept : object_(object) {
    if (object_) {
      detail::GdiCreated();
    }
  }
  ~GdiObject() { Reset(); }
  GdiObject(GdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) {
      Reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  T Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Deletes the object now; the owner is empty afterwards. A DC must hold none of the caller's
  // objects selected, and a pen, brush, font or bitmap must not be selected into a DC.
  void Reset() {
    if (!object_) {
      return;
    }
    if constexpr (std::is_same_v<T, HDC>) {
      detail::Verify(DeleteDC(object_) != 0);
    } else {
      detail::Verify(DeleteObject(object_) != 0);
    }
    detail::GdiDeleted();
    object_ = nullptr;
  }

 private:
  T object_ = nullptr;
};

// Owns a kernel handle (CloseHandle). Empty when the creation failed, whether the call reports
// that as null or as INVALID_HANDLE_VALUE. Movable, not copyable.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) noexcept
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  // Closes the handle now; the owner is empty afterwards.
  void Close() {
    if (handle_) {
      detail::Verify(CloseHandle(handle_) != 0);
      handle_ = nullptr;
    }
  }

 private:
  HANDLE handle_ = nullptr;
};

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

// Owns a window that nothing else destroys (a message-only window): DestroyWindow. Not copyable.
class UniqueWindow {
 public:
  explicit UniqueWindow(HWND window) noexcept : window_(window) {}
  ~UniqueWindow() {
    if (window_) {
      DestroyWindow(window_);
    }
  }
  UniqueWindow(const UniqueWindow&) = delete;
  UniqueWindow& operator=(const UniqueWindow&) = delete;
  HWND Get() const { return window_; }

 private:
  HWND window_;
};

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
