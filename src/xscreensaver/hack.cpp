#include "hack.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "crystal_screen.h"
#include "dismissal.h"
#include "stop_signals.h"
#include "surface.h"
#include "tick_scheduler.h"
#include "x_error_trap.h"
#include "x_image.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOwnWindowWidth = 800;
constexpr int kOwnWindowHeight = 600;
// How long the clean-up after a stop signal may take before the signal ends the hack anyway.
constexpr std::chrono::milliseconds kCleanUpLimit{500};

void Complain(const std::string& message) {
  std::fprintf(stderr, "vintrella: %s\n", message.c_str());
}

std::string HexId(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// A server resource of ours, freed with its display when the object goes.
template <class Handle, int (*Free)(Display*, Handle)>
class XResource {
 public:
  XResource() = default;
  XResource(Display* display, Handle handle) : display_(display), handle_(handle) {}
  ~XResource() { Reset(); }
  XResource(XResource&& other) noexcept
      : display_(std::exchange(other.display_, nullptr)),
        handle_(std::exchange(other.handle_, Handle{})) {}
  XResource& operator=(XResource&& other) noexcept {
    if (this != &other) {
      Reset();
      display_ = std::exchange(other.display_, nullptr);
      handle_ = std::exchange(other.handle_, Handle{});
    }
    return *this;
  }
  XResource(const XResource&) = delete;
  XResource& operator=(const XResource&) = delete;

  Handle Get() const { return handle_; }
  // Forgets the handle without freeing it, for a resource the server has already let go.
  void Release() { display_ = nullptr; }

 private:
  void Reset() {
    if (display_ != nullptr && handle_ != Handle{}) {
      Free(display_, handle_);
    }
    display_ = nullptr;
  }

  Display* display_ = nullptr;
  Handle handle_{};
};
using GcHandle = XResource<GC, XFreeGC>;
using CursorHandle = XResource<Cursor, XFreeCursor>;
using WindowHandle = XResource<Window, XDestroyWindow>;

// The window the crystals go to, and how to draw on it.
struct OutputWindow {
  Display* display;
  Window window;
  GC gc;
  ColourConverter& colours;
};

// The saver's screen on one window at one size: the image it draws into, over the picture a wipe
// puts back, with the settings of the command line.
class WindowScreen final {
 public:
  WindowScreen(const OutputWindow& target, int width, int height, const HackOptions& options,
               const Surface& desktop, XErrorTrap& trap)
      : window_(target.window),
        gc_(target.gc),
        settings_{.count = options.count,
                  .size = options.size,
                  .sizeMinimum = kSizeMin,
                  .blackBackground = options.blackBackground},
        image_(target.display, target.colours, width, height, trap),
        crystals_(image_.Pixels(), desktop, options.blackBackground) {}

  void ShowAll() { Show(image_.Pixels().Bounds()); }
  void Show(const PixelRect& rect) { image_.Put(window_, gc_, rect); }
  void Tick() { Show(crystals_.Tick(settings_).changed); }
  bool Busy() const { return image_.Busy(); }
  bool TakeCompletion(const XEvent& event) { return image_.TakeCompletion(event); }
  int Width() { return image_.Pixels().Width(); }
  int Height() { return image_.Pixels().Height(); }

 private:
  Window window_;
  GC gc_;
  TickSettings settings_;
  ImageBuffer image_;
  CrystalScreen crystals_;
};

class Hack {
 public:
  Hack(Display* display, XErrorTrap& trap, const HackOptions& options, StopSignals& stop)
      : display_(display),
        trap_(trap),
        options_(options),
        stop_(stop),
        interval_(PacedTickInterval(options.speed)),
        root_(DefaultRootWindow(display)),
        deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)),
        protocols_(XInternAtom(display, "WM_PROTOCOLS", False)) {}
  Hack(const Hack&) = delete;
  Hack& operator=(const Hack&) = delete;

  HackEnd Run();

 private:
  std::optional<int> OpenOwnWindow();
  std::optional<int> AttachToWindow();
  Surface DesktopOfRoot();
  Surface DesktopOfSaverWindow(int width, int height);
  std::optional<int> NewScreen(int width, int height);
  std::optional<int> ApplyResize();
  void Start();
  void Handle(const XEvent& event);
  std::optional<int> CheckErrors();
  void CheckStop();
  void Wait();

  Display* display_;
  XErrorTrap& trap_;
  const HackOptions& options_;
  StopSignals& stop_;
  std::chrono::milliseconds interval_;
  Window root_;
  Atom deleteWindow_;
  Atom protocols_;

  Window window_ = None;
  bool ownWindow_ = false;
  WindowHandle createdWindow_;  // own window: ours to destroy, unless it is gone already
  CursorHandle blankCursor_;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  std::optional<ColourConverter> colours_;
  GcHandle gc_;
  Surface desktop_{0, 0};
  std::optional<WindowScreen> screen_;
  bool running_ = false;
  // The window's latest size from its configure events, applied once they have all been read.
  std::optional<std::pair<int, int>> newSize_;
  std::optional<HackEnd> end_;
  Clock::time_point nextTick_;
  ScreenPoint startPointer_{0, 0};
};

