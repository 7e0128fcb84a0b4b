// The pixels the hack draws into, as an X image the server takes as it is, in shared memory where
// it can; and the bound on its size.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "surface.h"
#include "x_colours.h"
#include "x_error_trap.h"

// The widest and tallest drawing area the hack takes on, well above every real screen; a window
// any client can make larger would otherwise cost memory without bound.
inline constexpr int kDrawingSideMax = 16384;

// Why the hack refuses to draw on an area of this size, or none when it is within the bound.
std::optional<std::string> DrawingAreaProblem(int width, int height);

// A surface the server shows: on a Direct visual the server takes it as it is, in shared memory
// when the server has MIT-SHM and can attach our segment, else in our own memory and sent with
// each put; on any other visual the surface is our own and each put converts its part first into
// an image of the visual's format, shared or not in the same way.
class ImageBuffer {
 public:
  ImageBuffer(Display* display, ColourConverter& colours, int width, int height, XErrorTrap& trap);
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
  bool AttachShared(int width, int height, XErrorTrap& trap);
  void CreateOwn(int width, int height);

  Display* display_;
  ColourConverter& colours_;
  XImage* image_ = nullptr;
  bool shared_ = false;
  XShmSegmentInfo segment_{};
  int completionType_ = -1;
  int pending_ = 0;
  std::unique_ptr<char[]> memory_;     // the image's pixels when they are not shared
  std::optional<Surface> ownSurface_;  // what the core draws on, when the visual is not Direct
  Surface surface_{nullptr, 0, 0, 0};
};
