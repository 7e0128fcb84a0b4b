// The desktop picture a wipe puts back when the background is "desktop": where it comes from for
// each kind of window, and how it fits a screen.
#pragma once

#include <X11/Xlib.h>

#include "hack_options.h"
#include "surface.h"
#include "target_window.h"
#include "x_error_trap.h"

// Takes the picture for the hack's start on the target; an empty surface means black:
// - when the daemon or its settings program runs the hack, what XScreenSaver's own image loader
//   gives as the user's settings allow: the daemon's screenshot, the window's part of it, or one
//   of the user's images covering the window; black, said once on stderr, when they allow none;
// - elsewhere the whole screen as it is: for our own window, taken before the window exists.
// A stop signal that comes while the loader runs is left for the event loop.
Surface CaptureDesktop(const TargetWindow& target, int stopDescriptor, XErrorTrap& trap);

// Whether the picture is scaled to each screen rather than drawn at its size from the corner: in a
// given window, such as a settings program's small preview.
bool ScalesToScreen(DrawTarget kind);

// The part of the picture scaled to width x height, each pixel the source pixel its centre falls
// on.
Surface ScaledPart(const Surface& picture, const PixelRect& part, int width, int height);

// The whole picture scaled to width x height.
Surface ScaledPicture(const Surface& picture, int width, int height);

// The part of the picture scaled to cover width x height with its shape kept: the middle of the
// part, cut to the target's shape, as a picture covers a screen of another shape.
Surface CoveringPicture(const Surface& picture, const PixelRect& part, int width, int height);