Surface Hack::DesktopOfRoot() {
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, root_, &attributes);
  if (DrawingAreaProblem(attributes.width, attributes.height)) {
    return Surface(0, 0);
  }
  ColourConverter rootColours(display_, attributes.visual, attributes.depth, attributes.colormap);
  auto picture =
      CaptureDrawable(display_, root_, attributes.width, attributes.height, rootColours, trap_);
  return picture ? std::move(*picture) : Surface(0, 0);
}

// The daemon grabs the desktop before it blanks the screen and names that picture on the window
// it gives us; without it, the window's own contents at the start are the picture.
Surface Hack::DesktopOfSaverWindow(int width, int height) {
  const Atom screenshot = XInternAtom(display_, "_SCREENSAVER_SCREENSHOT", True);
  if (screenshot != None) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int read = XGetWindowProperty(display_, window_, screenshot, 0, 1, False, XA_PIXMAP,
                                        &type, &format, &items, &remaining, &data);
    Pixmap pixmap = None;
    if (read == Success && type == XA_PIXMAP && format == 32 && items == 1) {
      pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
      XFree(data);
    }
    if (pixmap != None) {
      Window ignoredRoot;
      int x = 0;
      int y = 0;
      unsigned int pixmapWidth = 0;
      unsigned int pixmapHeight = 0;
      unsigned int border = 0;
      unsigned int pixmapDepth = 0;
      const unsigned long serial = NextRequest(display_);
      const Status known = XGetGeometry(display_, pixmap, &ignoredRoot, &x, &y, &pixmapWidth,
                                        &pixmapHeight, &border, &pixmapDepth);
      // Only the part the window shows: the pixmap may be any size a client made it.
      if (!trap_.Failed(serial) && known != 0 && static_cast<int>(pixmapDepth) == depth_) {
        if (auto picture =
                CaptureDrawable(display_, pixmap, std::min(static_cast<int>(pixmapWidth), width),
                                std::min(static_cast<int>(pixmapHeight), height), *colours_,
                                trap_)) {
          return std::move(*picture);
        }
      }
    }
  }
  auto picture = CaptureDrawable(display_, window_, width, height, *colours_, trap_);
  return picture ? std::move(*picture) : Surface(0, 0);
}

std::optional<int> Hack::OpenOwnWindow() {
  const int screen = DefaultScreen(display_);
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  colours_.emplace(display_, visual_, depth_, DefaultColormap(display_, screen));
  const int screenWidth = DisplayWidth(display_, screen);
  const int screenHeight = DisplayHeight(display_, screen);
  const int width = options_.fullscreen ? screenWidth : std::min(kOwnWindowWidth, screenWidth);
  const int height = options_.fullscreen ? screenHeight : std::min(kOwnWindowHeight, screenHeight);
  if (const auto problem = DrawingAreaProblem(width, height)) {
    Complain(*problem);
    return 1;
  }
  // Before our window exists, so it is not in the picture.
  if (!options_.blackBackground) {
    desktop_ = DesktopOfRoot();
  }

  // An empty cursor over the window, as the saver hides the pointer.
  const char noBits[1] = {0};
  const Pixmap empty = XCreateBitmapFromData(display_, root_, noBits, 1, 1);
  XColor black{};
  blankCursor_ =
      CursorHandle(display_, XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0));
  XFreePixmap(display_, empty);

  XSetWindowAttributes attributes{};
  unsigned long mask = CWEventMask | CWCursor | CWColormap;
  // Over black the window starts black; over the desktop it keeps what the screen showed, which
  // is the picture, until the first put.
  if (options_.blackBackground) {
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
  window_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, depth_, InputOutput, visual_, mask,
                          &attributes);
  createdWindow_ = WindowHandle(display_, window_);
  ownWindow_ = true;

  XStoreName(display_, window_, "Vintrella");
  XClassHint classHint{const_cast<char*>("vintrella"), const_cast<char*>("Vintrella")};
  XSetClassHint(display_, window_, &classHint);
  XSetWMProtocols(display_, window_, &deleteWindow_, 1);
  const auto pid = static_cast<long>(getpid());
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  if (options_.fullscreen) {
    const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&fullscreen), 1);
  }
  gc_ = GcHandle(display_, XCreateGC(display_, window_, 0, nullptr));
  XSetGraphicsExposures(display_, gc_.Get(), False);
  if (const auto failed = NewScreen(width, height)) {
    return failed;
  }
  XMapWindow(display_, window_);
  return std::nullopt;  // the start follows on MapNotify
}

