// The pixels the hack draws into, as an X image the server can take as it is, and the checks and
// captures around it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "pixel_format.h"
#include "surface.h"
#include "x_error_trap.h"

// The widest and tallest drawing area the hack takes on, well above every real screen; a window
// any client can make larger would otherwise cost memory without bound.
inline constexpr int kDrawingSideMax = 16384;

// Why the hack refuses to draw on an area of this size, or none when it is within the bound.
std::optional<std::string> DrawingAreaProblem(int width, int height);

// The surface's 0x00RRGGBB pixels as the pixel values of one visual, and back. On TrueColor of
// depth 24 or 32 with 8-bit red, green and blue in that order, 32 bits a pixel in our byte order,
// they are the same (Direct). On other TrueColor depths each channel is scaled to its bits; on
// colour-map visuals (PseudoColor, grey, static) each colour gets a cell of the colour map, or the
// nearest colour when the map is full or read-only. The first time a colour cannot be shown as it
// is, one line on stderr says so.
class ColourConverter {
 public:
  ColourConverter(Display* display, Visual* visual, int depth, Colormap colormap);
  ColourConverter(const ColourConverter&) = delete;
  ColourConverter& operator=(const ColourConverter&) = delete;

  Visual* VisualOf() const { return visual_; }
  int Depth() const { return depth_; }
  bool Direct() const { return direct_; }

  // The pixel value that shows rgb (as near as the visual can).
  unsigned long PixelOf(std::uint32_t rgb);
  // What a pixel value of this visual shows, as 0x00RRGGBB.
  std::uint32_t RgbOf(unsigned long pixel);
  // Writes the part of the surface inside rect into the image at the same place.
  void Convert(const Surface& surface, const PixelRect& rect, XImage* image);

 private:
  unsigned long Allocate(std::uint32_t rgb);
  const std::vector<XColor>& Cells();
  void NoteApproximate();

  Display* display_;
  Visual* visual_;
  int depth_;
  Colormap colormap_;
  bool trueColour_;
  bool direct_;
  std::array<ChannelBits, 3> channels_{};  // red, green, blue of a TrueColor visual
  std::array<std::array<std::uint32_t, 256>, 3> levels_{};    // each byte's bits in the pixel
  std::unordered_map<std::uint32_t, unsigned long> pixelOf_;  // colour-map visuals
  std::optional<std::uint32_t> lastRgb_;  // the colour last looked up there, and its pixel
  unsigned long lastPixel_ = 0;
  std::vector<XColor> cells_;  // the colour map's contents, read when first needed
  bool noted_ = false;
};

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

// What a drawable shows (a window) or holds (a pixmap), from its top-left corner, as 0x00RRGGBB
// pixels, read through the converter of its visual; none when the server refuses, as it does for
// a window that is not viewable.
std::optional<Surface> CaptureDrawable(Display* display, Drawable drawable, int width, int height,
                                       ColourConverter& colours, XErrorTrap& trap);
