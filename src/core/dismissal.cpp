/*
 * Turns one input event into an action without keeping state: the caller supplies the pointer's
 * starting position and carries out the result.
 */
#include "dismissal.h"

namespace {

bool MovedTooFar(ScreenPoint position, ScreenPoint start) {
  // Widened before subtracting, so neither the difference nor its negation can overflow.
  const std::int64_t dx = static_cast<std::int64_t>(position.x) - start.x;
  const std::int64_t dy = static_cast<std::int64_t>(position.y) - start.y;
  // From x = 100, a move to 105 keeps the saver and 106 dismisses it.
  return dx > kMouseMoveTolerance || -dx > kMouseMoveTolerance || dy > kMouseMoveTolerance ||
         -dy > kMouseMoveTolerance;
}

}  // namespace

InputAction FilterDecision(const InputEvent& event, ScreenPoint startCursorPos) {
  switch (event.kind) {
    case InputKind::Key:
    case InputKind::Deactivate:
    case InputKind::Destroy:
      return InputAction::Dismiss;
    case InputKind::Button:
      return event.button == MouseButton::Other ? InputAction::Ignore : InputAction::Dismiss;
    case InputKind::PointerMove:
      return MovedTooFar(event.position, startCursorPos) ? InputAction::Dismiss
                                                         : InputAction::Ignore;
    case InputKind::SetCursor:
      return InputAction::HideCursor;
  }
  return InputAction::Ignore;
}
