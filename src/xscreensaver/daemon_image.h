// The picture XScreenSaver's own image loader, xscreensaver-getimage, gives a hack that the daemon
// or its settings program runs: the loader applies the user's choices (Grab Desktop Images,
// Choose Random Images and the folder) exactly as the daemon reads them, so the hack never decides
// them itself.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>

#include "surface.h"
#include "target_window.h"
#include "x_error_trap.h"

// Which of the sources that the user allowed the loader took.
enum class DaemonImageSource {
  Desktop,   // the daemon's screenshot, the window's part of it
  File,      // a picture from the user's folder, covering the window
  NoSource,  // no source allowed: the loader drew its colour bars, which are not ours to show
  Failed,    // the loader could not be run or gave nothing in time
  Stopped,   // a stop signal came first: the hack is ending, and nothing need be said
};

struct DaemonImage {
  DaemonImageSource source = DaemonImageSource::NoSource;
  Surface picture{0, 0};  // Desktop and File: at the window's size; else empty (black)
  std::string detail;     // Failed: why, for the one line on stderr
};

// Where the loader put a file's picture inside the pixmap: its "WxH+X+Y" property, or none
// for any other text.
std::optional<PixelRect> ParseImageGeometry(std::string_view text);

// Runs the loader on the target window with a pixmap of the window's size and depth, waiting at
// most a few seconds; a stop signal that comes meanwhile ends the wait, and stays for the event
// loop to take.
DaemonImage LoadDaemonImage(const TargetWindow& target, int stopDescriptor, XErrorTrap& trap);
