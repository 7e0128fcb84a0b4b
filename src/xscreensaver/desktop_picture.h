// The desktop picture a wipe puts back when the background is "desktop": where it comes from for
// each kind of window, and how it fits a screen.
#pragma once

#include <X11/Xlib.h>

#include "hack_options.h"
#include "surface.h"
#include "target_window.h"
#include "x_error_trap.h"

// Takes the picture for the hack's start on the target; an empty surface means black:
// - under the daemon, only the daemon's own grab of the desktop, the part the window shows, and
//   only when the daemon's "Grab Desktop Images" allows it: the user's setting decides whether
//   the desktop is seen, on a locked screen too;
// - elsewhere the whole screen as it is: for our own window, taken before the window exists.
Surface CaptureDesktop(const TargetWindow& target, XErrorTrap& trap);

// Whether the picture is scaled to each screen rather than drawn at its size from the corner: in a
// given window, such as a settings program's small preview.
bool ScalesToScreen(DrawTarget kind);

// The picture scaled to width x height, each pixel the source pixel its centre falls on.
Surface ScaledPicture(const Surface& picture, int width, int height);
