#include "forms/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "forms/Win32Util.h"

namespace forms {

COLORREF ColorToRGB(TColor color) {
  if (color & 0x80000000u) {
    return GetSysColor(static_cast<int>(color & 0xFFu));
  }
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

TCanvas::TCanvas(HDC dc) : dc_(dc), originalRop_(SetROP2(dc, R2_COPYPEN)) {}

TCanvas::~TCanvas() {
  if (pen_) {
    SelectObject(dc_, originalPen_);
  }
  if (originalRop_) {
    SetROP2(dc_, originalRop_);
  }
}

void TCanvas::SetPenColor(TColor color) {
  if (pen_ && color == penColor_) {
    return;
  }
  GdiObject<HPEN> pen = detail::Created(CreatePen(PS_SOLID, 1, ColorToRGB(color)));
  HGDIOBJ previous = SelectObject(dc_, pen.Get());
  detail::Verify(previous != nullptr && previous != HGDI_ERROR);
  if (!pen_) {
    originalPen_ = previous;
  }
  pen_ = std::move(pen);  // deletes the pen it replaces, no longer selected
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
  const GdiObject<HDC> source = detail::Created(CreateCompatibleDC(dc_));
  detail::SelectScope select(source.Get(), bitmap.Handle());
  BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), source.Get(), 0, 0, SRCCOPY);
}

RECT TCanvas::ClipRect() const {
  RECT clip{};
  GetClipBox(dc_, &clip);
  return clip;
}

TDisplayDC::TDisplayDC() : dc_(detail::Created(CreateDCA("DISPLAY", nullptr, nullptr, nullptr))) {}

int TDisplayDC::HorzRes() const {
  return GetDeviceCaps(dc_.Get(), HORZRES);
}

int TDisplayDC::VertRes() const {
  return GetDeviceCaps(dc_.Get(), VERTRES);
}

TBitmap::TBitmap(HDC compatibleWith, int width, int height)
    : bitmap_(detail::Created(CreateCompatibleBitmap(compatibleWith, width, height))),
      width_(width),
      height_(height) {}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : bitmap_(std::move(other.bitmap_)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this != &other) {
    bitmap_ = std::move(other.bitmap_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void TBitmap::CopyFrom(HDC source, int x, int y) {
  if (!bitmap_) {
    return;
  }
  const GdiObject<HDC> target = detail::Created(CreateCompatibleDC(source));
  detail::SelectScope select(target.Get(), bitmap_.Get());
  BitBlt(target.Get(), 0, 0, width_, height_, source, x, y, SRCCOPY);
}

TDibSection::TDibSection(int width, int height) {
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
  bitmap_ = detail::Created(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bits) {
    throw Exception("Out of system resources");
  }
  dc_ = detail::Created(CreateCompatibleDC(nullptr));
  originalBitmap_ = SelectObject(dc_.Get(), bitmap_.Get());
  detail::Verify(originalBitmap_ != nullptr && originalBitmap_ != HGDI_ERROR);
  // 32-bit rows need no padding: the stride is the width. The system zeroes new sections.
  surface_ = Surface(static_cast<std::uint32_t*>(bits), width, height, width);
}

TDibSection::~TDibSection() {
  Release();
}

void TDibSection::Release() {
  // The section leaves its DC before either goes.
  if (dc_ && originalBitmap_) {
    SelectObject(dc_.Get(), originalBitmap_);
  }
  dc_.Reset();
  bitmap_.Reset();
  originalBitmap_ = nullptr;
  surface_ = Surface(nullptr, 0, 0, 0);
}

TDibSection::TDibSection(TDibSection&& other) noexcept
    : bitmap_(std::move(other.bitmap_)),
      dc_(std::move(other.dc_)),
      originalBitmap_(std::exchange(other.originalBitmap_, nullptr)),
      surface_(std::exchange(other.surface_, Surface(nullptr, 0, 0, 0))) {}

TDibSection& TDibSection::operator=(TDibSection&& other) noexcept {
  if (this != &other) {
    Release();
    bitmap_ = std::move(other.bitmap_);
    dc_ = std::move(other.dc_);
    originalBitmap_ = std::exchange(other.originalBitmap_, nullptr);
    surface_ = std::exchange(other.surface_, Surface(nullptr, 0, 0, 0));
  }
  return *this;
}

Surface& TDibSection::Pixels() {
  GdiFlush();
  return surface_;
}

const Surface& TDibSection::Pixels() const {
  GdiFlush();
  return surface_;
}

void TDibSection::CopyTo(HDC dc, const PixelRect& part) const {
  const PixelRect r{std::max(part.left, 0), std::max(part.top, 0),
                    std::min(part.right, surface_.Width()),
                    std::min(part.bottom, surface_.Height())};
  if (!dc_ || r.Empty()) {
    return;
  }
  BitBlt(dc, r.left, r.top, r.Width(), r.Height(), dc_.Get(), r.left, r.top, SRCCOPY);
}

}  // namespace forms