std::optional<int> Hack::AttachToWindow() {
  window_ = options_.windowId != 0 ? options_.windowId : root_;
  XWindowAttributes attributes;
  const unsigned long serial = NextRequest(display_);
  const Status found = XGetWindowAttributes(display_, window_, &attributes);
  if (trap_.Failed(serial) || found == 0) {
    Complain("there is no window " + HexId(window_));
    return 1;
  }
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  if (const auto problem = DrawingAreaProblem(attributes.width, attributes.height)) {
    Complain(*problem);
    return 1;
  }
  colours_.emplace(display_, visual_, depth_, attributes.colormap);
  // Only what several clients may watch at once: the window's size, end and exposures.
  XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
  if (!options_.blackBackground) {
    desktop_ = options_.target == DrawTarget::SaverWindow
                   ? DesktopOfSaverWindow(attributes.width, attributes.height)
                   : DesktopOfRoot();
  }
  gc_ = GcHandle(display_, XCreateGC(display_, window_, 0, nullptr));
  XSetGraphicsExposures(display_, gc_.Get(), False);
  if (const auto failed = NewScreen(attributes.width, attributes.height)) {
    return failed;
  }
  Start();
  return std::nullopt;
}

// A new screen at this size, from its start; none, or the status when the size is past the
// bound.
std::optional<int> Hack::NewScreen(int width, int height) {
  screen_.reset();
  if (const auto problem = DrawingAreaProblem(width, height)) {
    Complain(*problem);
    return 1;
  }
  screen_.emplace(OutputWindow{display_, window_, gc_.Get(), *colours_}, width, height,
                  options_, desktop_, trap_);
  // A new screen starts as the saver's start does: shown whole, its first crystal one interval
  // away.
  if (running_) {
    screen_->ShowAll();
    nextTick_ = Clock::now() + interval_;
  }
  return std::nullopt;
}

// However many configure events came, the screen is rebuilt once, at the last size.
std::optional<int> Hack::ApplyResize() {
  const auto size = std::exchange(newSize_, std::nullopt);
  if (size && (size->first != screen_->Width() || size->second != screen_->Height())) {
    return NewScreen(size->first, size->second);
  }
  return std::nullopt;
}

// As the saver's start: the whole start screen shown, the pointer's place noted, the first tick
// one interval away.
void Hack::Start() {
  screen_->ShowAll();
  Window ignoredRoot;
  Window ignoredChild;
  int x = 0;
  int y = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int buttons = 0;
  XQueryPointer(display_, root_, &ignoredRoot, &ignoredChild, &x, &y, &windowX, &windowY, &buttons);
  startPointer_ = {x, y};
  nextTick_ = Clock::now() + interval_;
  running_ = true;
}

// The core's event for an input event of our own window; none for the others.
std::optional<InputEvent> InputOf(const XEvent& event) {
  switch (event.type) {
    case KeyPress:
      return InputEvent{.kind = InputKind::Key};
    case ButtonPress:
      // X's buttons: 1 left, 2 middle, 3 right; 4 and 5 the wheel, and side buttons above.
      return InputEvent{.kind = InputKind::Button,
                        .button = event.xbutton.button == Button1   ? MouseButton::Left
                                  : event.xbutton.button == Button2 ? MouseButton::Middle
                                  : event.xbutton.button == Button3 ? MouseButton::Right
                                                                    : MouseButton::Other};
    case MotionNotify:
      return InputEvent{.kind = InputKind::PointerMove,
                        .position = {event.xmotion.x_root, event.xmotion.y_root}};
    default:
      return std::nullopt;
  }
}

