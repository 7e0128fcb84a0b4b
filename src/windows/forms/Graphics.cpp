/*
 * Wraps GDI pens, device contexts and bitmaps in classes that free what they create. Creating an
 * object here is paired with GdiCreated and deleting it with GdiDeleted, which keeps the count of
 * live objects right. TCanvas only borrows its DC and restores the pen and drawing mode it found,
 * while the other classes own their handles. The order of release matters throughout: an object is
 * selected out of its DC before it is deleted.
 */
#include "forms/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "forms/Win32Util.h"

namespace forms {

COLORREF ColorToRGB(TColor color) {
  // The top bit marks a system colour whose index is the low byte: 0x8000000F becomes
  // GetSysColor(15). Other values keep their low 24 bits.
  if (color & 0x80000000u) {
    return GetSysColor(static_cast<int>(color & 0xFFu));
  }
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

// SetROP2 returns the mode it replaces, kept for the destructor. It returns 0 on failure, and then
// there is nothing to restore.
TCanvas::TCanvas(HDC dc) : dc_(dc), originalRop_(SetROP2(dc, R2_COPYPEN)) {}

TCanvas::~TCanvas() {
  if (pen_) {
    // GDI does not properly delete a pen that is still selected, so the original goes back first.
    SelectObject(dc_, originalPen_);
    detail::Verify(DeleteObject(pen_) != 0);
    detail::GdiDeleted();
  }
  if (originalRop_) {
    SetROP2(dc_, originalRop_);
  }
}

void TCanvas::SetPenColor(TColor color) {
  // penColor_ starts as black before a pen exists. Without the test of pen_, a first call with
  // black would return here and leave the DC's own pen in use.
  if (pen_ && color == penColor_) {
    return;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  if (!pen) {
    throw Exception("Out of system resources");
  }
  detail::GdiCreated();
  // Selecting the new pen releases the old one, which can then be deleted.
  HGDIOBJ previous = SelectObject(dc_, pen);
  detail::Verify(previous != nullptr && previous != HGDI_ERROR);
  if (pen_) {
    detail::Verify(DeleteObject(pen_) != 0);
    detail::GdiDeleted();
  } else {
    // Only the first call sees the DC's own pen here; later ones get back a pen made by this
    // canvas.
    originalPen_ = previous;
  }
  pen_ = pen;
  penColor_ = color;
}

void TCanvas::MoveTo(int x, int y) {
  MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  ::LineTo(dc_, x, y);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  if (!bitmap.Handle()) {
    return;
  }
  detail::MemoryDC source(dc_);
  // Declared after the memory DC, so it is destroyed first and the bitmap is out of the DC before
  // the DC goes.
  detail::SelectScope select(source.Get(), bitmap.Handle());
  BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), source.Get(), 0, 0, SRCCOPY);
}

RECT TCanvas::ClipRect() const {
  RECT clip{};
  GetClipBox(dc_, &clip);
  return clip;
}

TDisplayDC::TDisplayDC() : dc_(CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {
  if (!dc_) {
    throw Exception("Out of system resources");
  }
  detail::GdiCreated();
}

TDisplayDC::~TDisplayDC() {
  detail::Verify(DeleteDC(dc_) != 0);
  detail::GdiDeleted();
}

int TDisplayDC::HorzRes() const {
  return GetDeviceCaps(dc_, HORZRES);
}

int TDisplayDC::VertRes() const {
  return GetDeviceCaps(dc_, VERTRES);
}

TBitmap::TBitmap(HDC compatibleWith, int width, int height)
    : bitmap_(CreateCompatibleBitmap(compatibleWith, width, height)),
      width_(width),
      height_(height) {
  if (!bitmap_) {
    throw Exception("Out of system resources");
  }
  detail::GdiCreated();
}

TBitmap::~TBitmap() {
  Release();
}

void TBitmap::Release() {
  if (bitmap_) {
    detail::Verify(DeleteObject(bitmap_) != 0);
    detail::GdiDeleted();
    bitmap_ = nullptr;
  }
}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  // On self-assignment, Release would delete the very bitmap about to be taken over.
  if (this != &other) {
    Release();
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void TBitmap::CopyFrom(HDC source, int x, int y) {
  if (!bitmap_) {
    return;
  }
  detail::MemoryDC target(source);
  detail::SelectScope select(target.Get(), bitmap_);
  BitBlt(target.Get(), 0, 0, width_, height_, source, x, y, SRCCOPY);
}

TDibSection::TDibSection(int width, int height) {
  // A size that is not positive leaves the members at their defaults, and CopyTo then copies
  // nothing.
  if (width <= 0 || height <= 0) {
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_) {
    detail::GdiCreated();
  }
  dc_ = bitmap_ && bits ? CreateCompatibleDC(nullptr) : nullptr;
  if (dc_) {
    detail::GdiCreated();
  }
  if (!dc_) {
    // A constructor that throws does not run its own destructor, so a bitmap made before the DC
    // failed is freed here.
    Release();
    throw Exception("Out of system resources");
  }
  originalBitmap_ = SelectObject(dc_, bitmap_);
  detail::Verify(originalBitmap_ != nullptr && originalBitmap_ != HGDI_ERROR);
  // 32-bit rows need no padding: the stride is the width. The system zeroes new sections.
  surface_ = Surface(static_cast<std::uint32_t*>(bits), width, height, width);
}

TDibSection::~TDibSection() {
  Release();
}

void TDibSection::Release() {
  if (dc_) {
    // Putting the first bitmap back frees the section from the DC, so both can be deleted. The
    // surface is emptied at the end because its pixels went with the section.
    if (originalBitmap_) {
      SelectObject(dc_, originalBitmap_);
    }
    detail::Verify(DeleteDC(dc_) != 0);
    detail::GdiDeleted();
  }
  if (bitmap_) {
    detail::Verify(DeleteObject(bitmap_) != 0);
    detail::GdiDeleted();
  }
  dc_ = nullptr;
  bitmap_ = nullptr;
  originalBitmap_ = nullptr;
  surface_ = Surface(nullptr, 0, 0, 0);
}

// Only handles and the surface change owner; the pixels stay where they are in memory.
TDibSection::TDibSection(TDibSection&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      dc_(std::exchange(other.dc_, nullptr)),
      originalBitmap_(std::exchange(other.originalBitmap_, nullptr)),
      surface_(std::exchange(other.surface_, Surface(nullptr, 0, 0, 0))) {}

TDibSection& TDibSection::operator=(TDibSection&& other) noexcept {
  if (this != &other) {
    Release();
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    dc_ = std::exchange(other.dc_, nullptr);
    originalBitmap_ = std::exchange(other.originalBitmap_, nullptr);
    surface_ = std::exchange(other.surface_, Surface(nullptr, 0, 0, 0));
  }
  return *this;
}

Surface& TDibSection::Pixels() {
  // GDI may batch its calls, so pending drawing is finished before the pixels are touched
  // directly. Drawing on DC() after this call needs a new call to Pixels(), even if the reference
  // was kept.
  GdiFlush();
  return surface_;
}

const Surface& TDibSection::Pixels() const {
  GdiFlush();
  return surface_;
}

void TDibSection::CopyTo(HDC dc, const PixelRect& part) const {
  // Clips part to the section: on 320 x 200, {-5, 10, 50, 400} becomes {0, 10, 50, 200}, a copy of
  // 50 x 190 pixels. A part wholly outside comes out empty.
  const PixelRect r{std::max(part.left, 0), std::max(part.top, 0),
                    std::min(part.right, surface_.Width()),
                    std::min(part.bottom, surface_.Height())};
  if (!dc_ || r.Empty()) {
    return;
  }
  BitBlt(dc, r.left, r.top, r.Width(), r.Height(), dc_, r.left, r.top, SRCCOPY);
}

}  // namespace forms
