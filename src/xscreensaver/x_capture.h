// What a window or a pixmap holds, read back from the server as the core's pixels.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "surface.h"
#include "x_colours.h"
#include "x_error_trap.h"

// What a drawable shows (a window) or holds (a pixmap), from its top-left corner, as 0x00RRGGBB
// pixels, read through the converter of its visual; none when the server refuses, as it does for
// a window that is not viewable.
std::optional<Surface> CaptureDrawable(Display* display, Drawable drawable, int width, int height,
                                       ColourConverter& colours, XErrorTrap& trap);
