// How the core's 0x00RRGGBB pixels become the pixel values of one visual, and back.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pixel_format.h"
#include "surface.h"

// The host's own byte order, in which the surface's 32-bit pixels lie in memory.
inline constexpr int kHostByteOrder = LSBFirst;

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
