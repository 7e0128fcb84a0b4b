// Internal helpers of the form layer: checks, text conversion and scoped GDI objects.
#pragma once

#include <windows.h>

#include <cassert>
#include <string>
#include <string_view>

namespace forms::detail {

// A Win32 call that must not fail: a failure is a programming error, caught in debug builds.
inline void Verify([[maybe_unused]] bool ok) {
  assert(ok && "Win32 call failed");
}

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);

// Window text of any window.
std::wstring WindowText(HWND window);

// The layer's count of GDI objects it has created and not yet deleted (see LiveGdiObjects).
void GdiCreated();
void GdiDeleted();

// A memory DC compatible with another DC, deleted by the destructor.
class MemoryDC {
 public:
  explicit MemoryDC(HDC compatibleWith);
  ~MemoryDC();
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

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

// Registers a window class once per process; throws forms::Exception when that fails.
void RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor);

// The module the layer runs in.
HINSTANCE Instance();

}  // namespace forms::detail
