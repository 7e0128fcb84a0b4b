/*
 * Turns 0x00RRGGBB colours into the pixel values of one visual by one of three paths, settled in
 * the constructor: the value unchanged, a table for each channel, or a cell of the colour map.
 * Convert sends the pixels of a rectangle through PixelOf, which on the colour-map path calls
 * Allocate for a colour it has not met and remembers the answer. Allocate and RgbOf share a copy
 * of the map's cells, which is read when first needed and dropped after each successful
 * allocation.
 */
#include "x_colours.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr unsigned long kRedMask = 0xFF0000;
constexpr unsigned long kGreenMask = 0x00FF00;
constexpr unsigned long kBlueMask = 0x0000FF;
constexpr std::uint32_t kRgbBits = 0x00FFFFFF;

const char* ClassName(int visualClass) {
  switch (visualClass) {
    case StaticGray:
      return "StaticGray";
    case GrayScale:
      return "GrayScale";
    case StaticColor:
      return "StaticColor";
    case PseudoColor:
      return "PseudoColor";
    case TrueColor:
      return "TrueColor";
    case DirectColor:
      return "DirectColor";
    default:
      return "unknown";
  }
}

// The room a pixel takes in an image, which can be more than its depth: depth 24 is often stored
// in 32 bits. Gives 0 when no format has this depth.
int BitsPerPixel(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) {
      bits = formats[i].bits_per_pixel;
    }
  }
  XFree(formats);
  return bits;
}

std::uint8_t Byte(std::uint32_t rgb, int shift) {
  return static_cast<std::uint8_t>((rgb >> shift) & 0xFF);
}

std::uint32_t RgbOfColour(const XColor& colour) {
  return RgbOfCell(colour.red, colour.green, colour.blue);
}

// An XImage's pixels that we write: one value a pixel in the image's own layout.
template <class Value>
void WriteRow(XImage* image, int x, int y, int width, const std::uint32_t* source,
              ColourConverter& colours) {
  // The row length is in bytes, so the row is found before the cast and x is added after it, in
  // whole pixels: x = 3 in a 16-bit image lies 6 bytes in.
  auto* row = reinterpret_cast<Value*>(image->data +
                                       static_cast<std::ptrdiff_t>(y) * image->bytes_per_line) +
              x;
  for (int i = 0; i < width; ++i) {
    row[i] = static_cast<Value>(colours.PixelOf(source[i]));
  }
}

}  // namespace

ColourConverter::ColourConverter(Display* display, Visual* visual, int depth, Colormap colormap)
    : display_(display),
      visual_(visual),
      depth_(depth),
      colormap_(colormap),
      trueColour_(visual->c_class == TrueColor || visual->c_class == DirectColor) {
  direct_ = visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
            visual->red_mask == kRedMask && visual->green_mask == kGreenMask &&
            visual->blue_mask == kBlueMask && BitsPerPixel(display, depth) == 32;
  // A direct visual counts as trueColour_ too, so PixelOf and RgbOf must test direct_ first to
  // take the shorter path. PixelOf joins three table entries without shifting them, so each entry
  // has to lie in its channel's place already.
  if (trueColour_) {
    channels_ = {ChannelBits::Of(static_cast<std::uint32_t>(visual->red_mask)),
                 ChannelBits::Of(static_cast<std::uint32_t>(visual->green_mask)),
                 ChannelBits::Of(static_cast<std::uint32_t>(visual->blue_mask))};
    for (std::size_t c = 0; c < 3; ++c) {
      for (int value = 0; value < 256; ++value) {
        levels_[c][static_cast<std::size_t>(value)] =
            channels_[c].FromByte(static_cast<std::uint8_t>(value));
      }
    }
  }
}

void ColourConverter::NoteApproximate() {
  if (!noted_) {
    noted_ = true;
    std::fprintf(stderr, "vintrella: colours are approximate on this %d-bit %s visual\n", depth_,
                 ClassName(visual_->c_class));
  }
}

// XQueryColors reads the pixel field of each entry and fills in the colour, so the indexes are set
// first. At least one cell is made, which lets an empty vector mean "not read yet".
const std::vector<XColor>& ColourConverter::Cells() {
  if (cells_.empty()) {
    cells_.resize(static_cast<std::size_t>(std::max(visual_->map_entries, 1)));
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      cells_[i].pixel = i;
    }
    XQueryColors(display_, colormap_, cells_.data(), static_cast<int>(cells_.size()));
  }
  return cells_;
}

