#include "hack.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "crystal_screen.h"
#include "desktop_picture.h"
#include "dismissal.h"
#include "frame_pace.h"
#include "frame_rate.h"
#include "hack_tick.h"
#include "stop_signals.h"
#include "surface.h"
#include "target_window.h"
#include "tick_rules.h"
#include "x_error_trap.h"
#include "x_image.h"
#include "x_resource.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the clean-up after a stop signal may take before the signal ends the hack anyway.
constexpr std::chrono::milliseconds kCleanUpLimit{500};
// The longest the window's events wait after a frame while the hack sleeps on the stop signals
// alone: too short for anyone to see, long enough that a frame of fast ticks is one wake-up.
constexpr std::chrono::milliseconds kEventsWaitMost{40};

// The saver's screen on one window at one size: the image it draws into, over the picture a wipe
// puts back, with the settings of the command line.
class WindowScreen final {
 public:
  WindowScreen(const TargetWindow& target, int width, int height, const HackOptions& options,
               const Surface& picture, XErrorTrap& trap)
      : window_(target.Id()),
        gc_(target.Gc()),
        settings_{.count = options.numbers[kCountSetting],
                  .size = options.numbers[kSizeSetting],
                  .sizeMinimum = kSizeSetting.min,
                  .blackBackground = options.blackBackground},
        image_(target.GetDisplay(), target.Colours(), width, height, trap),
        crystals_(image_.Pixels(), picture, options.blackBackground) {}

  void ShowAll() { Show(image_.Pixels().Bounds()); }
  void Show(const PixelRect& rect) { image_.Put(window_, gc_, rect); }
  void Show(std::span<const PixelRect> rects) { image_.PutParts(window_, gc_, rects); }
  // One tick into the image, not shown yet; gives what it changed, valid until the next tick.
  std::span<const PixelRect> Tick() { return TickScreen(crystals_, settings_); }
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

// The event loop: the window's events, the stop signals and the tick clock, until something ends
// the hack.
class Hack {
 public:
  Hack(Display* display, XErrorTrap& trap, const HackOptions& options, StopSignals& stop)
      : display_(display),
        trap_(trap),
        options_(options),
        stop_(stop),
        interval_(PacedTickInterval(options.numbers[kSpeedSetting])),
        target_(display, trap) {}

  Hack(const Hack&) = delete;
  Hack& operator=(const Hack&) = delete;

  HackEnd Run();

 private:
  std::optional<int> Open();
  void ShowFrameRate();
  std::optional<int> NewScreen(int width, int height);
  std::optional<int> ApplyResize();
  void Start();
  void Handle(const XEvent& event);
  std::optional<int> CheckErrors();
  void CheckStop();
  // The earliest the display shows another frame: one period after the last one shown.
  Clock::time_point FrameDue() const { return lastShown_ + displayPeriod_; }
  Clock::time_point NextFrame() const;
  Clock::time_point QuietUntil() const;
  void DrawFrame(Clock::time_point now);
  void Wait();

  Display* display_;
  XErrorTrap& trap_;
  const HackOptions& options_;
  StopSignals& stop_;
  std::chrono::milliseconds interval_;

