#include "x_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// The host's own byte order, in which the surface's 32-bit pixels lie in memory.
constexpr int kHostByteOrder = LSBFirst;

std::uint8_t Byte(std::uint32_t rgb, int shift) {
  return static_cast<std::uint8_t>((rgb >> shift) & 0xFF);
}

std::uint32_t RgbOfColour(const XColor& colour) {
  return (std::uint32_t{colour.red} >> 8) << 16 | (std::uint32_t{colour.green} >> 8) << 8 |
         (std::uint32_t{colour.blue} >> 8);
}

// An XImage's pixels that we write: one value a pixel in the image's own layout.
template <class Value>
void WriteRow(XImage* image, int x, int y, int width, const std::uint32_t* source,
              ColourConverter& colours) {
  auto* row = reinterpret_cast<Value*>(image->data +
                                       static_cast<std::ptrdiff_t>(y) * image->bytes_per_line) +
              x;
  for (int i = 0; i < width; ++i) {
    row[i] = static_cast<Value>(colours.PixelOf(source[i]));
  }
}

}  // namespace

std::optional<std::string> DrawingAreaProblem(int width, int height) {
  if (width <= kDrawingSideMax && height <= kDrawingSideMax) {
    return std::nullopt;
  }
  return "the drawing area is " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels; the most this hack draws on is " + std::to_string(kDrawingSideMax) + "x" +
         std::to_string(kDrawingSideMax);
}

ColourConverter::ColourConverter(Display* display, Visual* visual, int depth, Colormap colormap)
    : display_(display),
      visual_(visual),
      depth_(depth),
      colormap_(colormap),
      trueColour_(visual->c_class == TrueColor || visual->c_class == DirectColor) {
  direct_ = visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
            visual->red_mask == kRedMask && visual->green_mask == kGreenMask &&
            visual->blue_mask == kBlueMask && BitsPerPixel(display, depth) == 32;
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
  colour.red = static_cast<unsigned short>(Byte(rgb, 16) * 257);
  colour.green = static_cast<unsigned short>(Byte(rgb, 8) * 257);
  colour.blue = static_cast<unsigned short>(Byte(rgb, 0) * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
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
  return cells[NearestColour(rgb, colours)].pixel;
}

unsigned long ColourConverter::PixelOf(std::uint32_t rgb) {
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

ImageBuffer::ImageBuffer(Display* display, ColourConverter& colours, int width, int height,
                         XErrorTrap& trap)
    : display_(display), colours_(colours) {
  if (!AttachShared(width, height, trap)) {
    CreateOwn(width, height);
  }
  if (colours_.Direct()) {
    surface_ = Surface(reinterpret_cast<std::uint32_t*>(image_->data), width, height,
                       image_->bytes_per_line / 4);
  } else {
    ownSurface_.emplace(width, height);
    surface_ = Surface(ownSurface_->Row(0), width, height, ownSurface_->Stride());
  }
}

void ImageBuffer::CreateOwn(int width, int height) {
  const auto depth = static_cast<unsigned>(colours_.Depth());
  if (colours_.Direct()) {
    memory_ = std::make_unique<char[]>(static_cast<std::size_t>(width) * height * 4);
    image_ =
        XCreateImage(display_, colours_.VisualOf(), depth, ZPixmap, 0, memory_.get(),
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    // Xlib converts to the server's order when it differs from ours.
    image_->byte_order = kHostByteOrder;
    return;
  }
  image_ = XCreateImage(display_, colours_.VisualOf(), depth, ZPixmap, 0, nullptr,
                        static_cast<unsigned>(width), static_cast<unsigned>(height),
                        BitmapPad(display_), 0);
  memory_ = std::make_unique<char[]>(static_cast<std::size_t>(image_->bytes_per_line) * height);
  image_->data = memory_.get();
}

bool ImageBuffer::AttachShared(int width, int height, XErrorTrap& trap) {
  if (!XShmQueryExtension(display_)) {
    return false;
  }
  XImage* image = XShmCreateImage(
      display_, colours_.VisualOf(), static_cast<unsigned>(colours_.Depth()), ZPixmap, nullptr,
      &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    return false;
  }
  // The server reads the segment as it is: the core's pixels must lie in its format.
  if (colours_.Direct() && (image->bits_per_pixel != 32 || image->byte_order != kHostByteOrder)) {
    XDestroyImage(image);
    return false;
  }
  const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
  segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  // Marked for removal at once, before any request that could end us, so the kernel frees it
  // once both sides let go, however we end. Linux still lets the server attach it.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
    XDestroyImage(image);
    return false;
  }
  image->data = segment_.shmaddr;
  segment_.readOnly = False;
  const unsigned long serial = NextRequest(display_);
  XShmAttach(display_, &segment_);
  if (trap.Failed(serial)) {
    // A server on another machine, or one that may not read our memory.
    shmdt(segment_.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  image_ = image;
  shared_ = true;
  completionType_ = XShmGetEventBase(display_) + ShmCompletion;
  return true;
}

ImageBuffer::~ImageBuffer() {
  if (shared_) {
    XShmDetach(display_, &segment_);
    shmdt(segment_.shmaddr);
  }
  // The memory is ours (or the segment's), not Xlib's to free.
  image_->data = nullptr;
  XDestroyImage(image_);
}

void ImageBuffer::Put(Drawable drawable, GC gc, const PixelRect& rect) {
  const PixelRect bounds = surface_.Bounds();
  const PixelRect part = rect.Intersected(bounds);
  if (part.Empty()) {
    return;
  }
  if (!colours_.Direct()) {
    colours_.Convert(surface_, part, image_);
  }
  const auto width = static_cast<unsigned>(part.Width());
  const auto height = static_cast<unsigned>(part.Height());
  if (shared_) {
    XShmPutImage(display_, drawable, gc, image_, part.left, part.top, part.left, part.top, width,
                 height, True);
    ++pending_;
  } else {
    XPutImage(display_, drawable, gc, image_, part.left, part.top, part.left, part.top, width,
              height);
  }
}

void ImageBuffer::PutParts(Drawable drawable, GC gc, std::span<const PixelRect> rects) {
  const PixelRect bounds = surface_.Bounds();
  PixelRect all;
  std::vector<XRectangle> clip;
  for (const PixelRect& rect : rects) {
    const PixelRect part = rect.Intersected(bounds);
    if (part.Empty()) {
      continue;
    }
    if (part == bounds) {
      Put(drawable, gc, bounds);
      return;
    }
    all = all.United(part);
    clip.push_back({static_cast<short>(part.left), static_cast<short>(part.top),
                    static_cast<unsigned short>(part.Width()),
                    static_cast<unsigned short>(part.Height())});
  }
  if (clip.size() <= 1) {
    Put(drawable, gc, all);
    return;
  }
  XSetClipRectangles(display_, gc, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
  Put(drawable, gc, all);
  XSetClipMask(display_, gc, None);
}

bool ImageBuffer::TakeCompletion(const XEvent& event) {
  if (!shared_ || event.type != completionType_) {
    return false;
  }
  const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
  if (completion.shmseg != segment_.shmseg) {
    return false;
  }
  if (pending_ > 0) {
    --pending_;
  }
  return true;
}

std::optional<Surface> CaptureDrawable(Display* display, Drawable drawable, int width, int height,
                                       ColourConverter& colours, XErrorTrap& trap) {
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
