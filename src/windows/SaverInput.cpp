/*
 * Maps one window message to the core's input event and keeps no state. The saver's message filter
 * passes each event on to FilterDecision and leaves a message alone when the result is nullopt.
 */
#include "SaverInput.h"

std::optional<InputEvent> SaverInputEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      return InputEvent{.kind = InputKind::Destroy};
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
      // wParam 0: the window or the program loses activation; anything else gains it.
      if (wParam == 0) {
        return InputEvent{.kind = InputKind::Deactivate};
      }
      return std::nullopt;
    case WM_SETCURSOR:
      return InputEvent{.kind = InputKind::SetCursor};
    case WM_KEYDOWN:
    case WM_KEYUP:
      return InputEvent{.kind = InputKind::Key};
    // Button presses count but releases do not, whereas a key counts both ways.
    case WM_LBUTTONDOWN:
      return InputEvent{.kind = InputKind::Button, .button = MouseButton::Left};
    case WM_MBUTTONDOWN:
      return InputEvent{.kind = InputKind::Button, .button = MouseButton::Middle};
    case WM_RBUTTONDOWN:
      return InputEvent{.kind = InputKind::Button, .button = MouseButton::Right};
    // An lParam of 0x00640190 gives x = 0x0190 = 400 and y = 0x0064 = 100.
    case WM_MOUSEMOVE:
      return InputEvent{.kind = InputKind::PointerMove,
                        .position = {static_cast<std::int32_t>(LOWORD(lParam)),
                                     static_cast<std::int32_t>(HIWORD(lParam))}};
    default:
      return std::nullopt;
  }
}
