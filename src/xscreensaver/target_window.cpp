#include "target_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "x_image.h"

namespace {

constexpr int kOwnWindowWidth = 800;
constexpr int kOwnWindowHeight = 600;
constexpr int kFallbackRefreshHz = 60;

}  // namespace

TargetWindow::TargetWindow(Display* display, XErrorTrap& trap)
    : display_(display),
      trap_(trap),
      protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {}

// The screen's visual that --visual names; none, with the reason, for an id the screen lacks. A
// screen without TrueColor keeps its default visual.
std::optional<std::string> TargetWindow::ChooseVisual(const VisualChoice& choice) {
  const int screen = DefaultScreen(display_);
  // The defaults are stored first, so they remain in force when the search below finds no
  // TrueColor visual.
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  if (choice.kind == VisualChoice::Kind::Default) {
    return std::nullopt;
  }
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.visualid = choice.id;
  wanted.c_class = TrueColor;
  // Both the id and the class are filled in above, but only the one named in this mask is
  // compared. A visual asked for by id may therefore be of another class than TrueColor.
  const long mask =
      VisualScreenMask | (choice.kind == VisualChoice::Kind::ById ? VisualIDMask : VisualClassMask);
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display_, mask, &wanted, &count);
  const XVisualInfo* best = nullptr;
  // TrueColor: the screen's default when it is one, else the deepest; a 32-bit visual only
  // without another, as it carries an alpha channel that a compositor would take as transparent.
  const auto rank = [&](const XVisualInfo& info) {
    // Pairs compare by their first member, so the default visual beats every other. Among the
    // rest, depth 24 scores 124, depth 30 scores 130 and depth 32 only 32.
    return std::pair{info.visual == DefaultVisual(display_, screen),
                     (info.depth == 32 ? 0 : 100) + info.depth};
  };
  for (int i = 0; i < count; ++i) {
    if (best == nullptr || rank(found[i]) > rank(*best)) {
      best = &found[i];
    }
  }
  if (best != nullptr) {
    visual_ = best->visual;
    depth_ = best->depth;
  }
  if (found != nullptr) {
    XFree(found);
  }
  if (best == nullptr && choice.kind == VisualChoice::Kind::ById) {
    return "there is no visual " + HexId(choice.id) + " on this screen";
  }
  return std::nullopt;
}

// CreateOwn must not follow a refusal: a refused visual returns before colours_ exists, and
// CreateOwn dereferences it.
std::optional<std::string> TargetWindow::PlanOwn(const HackOptions& options) {
  const int screen = DefaultScreen(display_);
  if (auto problem = ChooseVisual(options.visual)) {
    return problem;
  }
  colormap_ = DefaultColormap(display_, screen);
  // A window's colormap must belong to the window's visual, or the server rejects the window with
  // BadMatch. The default colormap fits only the default visual, so another visual gets its own.
  if (visual_ != DefaultVisual(display_, screen)) {
    ownColormap_ = ColormapHandle(
        display_, XCreateColormap(display_, RootWindow(display_, screen), visual_, AllocNone));
    colormap_ = ownColormap_.Get();
  }
  colours_ = std::make_unique<ColourConverter>(display_, visual_, depth_, colormap_);
  const int screenWidth = DisplayWidth(display_, screen);
  const int screenHeight = DisplayHeight(display_, screen);
  if (options.fullscreen) {
    width_ = screenWidth;
    height_ = screenHeight;
  } else {
    // Without a geometry option the window sits at 0,0. The default size shrinks to fit: on a
    // 640x480 screen it is 640x480 rather than 800x600. A size given by the user is not capped
    // here.
    const auto placed = options.geometry.value_or(WindowGeometry{})
                            .On(screenWidth, screenHeight, std::min(kOwnWindowWidth, screenWidth),
                                std::min(kOwnWindowHeight, screenHeight));
    x_ = placed.x;
    y_ = placed.y;
    width_ = placed.width;
    height_ = placed.height;
  }
  return DrawingAreaProblem(width_, height_);
}

