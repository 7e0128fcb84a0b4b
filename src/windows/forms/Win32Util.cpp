/*
 * Keeps the count of live GDI objects, converts text between UTF-8 and UTF-16, and wraps the
 * screen DC and window class registration. The conversions and WindowText ask for the length first
 * and then fill a buffer made to fit.
 */
#include "forms/Win32Util.h"

namespace forms {
namespace {

int& LiveCount() {
  static int count = 0;
  return count;
}

}  // namespace

int LiveGdiObjects() {
  return LiveCount();
}

namespace detail {

void GdiCreated() {
  ++LiveCount();
}

void GdiDeleted() {
  --LiveCount();
}

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int size = static_cast<int>(utf8.size());
  // This call only measures. The size is passed explicitly, so no terminator is counted: a
  // two-byte UTF-8 letter gives a length of 1. A size of 0 would make the call fail, hence the
  // early return for empty text.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  // The length asked for first may exceed what is copied, so the copy's own count decides.
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

ScreenDC::ScreenDC() : dc_(GetDC(nullptr)) {
  if (!dc_) {
    throw Exception("Out of system resources");
  }
}

ScreenDC::~ScreenDC() {
  ReleaseDC(nullptr, dc_);
}

HINSTANCE Instance() {
  return GetModuleHandleW(nullptr);
}

void RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered keeps the procedure, style and cursor of its first registration;
  // those passed now are ignored.
  if (GetClassInfoExW(Instance(), name, &existing)) {
    return;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = Instance();
  wc.hCursor = cursor;
  wc.lpszClassName = name;
  // Another thread can register the class between the check above and this call, which is as good
  // as success.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Exception("Cannot register window class " + Narrow(name));
  }
}

}  // namespace detail
}  // namespace forms
