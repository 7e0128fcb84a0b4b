#include "x_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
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

}  // namespace

std::optional<std::string> VisualProblem(Display* display, const Visual* visual, int depth) {
  const bool exact = visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
                     visual->red_mask == kRedMask && visual->green_mask == kGreenMask &&
                     visual->blue_mask == kBlueMask && BitsPerPixel(display, depth) == 32;
  if (exact) {
    return std::nullopt;
  }
  return "cannot draw exactly on a " + std::to_string(depth) + "-bit " +
         ClassName(visual->c_class) + " visual; it needs 24- or 32-bit TrueColor";
}

std::optional<std::string> DrawingAreaProblem(int width, int height) {
  if (width <= kDrawingSideMax && height <= kDrawingSideMax) {
    return std::nullopt;
  }
  return "the drawing area is " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels; the most this hack draws on is " + std::to_string(kDrawingSideMax) + "x" +
         std::to_string(kDrawingSideMax);
}

ImageBuffer::ImageBuffer(Display* display, Visual* visual, int depth, int width, int height,
                         XErrorTrap& trap)
    : display_(display) {
  if (!AttachShared(visual, depth, width, height, trap)) {
    memory_ = std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(width) * height);
    image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                          reinterpret_cast<char*>(memory_.get()), static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 32, width * 4);
    // Xlib converts to the server's order when it differs from ours.
    image_->byte_order = kHostByteOrder;
  }
  surface_ = Surface(reinterpret_cast<std::uint32_t*>(image_->data), width, height,
                     image_->bytes_per_line / 4);
}

bool ImageBuffer::AttachShared(Visual* visual, int depth, int width, int height, XErrorTrap& trap) {
  if (!XShmQueryExtension(display_)) {
    return false;
  }
  XImage* image =
      XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    return false;
  }
  // The server reads the segment as it is, so it must lie in our order.
  if (image->bits_per_pixel != 32 || image->byte_order != kHostByteOrder) {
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
  const PixelRect part{std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
                       std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom)};
  if (part.Empty()) {
    return;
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
    const PixelRect part{std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
                         std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom)};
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
                                       XErrorTrap& trap) {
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
    if (image->bits_per_pixel == 32 && image->byte_order == kHostByteOrder) {
      const auto* source = reinterpret_cast<const std::uint32_t*>(
          image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
      std::transform(source, source + width, row,
                     [](std::uint32_t pixel) { return pixel & kRgbBits; });
    } else {
      for (int x = 0; x < width; ++x) {
        row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & kRgbBits;
      }
    }
  }
  XDestroyImage(image);
  return picture;
}
