// --fps: a line in the window's bottom-left corner saying how many frames a second reach the
// screen, redrawn over each frame, as XScreenSaver's hacks show theirs.
#pragma once

#include <X11/Xlib.h>

#include "frame_figure.h"

class FrameRate {
 public:
  // The line in the pixel values of the window's visual: text on a box of background.
  FrameRate(Display* display, Drawable window, unsigned long text, unsigned long background);
  ~FrameRate();
  FrameRate(const FrameRate&) = delete;
  FrameRate& operator=(const FrameRate&) = delete;

  // One more frame has gone to the window.
  void Count();
  // Draws the line over what the window shows; windowHeight places it at the bottom.
  void Draw(int windowHeight);

 private:
  Display* display_;
  Drawable window_;
  GC gc_;
  XFontStruct* font_;
  FrameFigure figure_;
};