void TargetWindow::CreateOwn(const HackOptions& options) {
  const int screen = DefaultScreen(display_);
  const Window root = RootWindow(display_, screen);
  // An empty cursor over the window, as the saver hides the pointer.
  const char noBits[1] = {0};
  // The single zero bit serves as both source and mask. A mask without set bits draws no cursor
  // pixel, so the black passed for both colours never shows.
  const Pixmap empty = XCreateBitmapFromData(display_, root, noBits, 1, 1);
  XColor black{};
  blankCursor_ =
      CursorHandle(display_, XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0));
  // The cursor does not need the pixmap once it has been created, so it can be freed straight
  // away.
  XFreePixmap(display_, empty);

  XSetWindowAttributes attributes{};
  // A border pixel of the window's own visual: the root's would not match another visual.
  unsigned long mask = CWEventMask | CWCursor | CWColormap | CWBorderPixel;
  attributes.border_pixel = colours_->PixelOf(0);
  // Over black the window starts black; over the desktop it keeps what the screen showed, which
  // is the picture, until the first put.
  if (options.blackBackground) {
    attributes.background_pixel = colours_->PixelOf(0);
    mask |= CWBackPixel;
  } else {
    attributes.background_pixmap = None;
    mask |= CWBackPixmap;
  }
  attributes.event_mask =
      StructureNotifyMask | ExposureMask | KeyPressMask | ButtonPressMask | PointerMotionMask;
  attributes.cursor = blankCursor_.Get();
  attributes.colormap = colormap_;
  window_ = XCreateWindow(display_, root, x_, y_, static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 0, depth_, InputOutput, visual_, mask,
                          &attributes);
  // created_ owns the window and window_ is just its id. Attach leaves created_ empty, so a window
  // that belongs to someone else is not destroyed with this object.
  created_ = WindowHandle(display_, window_);
  own_ = true;

  XStoreName(display_, window_, "Vintrella");
  XClassHint classHint{const_cast<char*>("vintrella"), const_cast<char*>("Vintrella")};
  XSetClassHint(display_, window_, &classHint);
  XSetWMProtocols(display_, window_, &deleteWindow_, 1);
  if (options.geometry && !options.fullscreen) {
    // The place and size the user asked for, for the window manager to keep.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x_;
    hints.y = y_;
    hints.width = width_;
    hints.height = height_;
    XSetWMNormalHints(display_, window_, &hints);
  }
  // Xlib takes format 32 property data as an array of long, even where long has 64 bits, hence the
  // widening.
  const auto pid = static_cast<long>(getpid());
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  // The state is written before XMapWindow because window managers read this property when the
  // window is mapped. Afterwards a change has to be requested by a client message to the root.
  if (options.fullscreen) {
    const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&fullscreen), 1);
  }
  gc_ = GcHandle(display_, XCreateGC(display_, window_, 0, nullptr));
  // Otherwise copies made with this context would add GraphicsExpose or NoExpose events to the
  // queue.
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
  if (attributes.c_class == InputOnly) {
    return "window " + HexId(window_) +
           " cannot be drawn on: it is an input-only (InputOnly) window";
  }
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  width_ = attributes.width;
  height_ = attributes.height;
  if (auto problem = DrawingAreaProblem(width_, height_)) {
    return problem;
  }
  colours_ = std::make_unique<ColourConverter>(display_, visual_, depth_, attributes.colormap);
  // The daemon names its window in the environment, or marks the windows it makes with its
  // version; the settings program sets the variable for its preview too.
  underDaemon_ = (options.target == DrawTarget::SaverWindow && options.windowId != 0) ||
                 (options.target == DrawTarget::GivenWindow && options.daemonRuns);
  if (!underDaemon_) {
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

bool TargetWindow::IsCloseKey(XKeyEvent& key) {
  // Index 0 is the keysym without modifiers, so Shift+Q closes the window as well.
  const KeySym symbol = XLookupKeysym(&key, 0);
  return symbol == XK_q || symbol == XK_Escape;
}

bool TargetWindow::IsCloseRequest(const XClientMessageEvent& message) const {
  // Every window manager protocol arrives with the same message type, and the first data item
  // tells which one is meant.
  return own_ && message.window == window_ && message.message_type == protocols_ &&
         static_cast<Atom>(message.data.l[0]) == deleteWindow_;
}

std::chrono::steady_clock::duration TargetWindow::FramePeriod() const {
  int hertz = 0;
  int eventBase = 0;
  int errorBase = 0;
  if (XRRQueryExtension(display_, &eventBase, &errorBase)) {
    if (XRRScreenConfiguration* config = XRRGetScreenInfo(display_, window_)) {
      hertz = XRRConfigCurrentRate(config);
      XRRFreeScreenConfigInfo(config);
    }
  }
  // This also catches the 0 left when RandR or its screen information is unavailable, which would
  // otherwise be a divisor below. At 60 Hz the period is about 16.67 ms.
  if (hertz <= 0 || hertz > 1000) {
    hertz = kFallbackRefreshHz;
  }
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) /
         hertz;
}
