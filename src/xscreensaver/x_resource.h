// Owning handles for what the hack holds on the X server, and its one-line complaints.
#pragma once

#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// A server resource of ours, freed with its display when the object goes.
template <class Handle, int (*Free)(Display*, Handle)>
class XResource {
 public:
  XResource() = default;
  XResource(Display* display, Handle handle) : display_(display), handle_(handle) {}
  ~XResource() { Reset(); }
  XResource(XResource&& other) noexcept
      : display_(std::exchange(other.display_, nullptr)),
        handle_(std::exchange(other.handle_, Handle{})) {}
  XResource& operator=(XResource&& other) noexcept {
    if (this != &other) {
      Reset();
      display_ = std::exchange(other.display_, nullptr);
      handle_ = std::exchange(other.handle_, Handle{});
    }
    return *this;
  }
  XResource(const XResource&) = delete;
  XResource& operator=(const XResource&) = delete;

  Handle Get() const { return handle_; }
  // Forgets the handle without freeing it, for a resource the server has already let go.
  void Release() { display_ = nullptr; }

 private:
  void Reset() {
    if (display_ != nullptr && handle_ != Handle{}) {
      Free(display_, handle_);
    }
    display_ = nullptr;
  }

  Display* display_ = nullptr;
  Handle handle_{};
};
using GcHandle = XResource<GC, XFreeGC>;
using CursorHandle = XResource<Cursor, XFreeCursor>;
using WindowHandle = XResource<Window, XDestroyWindow>;
using ColormapHandle = XResource<Colormap, XFreeColormap>;
using PixmapHandle = XResource<Pixmap, XFreePixmap>;

// One line on stderr, as the hack reports a failure.
inline void Complain(const std::string& message) {
  std::fprintf(stderr, "vintrella: %s\n", message.c_str());
}

inline std::string HexId(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}
