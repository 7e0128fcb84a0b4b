// The queued messages the running saver watches, as the core's input events: the Win32 message
// numbers and the reading of their parameters stay here.
#pragma once

#include <windows.h>

#include <optional>

#include "dismissal.h"

// The event one message stands for, or none for a message the saver does not watch. A mouse
// move's position is the low and high 16 bits of lParam, each unsigned: the window covers the
// screen from (0, 0), so they are screen coordinates.
std::optional<InputEvent> SaverInputEvent(UINT message, WPARAM wParam, LPARAM lParam);
