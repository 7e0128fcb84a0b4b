// Which input ends the hack in its own window: the saver's rules, for X's events. Portable, and
// apart from the core's header, whose names X's macros would clash with.
#pragma once

struct PointerPosition {
  int x;
  int y;
};

enum class InputKind { Key, Button, Pointer };

struct InputEvent {
  InputKind kind;
  unsigned button = 0;        // Button: X's button number, 1 left .. 3 right, 4 up 5 down
  PointerPosition pointer{};  // Pointer: where it moved to, on the screen
};

// A key, the left, middle or right button (not the wheel), or the pointer more than 5 pixels
// from where it was at the start on either axis.
bool EndsOwnWindow(const InputEvent& event, PointerPosition start);
