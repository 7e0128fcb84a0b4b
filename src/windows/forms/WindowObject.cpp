/*
 * Ties each window to its object through GWLP_USERDATA. Messages that come before WM_NCCREATE find
 * no object and get the default handling, and an exception from Message is stopped here because it
 * must not unwind through the system's calling code.
 */
#include "forms/WindowObject.h"

#include <exception>

#include "forms/Application.h"

namespace forms::detail {

LRESULT CALLBACK WindowObject::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<WindowObject*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->WindowCreated(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WindowObject*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    // Cleared first, so that a message sent while WindowDestroyed runs gets the default handling;
    // self is not used after that call.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->WindowDestroyed(window);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    return self->Message(message, wParam, lParam);
  } catch (const std::exception& e) {
    Application.ShowException(e);
    return 0;
  }
}

}  // namespace forms::detail
