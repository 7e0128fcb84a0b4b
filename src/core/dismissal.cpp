#include "dismissal.h"

namespace {

bool MovedTooFar(std::intptr_t lParam, CursorPoint start) {
  const auto bits = static_cast<std::uintptr_t>(lParam);
  const std::int64_t x = static_cast<std::int64_t>(bits & 0xFFFF);
  const std::int64_t y = static_cast<std::int64_t>((bits >> 16) & 0xFFFF);
  const std::int64_t dx = x - start.x;
  const std::int64_t dy = y - start.y;
  return dx > kMouseMoveTolerance || -dx > kMouseMoveTolerance || dy > kMouseMoveTolerance ||
         -dy > kMouseMoveTolerance;
}

}  // namespace

FilterAction FilterDecision(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                            CursorPoint startCursorPos) {
  switch (message) {
    case kWmDestroy:
    case kWmKeyDown:
    case kWmKeyUp:
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown:
      return FilterAction::Dismiss;
    case kWmActivate:
    case kWmActivateApp:
    case kWmNcActivate:
      return wParam == 0 ? FilterAction::Dismiss : FilterAction::None;
    case kWmSetCursor:
      return FilterAction::HideCursor;
    case kWmMouseMove:
      return MovedTooFar(lParam, startCursorPos) ? FilterAction::Dismiss : FilterAction::None;
    default:
      return FilterAction::None;
  }
}
