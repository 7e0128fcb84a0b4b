// The window the crystals go to, and what drawing on it takes: a window that is there (given with
// --window-id, the daemon's, or the root), or one of our own, made with the properties a window
// manager reads and an empty cursor.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "hack_options.h"
#include "x_colours.h"
#include "x_error_trap.h"
#include "x_resource.h"

class TargetWindow {
 public:
  TargetWindow(Display* display, XErrorTrap& trap);
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;

  // Our own window, first step: its visual (the screen's default, or the one --visual names) and
  // its place and size, checked, and no window made yet, so that the desktop captured now does
  // not show it. Gives the refusal.
  std::optional<std::string> PlanOwn(const HackOptions& options);
  // Our own window, second step: made and mapped. The hack starts on its MapNotify.
  void CreateOwn(const HackOptions& options);
  // A window that is there: found, checked, and watched for its size, end and exposures. Gives
  // the refusal.
  std::optional<std::string> Attach(const HackOptions& options);

  Display* GetDisplay() const { return display_; }
  Window Id() const { return window_; }
  bool Own() const { return own_; }
  int Depth() const { return depth_; }
  // How the core's pixels become the window's, once its visual is known (planned or attached).
  ColourConverter& Colours() const { return *colours_; }
  GC Gc() const { return gc_.Get(); }
  // The size it had when found or planned.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether the daemon or its settings program runs us on it: named in $XSCREENSAVER_WINDOW, given
  // with that variable set, or marked with the daemon's version as the daemon marks its windows.
  bool UnderDaemon() const { return underDaemon_; }
  // How often the display shows a new frame: its refresh rate where the server tells it, else
  // 60 Hz.
  std::chrono::steady_clock::duration FramePeriod() const;
  // Whether a client message is the window manager's request to close our window.
  bool IsCloseRequest(const XClientMessageEvent& message) const;
  // Whether a key event of our own window is one that closes a plain window: q or Escape.
  static bool IsCloseKey(XKeyEvent& key);
  // The window has gone: nothing of it is left to destroy.
  void Forget() { created_.Release(); }

 private:
  std::optional<std::string> ChooseVisual(const VisualChoice& choice);

  Display* display_;
  XErrorTrap& trap_;
  Atom protocols_;
  Atom deleteWindow_;
  Window window_ = None;
  bool own_ = false;
  bool underDaemon_ = false;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Colormap colormap_ = None;
  ColormapHandle ownColormap_;  // for our own window on a visual other than the screen's default
  std::unique_ptr<ColourConverter> colours_;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  CursorHandle blankCursor_;
  WindowHandle created_;  // our own window: ours to destroy, unless it is gone already
  GcHandle gc_;
};
