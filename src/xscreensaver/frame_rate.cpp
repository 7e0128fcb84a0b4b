/*
 * Paints the frame-rate line with the server's "fixed" font, holding a graphics context and the
 * font until destruction, so the display must stay open longer than the object. Counting and
 * drawing are separate, so the line can be repainted after an exposure without adding a frame.
 */
#include "frame_rate.h"

namespace {

constexpr int kMargin = 4;

}  // namespace

FrameRate::FrameRate(Display* display, Drawable window, unsigned long text,
                     unsigned long background)
    : display_(display),
      window_(window),
      gc_(XCreateGC(display, window, 0, nullptr)),
      font_(XLoadQueryFont(display, "fixed")),
      figure_(FrameFigure::Clock::now()) {
  XSetForeground(display, gc_, text);
  XSetBackground(display, gc_, background);
  XSetGraphicsExposures(display, gc_, False);
  if (font_ != nullptr) {
    XSetFont(display, gc_, font_->fid);
  }
}

FrameRate::~FrameRate() {
  if (font_ != nullptr) {
    XFreeFont(display_, font_);
  }
  XFreeGC(display_, gc_);
}

void FrameRate::Count() {
  figure_.Count(FrameFigure::Clock::now());
}

void FrameRate::Draw(int windowHeight) {
  // Without the font (a server without "fixed"), the line is left out rather than the hack.
  if (font_ == nullptr) {
    return;
  }
  // Text is placed by its baseline, so the descent is taken off to keep letter tails above the
  // margin.
  const int baseline = windowHeight - kMargin - font_->descent;
  const std::string& text = figure_.Text();
  XDrawImageString(display_, window_, gc_, kMargin, baseline, text.data(),
                   static_cast<int>(text.size()));
}
