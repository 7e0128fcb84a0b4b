// The pixels the hack draws into, as an X image the server can take as it is, and the checks and
// captures around it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "surface.h"
#include "x_error_trap.h"

// The widest and tallest drawing area the hack takes on, well above every real screen; a window
// any client can make larger would otherwise cost memory without bound.
inline constexpr int kDrawingSideMax = 16384;

// Why the hack refuses to draw on an area of this size, or none when it is within the bound.
std::optional<std::string> DrawingAreaProblem(int width, int height);

// Why pixels 0x00RRGGBB cannot go to drawables of this visual and depth as they are, or none when
// they can: TrueColor of depth 24 or 32 with 8-bit red, green and blue in that order, stored as
// 32 bits a pixel.
std::optional<std::string> VisualProblem(Display* display, const Visual* visual, int depth);

// A surface the server shows without conversion: in shared memory when the server has MIT-SHM
// and can attach our segment, else in our own memory and sent with each put.
class ImageBuffer {
 public:
  // visual and depth must have passed VisualProblem.
  ImageBuffer(Display* display, Visual* visual, int depth, int width, int height, XErrorTrap& trap);
  ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  Surface& Pixels() { return surface_; }
  bool Shared() const { return shared_; }

  // Sends the part of the image inside rect to the same place on the drawable, as one request.
  // A shared image must not change until the server reports the put complete (Busy).
  void Put(Drawable drawable, GC gc, const PixelRect& rect);
  // Sends the parts inside these rectangles as one put, clipped to them: the server shows them
  // all at once and copies no more than they cover. The GC's clip is reset afterwards.
  void PutParts(Drawable drawable, GC gc, std::span<const PixelRect> rects);
  bool Busy() const { return pending_ > 0; }
  // Counts off a completion event that belongs to this image; other events are left alone.
  bool TakeCompletion(const XEvent& event);

 private:
  bool AttachShared(Visual* visual, int depth, int width, int height, XErrorTrap& trap);

  Display* display_;
  XImage* image_ = nullptr;
  bool shared_ = false;
  XShmSegmentInfo segment_{};
  int completionType_ = -1;
  int pending_ = 0;
  std::unique_ptr<std::uint32_t[]> memory_;
  Surface surface_{nullptr, 0, 0, 0};
};

// What a drawable shows (a window) or holds (a pixmap), from its top-left corner, as 0x00RRGGBB
// pixels; none when the server refuses, as it does for a window that is not viewable.
std::optional<Surface> CaptureDrawable(Display* display, Drawable drawable, int width, int height,
                                       XErrorTrap& trap);
