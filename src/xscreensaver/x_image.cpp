/*
 * Ties the surface the hack draws on to an X image and sends parts of it to a drawable. The
 * constructor tries AttachShared, falls back to CreateOwn, and then lays the surface over the
 * image's memory on a Direct visual, or gives it memory of its own that Put converts from.
 * PutParts trims its rectangles and ends in Put. Each shared put raises pending_ and
 * TakeCompletion lowers it, so the event loop has to pass events there before the pixels may
 * change again.
 */
#include "x_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <vector>

// Each side is checked alone and the bound itself is allowed: 16384x16384 passes, 16385x1 is
// refused.
std::optional<std::string> DrawingAreaProblem(int width, int height) {
  if (width <= kDrawingSideMax && height <= kDrawingSideMax) {
    return std::nullopt;
  }
  return "the drawing area is " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels; the most this hack draws on is " + std::to_string(kDrawingSideMax) + "x" +
         std::to_string(kDrawingSideMax);
}

ImageBuffer::ImageBuffer(Display* display, ColourConverter& colours, int width, int height,
                         XErrorTrap& trap)
    : display_(display), colours_(colours) {
  if (!AttachShared(width, height, trap)) {
    CreateOwn(width, height);
  }
  if (colours_.Direct()) {
    // Surface takes its stride in pixels, the image in bytes: 3200 bytes a line make a stride of
    // 800.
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
  // Created without data and with a line length of 0, so that Xlib works out the length for this
  // depth and padding; the memory can be sized only after that.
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
  // XShmAttach has no reply, so a refusal shows only as an error. Failed waits for the server, and
  // past it the segment is known to be attached.
  const unsigned long serial = NextRequest(display_);
  XShmAttach(display_, &segment_);
  if (trap.Failed(serial)) {
    // A server on another machine, or one that may not read our memory.
    shmdt(segment_.shmaddr);
    // XDestroyImage would free this address, which came from shmat and is already detached.
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  // Set only when everything has succeeded, so that after a false return shared_ is still false
  // and puts and the destructor keep to the unshared path.
  image_ = image;
  shared_ = true;
  // The server assigns extension event numbers at run time, so the type has to be worked out for
  // this connection.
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
    // The last argument asks for a completion event, the one that TakeCompletion counts off
    // against pending_.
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
    // One part that covers the whole surface makes the others needless, so it goes out alone and
    // without a clip.
    if (part == bounds) {
      Put(drawable, gc, bounds);
      return;
    }
    all = all.United(part);
    // These fields hold 16 bits, a signed position reaching 32767; a surface within
    // kDrawingSideMax fits.
    clip.push_back({static_cast<short>(part.left), static_cast<short>(part.top),
                    static_cast<unsigned short>(part.Width()),
                    static_cast<unsigned short>(part.Height())});
  }
  if (clip.size() <= 1) {
    Put(drawable, gc, all);
    return;
  }
  // Parts at x 0 to 10 and 90 to 100 go out as one put 100 wide, and the clip keeps the 80 columns
  // between them untouched. Unsorted promises the server nothing about the order of the
  // rectangles.
  XSetClipRectangles(display_, gc, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
  Put(drawable, gc, all);
  XSetClipMask(display_, gc, None);
}

bool ImageBuffer::TakeCompletion(const XEvent& event) {
  if (!shared_ || event.type != completionType_) {
    return false;
  }
  const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
  // Another shared image on this display gets events of the same type; the segment tells whose put
  // is done.
  if (completion.shmseg != segment_.shmseg) {
    return false;
  }
  if (pending_ > 0) {
    --pending_;
  }
  return true;
}
