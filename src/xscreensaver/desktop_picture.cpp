#include "desktop_picture.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "daemon_settings.h"
#include "x_capture.h"
#include "x_colours.h"
#include "x_image.h"

namespace {

// Where Debian's daemon keeps the defaults of its settings.
constexpr const char* kDaemonDefaults = "/etc/X11/app-defaults/XScreenSaver";

Surface OrBlack(std::optional<Surface> picture) {
  return picture ? std::move(*picture) : Surface(0, 0);
}

Surface RootPicture(Display* display, XErrorTrap& trap) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  if (DrawingAreaProblem(attributes.width, attributes.height)) {
    return Surface(0, 0);
  }
  ColourConverter colours(display, attributes.visual, attributes.depth, attributes.colormap);
  return OrBlack(
      CaptureDrawable(display, root, attributes.width, attributes.height, colours, trap));
}

// The pixmap the daemon names on its window as its grab of the desktop, or None.
Pixmap DaemonGrab(Display* display, Window window) {
  const Atom screenshot = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", True);
  if (screenshot == None) {
    return None;
  }
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(display, window, screenshot, 0, 1, False, XA_PIXMAP, &type,
                                      &format, &items, &remaining, &data);
  Pixmap pixmap = None;
  if (read == Success && type == XA_PIXMAP && format == 32 && items == 1) {
    pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) {
    XFree(data);
  }
  return pixmap;
}

Surface DaemonPicture(const TargetWindow& target, XErrorTrap& trap) {
  Display* display = target.GetDisplay();
  const Pixmap pixmap = DaemonGrab(display, target.Id());
  if (pixmap == None) {
    return Surface(0, 0);
  }
  Window ignoredRoot;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  const unsigned long serial = NextRequest(display);
  const Status known =
      XGetGeometry(display, pixmap, &ignoredRoot, &x, &y, &width, &height, &border, &depth);
  if (trap.Failed(serial) || known == 0 || static_cast<int>(depth) != target.Depth()) {
    return Surface(0, 0);
  }
  // Only the part the window shows: the pixmap may be any size a client made it.
  return OrBlack(CaptureDrawable(display, pixmap, std::min(static_cast<int>(width), target.Width()),
                                 std::min(static_cast<int>(height), target.Height()),
                                 target.Colours(), trap));
}

}  // namespace

Surface CaptureDesktop(const TargetWindow& target, XErrorTrap& trap) {
  if (!target.UnderDaemon()) {
    return RootPicture(target.GetDisplay(), trap);
  }
  // The daemon grabs the screen for its own use whatever the setting says; its hacks are to
  // show the grab only when the user allows it.
  const char* home = std::getenv("HOME");
  const std::filesystem::path userFile =
      home != nullptr ? std::filesystem::path(home) / ".xscreensaver" : std::filesystem::path();
  if (!DesktopGrabAllowed(userFile, kDaemonDefaults)) {
    return Surface(0, 0);
  }
  return DaemonPicture(target, trap);
}

bool ScalesToScreen(DrawTarget kind) {
  return kind == DrawTarget::GivenWindow;
}

Surface ScaledPicture(const Surface& picture, int width, int height) {
  Surface scaled(width, height);
  if (picture.Width() == 0 || picture.Height() == 0) {
    return scaled;
  }
  for (int y = 0; y < height; ++y) {
    const auto sourceY =
        static_cast<int>((2 * static_cast<std::int64_t>(y) + 1) * picture.Height() /
                         (2 * static_cast<std::int64_t>(height)));
    const std::uint32_t* source = picture.Row(sourceY);
    std::uint32_t* row = scaled.Row(y);
    for (int x = 0; x < width; ++x) {
      row[x] = source[(2 * static_cast<std::int64_t>(x) + 1) * picture.Width() /
                      (2 * static_cast<std::int64_t>(width))];
    }
  }
  return scaled;
}
