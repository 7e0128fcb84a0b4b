// What the running saver does with one input event: go on, hide the pointer, or go away. The
// events are the core's own; each host maps its window system's input onto them.
#pragma once

#include <cstdint>

// A position on the screen, in pixels from its top-left corner.
struct ScreenPoint {
  std::int32_t x;
  std::int32_t y;
};

enum class InputKind {
  Key,          // a key pressed or released
  Button,       // a mouse button pressed; which one is in `button`
  PointerMove,  // the pointer moved; where to is in `position`
  Deactivate,   // the saver's window or program is no longer the active one
  Destroy,      // the saver's window is being destroyed
  SetCursor,    // the window system asks for the pointer's shape over the saver
};

enum class MouseButton {
  Left,
  Middle,
  Right,
  Other,  // a wheel step, a side button
};

struct InputEvent {
  InputKind kind;
  MouseButton button = MouseButton::Left;  // Button
  ScreenPoint position{};                  // PointerMove
};

// How far the pointer may move from where it was at the start, on each axis, and keep the saver.
inline constexpr std::int32_t kMouseMoveTolerance = 5;

enum class InputAction {
  Ignore,
  Dismiss,     // the saver goes away
  HideCursor,  // the pointer over the saver is made invisible
};

// The decision for one event: a key, the left, middle or right button, the end of activation or
// of the window dismiss; so does the pointer once it is more than kMouseMoveTolerance pixels from
// startCursorPos on either axis.
InputAction FilterDecision(const InputEvent& event, ScreenPoint startCursorPos);