// A cell of the colour map for rgb: one of its own where the map can give it, else the nearest
// colour the map holds.
unsigned long ColourConverter::Allocate(std::uint32_t rgb) {
  XColor colour{};
  colour.red = CellChannelOfByte(Byte(rgb, 16));
  colour.green = CellChannelOfByte(Byte(rgb, 8));
  colour.blue = CellChannelOfByte(Byte(rgb, 0));
  colour.flags = DoRed | DoGreen | DoBlue;
  // XAllocColor writes the colour it really got back into its argument, so the comparison below
  // shows whether the server settled for another shade.
  if (XAllocColor(display_, colormap_, &colour) != 0) {
    cells_.clear();  // the map has changed
    if (RgbOfColour(colour) != rgb) {
      NoteApproximate();
    }
    return colour.pixel;
  }
  NoteApproximate();
  const std::vector<XColor>& cells = Cells();
  std::vector<std::uint32_t> colours(cells.size());
  std::transform(cells.begin(), cells.end(), colours.begin(), RgbOfColour);
  // The list of colours was built in the order of the cells, so the index of the nearest one is
  // the index of its cell as well.
  return cells[NearestColour(rgb, colours)].pixel;
}

unsigned long ColourConverter::PixelOf(std::uint32_t rgb) {
  // Colours that differ only in the top byte must share one entry in the table: 0xFF102030 and
  // 0x00102030 are both looked up as 0x102030.
  rgb &= kRgbBits;
  if (direct_) {
    return rgb;
  }
  if (trueColour_) {
    return levels_[0][Byte(rgb, 16)] | levels_[1][Byte(rgb, 8)] | levels_[2][Byte(rgb, 0)];
  }
  // Runs of one colour (the black between crystals) skip the table.
  if (lastRgb_ && *lastRgb_ == rgb) {
    return lastPixel_;
  }
  const auto known = pixelOf_.find(rgb);
  // Allocate asks the server and waits for its answer, so it runs only for a colour the table
  // lacks.
  const unsigned long pixel =
      known != pixelOf_.end() ? known->second : pixelOf_.emplace(rgb, Allocate(rgb)).first->second;
  lastRgb_ = rgb;
  lastPixel_ = pixel;
  return pixel;
}

std::uint32_t ColourConverter::RgbOf(unsigned long pixel) {
  if (direct_) {
    return static_cast<std::uint32_t>(pixel) & kRgbBits;
  }
  if (trueColour_) {
    const auto value = static_cast<std::uint32_t>(pixel);
    return std::uint32_t{channels_[0].ToByte(value)} << 16 |
           std::uint32_t{channels_[1].ToByte(value)} << 8 | channels_[2].ToByte(value);
  }
  const std::vector<XColor>& cells = Cells();
  // A pixel value past the end of the map has no cell to read and counts as black.
  return pixel < cells.size() ? RgbOfColour(cells[pixel]) : 0;
}

void ColourConverter::Convert(const Surface& surface, const PixelRect& rect, XImage* image) {
  if (trueColour_ && !direct_) {
    // Fewer than 8 bits in a channel: not every colour can be shown as it is.
    if (std::any_of(channels_.begin(), channels_.end(),
                    [](const ChannelBits& channel) { return channel.bits < 8; })) {
      NoteApproximate();
    }
  }
  const int width = rect.Width();
  for (int y = rect.top; y < rect.bottom; ++y) {
    const std::uint32_t* source = surface.Row(y) + rect.left;
    // The typed writes store whole values in the host's order, so the image must have that order
    // too; single bytes have none to match. Other layouts, such as packed 24-bit pixels, go
    // through XPutPixel, which handles them one at a time.
    if (image->byte_order == kHostByteOrder && image->bits_per_pixel == 32) {
      WriteRow<std::uint32_t>(image, rect.left, y, width, source, *this);
    } else if (image->byte_order == kHostByteOrder && image->bits_per_pixel == 16) {
      WriteRow<std::uint16_t>(image, rect.left, y, width, source, *this);
    } else if (image->bits_per_pixel == 8) {
      WriteRow<std::uint8_t>(image, rect.left, y, width, source, *this);
    } else {
      for (int x = 0; x < width; ++x) {
        XPutPixel(image, rect.left + x, y, PixelOf(source[x]));
      }
    }
  }
}
