// What the running saver's message filter does with one queued message.
#pragma once

#include <cstdint>

// The window messages the filter looks at (their Win32 numbers).
inline constexpr std::uint32_t kWmDestroy = 0x0002;
inline constexpr std::uint32_t kWmActivate = 0x0006;
inline constexpr std::uint32_t kWmActivateApp = 0x001C;
inline constexpr std::uint32_t kWmSetCursor = 0x0020;
inline constexpr std::uint32_t kWmNcActivate = 0x0086;
inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmKeyUp = 0x0101;
inline constexpr std::uint32_t kWmMouseMove = 0x0200;
inline constexpr std::uint32_t kWmLButtonDown = 0x0201;
inline constexpr std::uint32_t kWmRButtonDown = 0x0204;
inline constexpr std::uint32_t kWmMButtonDown = 0x0207;

// How far the pointer may move from where it was at the start, on each axis, and keep the saver.
inline constexpr std::int32_t kMouseMoveTolerance = 5;

enum class FilterAction {
  None,
  Dismiss,     // hide the saver window, then close it
  HideCursor,  // set the form's cursor to the empty one
};

struct CursorPoint {
  std::int32_t x;
  std::int32_t y;
};

// The decision for one message; wParam and lParam as the message carries them. A mouse move's
// position is the low and high 16 bits of lParam, each unsigned, compared with startCursorPos.
FilterAction FilterDecision(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                            CursorPoint startCursorPos);