void Hack::Handle(const XEvent& event) {
  if (screen_ && screen_->TakeCompletion(event)) {
    return;
  }
  switch (event.type) {
    case MapNotify:
      if (ownWindow_ && event.xmap.window == window_ && !running_) {
        Start();
      }
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == window_) {
        newSize_ = {event.xconfigure.width, event.xconfigure.height};
      }
      break;
    case Expose:
      // A new screen to come is shown whole.
      if (event.xexpose.window == window_ && running_ && !newSize_) {
        screen_->Show({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                       event.xexpose.y + event.xexpose.height});
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) {
        createdWindow_.Release();
        end_ = HackEnd{};
      }
      break;
    case ClientMessage:
      if (ownWindow_ && event.xclient.message_type == protocols_ &&
          static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
        end_ = HackEnd{};
      }
      break;
    default:
      if (ownWindow_ && running_) {
        if (const auto input = InputOf(event);
            input && FilterDecision(*input, startPointer_) == InputAction::Dismiss) {
          end_ = HackEnd{};
        }
      }
      break;
  }
}

// Requests on a window that has just been destroyed fail before its DestroyNotify arrives: that
// is the window's end. Anything else is a fault.
std::optional<int> Hack::CheckErrors() {
  for (const XErrorRecord& error : trap_.Take()) {
    if (error.resource == window_ && (error.code == BadWindow || error.code == BadDrawable)) {
      createdWindow_.Release();
      return 0;
    }
    char text[256];
    XGetErrorText(display_, error.code, text, sizeof text);
    Complain("X error: " + std::string(text) + " (request " + std::to_string(error.request) + "." +
             std::to_string(error.minor) + ", resource " + HexId(error.resource) + ")");
    return 1;
  }
  return std::nullopt;
}

// Sleeps on the X connection and the stop signals until an event, a signal, or the next tick.
void Hack::Wait() {
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_.Descriptor(), POLLIN, 0}};
  timespec timeout{};
  timespec* limit = nullptr;
  if (running_ && !screen_->Busy()) {
    const auto left = std::max(nextTick_ - Clock::now(), Clock::duration::zero());
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timeout.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    timeout.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    limit = &timeout;
  }
  // Flushing may read events into Xlib's queue, where polling the socket would not see them.
  XFlush(display_);
  if (QLength(display_) > 0) {
    return;
  }
  if (ppoll(fds, 2, limit, nullptr) > 0 && (fds[1].revents & POLLIN) != 0) {
    CheckStop();
  }
}

// A stop signal that has come: the descriptor never blocks, so this is also for between events
// and between ticks, when ticks fall due faster than they are drawn and the loop does not wait.
void Hack::CheckStop() {
  if (end_) {
    return;
  }
  if (const int signal = stop_.Take()) {
    stop_.Deadline(signal, kCleanUpLimit);
    end_ = HackEnd{0, signal};
  }
}

HackEnd Hack::Run() {
  const auto failed = options_.target == DrawTarget::OwnWindow ? OpenOwnWindow() : AttachToWindow();
  if (failed) {
    return {*failed, 0};
  }
  while (!end_) {
    while (!end_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      Handle(event);
      CheckStop();
    }
    if (!end_) {
      if (const auto status = CheckErrors()) {
        end_ = HackEnd{*status, 0};
      } else if (const auto tooLarge = ApplyResize()) {
        end_ = HackEnd{*tooLarge, 0};
      }
    }
    CheckStop();
    if (end_) {
      break;
    }
    const auto now = Clock::now();
    if (running_ && !screen_->Busy() && now >= nextTick_) {
      screen_->Tick();
      // Ticks that fell due while drawing merge into one; none are made up later.
      nextTick_ = std::max(nextTick_ + interval_, now);
      XFlush(display_);
      continue;
    }
    Wait();
  }
  return *end_;
}

}  // namespace

HackEnd RunHack(const HackOptions& options, StopSignals& stop) {
  const DisplayHandle display(
      XOpenDisplay(options.display.empty() ? nullptr : options.display.c_str()));
  if (!display) {
    Complain(std::string("cannot open display \"") +
             XDisplayName(options.display.empty() ? nullptr : options.display.c_str()) + "\"");
    return {1, 0};
  }
  XErrorTrap trap(display.get());
  HackEnd end;
  {
    Hack hack(display.get(), trap, options, stop);
    end = hack.Run();
  }
  // Whatever the hack's last requests meet (a window already gone) ends here, not in Xlib's
  // default handler, which would print it and end the program.
  trap.Sync();
  return end;
}
