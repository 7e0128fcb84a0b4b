/*
 * Reads a drawable's pixels back from the server in one request and turns them, row by row, into a
 * surface of 0x00RRGGBB values.
 */
#include "x_capture.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t kRgbBits = 0x00FFFFFF;

}  // namespace

std::optional<Surface> CaptureDrawable(Display* display, Drawable drawable, int width, int height,
                                       ColourConverter& colours, XErrorTrap& trap) {
  // Noted before the request goes out, so that Failed drops only errors from here on and leaves
  // earlier ones for Take.
  const unsigned long serial = NextRequest(display);
  XImage* image = XGetImage(display, drawable, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (trap.Failed(serial) || image == nullptr) {
    if (image != nullptr) {
      XDestroyImage(image);
    }
    return std::nullopt;
  }
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = picture.Row(y);
    if (colours.Direct() && image->bits_per_pixel == 32 && image->byte_order == kHostByteOrder) {
      const auto* source = reinterpret_cast<const std::uint32_t*>(
          image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
      // The top byte need not be zero in the image, so it is cleared: 0xFF102030 becomes
      // 0x00102030.
      std::transform(source, source + width, row,
                     [](std::uint32_t pixel) { return pixel & kRgbBits; });
    } else {
      for (int x = 0; x < width; ++x) {
        row[x] = colours.RgbOf(XGetPixel(image, x, y));
      }
    }
  }
  XDestroyImage(image);
  return picture;
}