  TargetWindow target_;
  Surface desktop_{0, 0};
  Surface scaledPicture_{0, 0};  // the desktop at the screen's size, where it is scaled
  std::optional<WindowScreen> screen_;
  std::optional<FrameRate> frameRate_;  // --fps
  bool running_ = false;
  // The window's latest size from its configure events, applied once they have all been read.
  std::optional<std::pair<int, int>> newSize_;
  std::optional<HackEnd> end_;
  // The tick clock runs at the saver's interval; what it draws is shown at most once a frame of
  // the display, every frame a state after the same whole number of ticks.
  Clock::time_point nextTick_;
  Clock::duration displayPeriod_{};
  FramePace pace_{.ticks = 1, .mostTicks = 2};
  Clock::time_point lastShown_;
  std::vector<PixelRect> changed_;  // what the ticks of one frame changed
  ScreenPoint startPointer_{0, 0};
};

// Finds or makes the window and takes the desktop picture; the start follows at once on a window
// that is there, and on MapNotify on our own.
std::optional<int> Hack::Open() {
  const bool own = options_.target == DrawTarget::OwnWindow;
  if (const auto problem = own ? target_.PlanOwn(options_) : target_.Attach(options_)) {
    Complain(*problem);
    return 1;
  }
  if (!options_.blackBackground) {
    desktop_ = CaptureDesktop(target_, stop_.Descriptor(), trap_);
  }
  if (own) {
    target_.CreateOwn(options_);
  }
  displayPeriod_ = target_.FramePeriod();
  pace_ = PaceFrames(interval_, displayPeriod_);
  if (options_.showFps) {
    frameRate_.emplace(display_, target_.Id(), target_.Colours().PixelOf(0xFFFFFF),
                       target_.Colours().PixelOf(0));
  }
  if (const auto failed = NewScreen(target_.Width(), target_.Height())) {
    return failed;
  }
  if (!own) {
    Start();
  }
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
  const bool scaled = !options_.blackBackground && ScalesToScreen(options_.target);
  scaledPicture_ = scaled ? ScaledPicture(desktop_, width, height) : Surface(0, 0);
  screen_.emplace(target_, width, height, options_, scaled ? scaledPicture_ : desktop_, trap_);
  // A new screen starts as the saver's start does: shown whole, its first crystal one interval
  // away.
  if (running_) {
    screen_->ShowAll();
    ShowFrameRate();
    lastShown_ = Clock::now();
    nextTick_ = lastShown_ + interval_;
  }
  return std::nullopt;
}

// The frame-rate line over what was just sent, when it is asked for.
void Hack::ShowFrameRate() {
  if (frameRate_) {
    frameRate_->Draw(screen_->Height());
  }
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
  ShowFrameRate();
  Window ignoredRoot;
  Window ignoredChild;
  int x = 0;
  int y = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int buttons = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &ignoredRoot, &ignoredChild, &x, &y,
                &windowX, &windowY, &buttons);
  startPointer_ = {x, y};
  lastShown_ = Clock::now();
  nextTick_ = lastShown_ + interval_;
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
      if (target_.Own() && event.xmap.window == target_.Id() && !running_) {
        Start();
      }
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == target_.Id()) {
        newSize_ = {event.xconfigure.width, event.xconfigure.height};
      }
      break;
    case Expose:
      // A new screen to come is shown whole.
      if (event.xexpose.window == target_.Id() && running_ && !newSize_) {
        screen_->Show({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                       event.xexpose.y + event.xexpose.height});
        ShowFrameRate();
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == target_.Id()) {
        target_.Forget();
        end_ = HackEnd{};
      }
      break;
    case ClientMessage:
      if (target_.IsCloseRequest(event.xclient)) {
        end_ = HackEnd{};
      }
      break;
    default:
      // In the saver's stead (--fullscreen), the saver's input rule; a plain window, as other
      // hacks' windows, ends only on q or Escape besides its close box.
      if (target_.Own() && running_ && options_.fullscreen) {
        if (const auto input = InputOf(event);
            input && FilterDecision(*input, startPointer_) == InputAction::Dismiss) {
          end_ = HackEnd{};
        }
      } else if (target_.Own() && event.type == KeyPress) {
        XKeyEvent key = event.xkey;
        if (TargetWindow::IsCloseKey(key)) {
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
    if (error.resource == target_.Id() && (error.code == BadWindow || error.code == BadDrawable)) {
      target_.Forget();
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

// When the next frame may be drawn: its last tick due, and a display frame after the last frame.
Clock::time_point Hack::NextFrame() const {
  return std::max(nextTick_ + interval_ * (pace_.ticks - 1), FrameDue());
}

// How long after a frame the hack sleeps on the stop signals alone, not woken by the put's
// completion: until the next frame, or as long as the window's events may wait.
Clock::time_point Hack::QuietUntil() const {
  return std::min(NextFrame(), lastShown_ + kEventsWaitMost);
}

// The ticks due by now, drawn together and shown as one frame: what the window gets is the
// screen after the last of them.
void Hack::DrawFrame(Clock::time_point now) {
  changed_.clear();
  for (int drawn = 0; drawn < pace_.mostTicks && nextTick_ <= now; ++drawn) {
    const std::span<const PixelRect> changed = screen_->Tick();
    changed_.insert(changed_.end(), changed.begin(), changed.end());
    nextTick_ += interval_;
  }
  // Ticks that fell due while the hack was held up merge; none are made up later.
  nextTick_ = std::max(nextTick_, now);
  // The crystals' rectangles each, not the box round them, which can be most of the screen.
  screen_->Show(changed_);
  if (frameRate_) {
    frameRate_->Count();
    ShowFrameRate();
  }
  lastShown_ = now;
  XFlush(display_);
}

// Sleeps until the next frame, an event or a signal. Right after a frame the hack sleeps on the
// stop signals alone, and reads the put's completion and any other event when it wakes; after
// that on the X connection too.
void Hack::Wait() {
  const auto now = Clock::now();
  const bool quiet = running_ && now < QuietUntil();
  std::optional<Clock::time_point> until;
  if (quiet) {
    until = QuietUntil();
  } else if (running_ && !screen_->Busy()) {
    until = NextFrame();
  }
  timespec timeout{};
  if (until) {
    const auto left = std::max(*until - now, Clock::duration::zero());
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timeout.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    timeout.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  }
  // Flushing may read events into Xlib's queue, where polling the socket would not see them.
  XFlush(display_);
  if (!quiet && QLength(display_) > 0) {
    return;
  }
  pollfd fds[2] = {{stop_.Descriptor(), POLLIN, 0}, {ConnectionNumber(display_), POLLIN, 0}};
  if (ppoll(fds, quiet ? 1 : 2, until ? &timeout : nullptr, nullptr) > 0 &&
      (fds[0].revents & POLLIN) != 0) {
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
  if (const auto failed = Open()) {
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
    if (running_ && !screen_->Busy() && now >= NextFrame()) {
      DrawFrame(now);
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
  if (options.sync) {
    XSynchronize(display.get(), True);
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
