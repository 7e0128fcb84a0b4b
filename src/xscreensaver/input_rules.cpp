/*
 * Decides whether an input event ends our own window by restating it as a Windows key or mouse
 * message and asking FilterDecision, so the dismissal rule itself is not repeated here.
 */
#include "input_rules.h"

#include "dismissal.h"

bool EndsOwnWindow(const InputEvent& event, PointerPosition start) {
  std::uint32_t message = 0;
  std::intptr_t position = 0;
  switch (event.kind) {
    case InputKind::Key:
      message = kWmKeyDown;
      break;
    case InputKind::Button:
      message = event.button == 1   ? kWmLButtonDown
                : event.button == 2 ? kWmMButtonDown
                : event.button == 3 ? kWmRButtonDown
                                    : 0;
      break;
    case InputKind::Pointer:
      // The masks keep a negative coordinate out of the other half: x = -1 and y = 2 pack to
      // 0x0002FFFF.
      message = kWmMouseMove;
      // Where the message carries the position: x in the low 16 bits, y in the high.
      position =
          static_cast<std::intptr_t>((static_cast<unsigned>(event.pointer.x) & 0xFFFFu) |
                                     ((static_cast<unsigned>(event.pointer.y) & 0xFFFFu) << 16));
      break;
  }
  return FilterDecision(message, 0, position, CursorPoint{start.x, start.y}) ==
         FilterAction::Dismiss;
}
