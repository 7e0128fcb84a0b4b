#include "target_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>

#include "x_image.h"

namespace {

constexpr int kOwnWindowWidth = 800;
constexpr int kOwnWindowHeight = 600;

}  // namespace

TargetWindow::TargetWindow(Display* display, XErrorTrap& trap)
    : display_(display),
      trap_(trap),
      protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {}

std::optional<std::string> TargetWindow::PlanOwn(const HackOptions& options) {
  const int screen = DefaultScreen(display_);
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  colours_ = std::make_unique<ColourConverter>(display_, visual_, depth_,
                                               DefaultColormap(display_, screen));
  const int screenWidth = DisplayWidth(display_, screen);
  const int screenHeight = DisplayHeight(display_, screen);
  width_ = options.fullscreen ? screenWidth : std::min(kOwnWindowWidth, screenWidth);
  height_ = options.fullscreen ? screenHeight : std::min(kOwnWindowHeight, screenHeight);
  return DrawingAreaProblem(width_, height_);
}

void TargetWindow::CreateOwn(const HackOptions& options) {
  const int screen = DefaultScreen(display_);
  const Window root = RootWindow(display_, screen);
  // An empty cursor over the window, as the saver hides the pointer.
  const char noBits[1] = {0};
  const Pixmap empty = XCreateBitmapFromData(display_, root, noBits, 1, 1);
  XColor black{};
  blankCursor_ =
      CursorHandle(display_, XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0));
  XFreePixmap(display_, empty);

  XSetWindowAttributes attributes{};
  unsigned long mask = CWEventMask | CWCursor | CWColormap;
  // Over black the window starts black; over the desktop it keeps what the screen showed, which
  // is the picture, until the first put.
  if (options.blackBackground) {
    attributes.background_pixel = BlackPixel(display_, screen);
    mask |= CWBackPixel;
  } else {
    attributes.background_pixmap = None;
    mask |= CWBackPixmap;
  }
  attributes.event_mask =
      StructureNotifyMask | ExposureMask | KeyPressMask | ButtonPressMask | PointerMotionMask;
  attributes.cursor = blankCursor_.Get();
  attributes.colormap = DefaultColormap(display_, screen);
  window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 0, depth_, InputOutput, visual_, mask,
                          &attributes);
  created_ = WindowHandle(display_, window_);
  own_ = true;

  XStoreName(display_, window_, "Vintrella");
  XClassHint classHint{const_cast<char*>("vintrella"), const_cast<char*>("Vintrella")};
  XSetClassHint(display_, window_, &classHint);
  XSetWMProtocols(display_, window_, &deleteWindow_, 1);
  const auto pid = static_cast<long>(getpid());
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  if (options.fullscreen) {
    const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&fullscreen), 1);
  }
  gc_ = GcHandle(display_, XCreateGC(display_, window_, 0, nullptr));
  XSetGraphicsExposures(display_, gc_.Get(), False);
  XMapWindow(display_, window_);
}

std::optional<std::string> TargetWindow::Attach(const HackOptions& options) {
  window_ = options.windowId != 0 ? options.windowId : DefaultRootWindow(display_);
  XWindowAttributes attributes;
  const unsigned long serial = NextRequest(display_);
  const Status found = XGetWindowAttributes(display_, window_, &attributes);
  if (trap_.Failed(serial) || found == 0) {
    return "there is no window " + HexId(window_);
  }
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  width_ = attributes.width;
  height_ = attributes.height;
  if (auto problem = DrawingAreaProblem(width_, height_)) {
    return problem;
  }
  colours_ = std::make_unique<ColourConverter>(display_, visual_, depth_, attributes.colormap);
  underDaemon_ = options.target == DrawTarget::SaverWindow && options.windowId != 0;
  if (options.target == DrawTarget::SaverWindow && !underDaemon_) {
    const Atom version = XInternAtom(display_, "_SCREENSAVER_VERSION", True);
    int count = 0;
    Atom* names = XListProperties(display_, window_, &count);
    underDaemon_ = version != None && std::find(names, names + count, version) != names + count;
    if (names != nullptr) {
      XFree(names);
    }
  }
  // Only what several clients may watch at once: the window's size, end and exposures.
  XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
  gc_ = GcHandle(display_, XCreateGC(display_, window_, 0, nullptr));
  XSetGraphicsExposures(display_, gc_.Get(), False);
  return std::nullopt;
}

bool TargetWindow::IsCloseRequest(const XClientMessageEvent& message) const {
  return own_ && message.window == window_ && message.message_type == protocols_ &&
         static_cast<Atom>(message.data.l[0]) == deleteWindow_;
}
