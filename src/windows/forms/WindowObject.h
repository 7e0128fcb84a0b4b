// How a window of one of the layer's own classes finds its object: the object is CreateWindowEx's
// last argument, kept with the window from WM_NCCREATE until WM_NCDESTROY, and every message in
// between goes to its Message (the BaseWindow way of the Windows classic samples).
#pragma once

#include <windows.h>

namespace forms::detail {

class WindowObject {
 public:
  // The window procedure to register for such a class. An exception that leaves Message is
  // shown by the application's error box, and the message's result is 0.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  WindowObject() = default;
  ~WindowObject() = default;
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;
  // CreateWindowEx's last argument.
  void* CreateWindowParam() { return this; }

 private:
  // WM_NCCREATE, before Message sees it; WM_NCDESTROY, the window's last message.
  virtual void WindowCreated(HWND window) = 0;
  virtual void WindowDestroyed(HWND window) = 0;
  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

}  // namespace forms::detail
