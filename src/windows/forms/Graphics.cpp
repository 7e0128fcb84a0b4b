#include "forms/Graphics.h"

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
    detail::Verify(DeleteObject(pen_) != 0);
    detail::GdiDeleted();
  }
  if (originalRop_) {
    SetROP2(dc_, originalRop_);
  }
}

void TCanvas::SetPenColor(TColor color) {
  if (pen_ && color == penColor_) {
    return;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  if (!pen) {
    throw Exception("Out of system resources");
  }
  detail::GdiCreated();
  HGDIOBJ previous = SelectObject(dc_, pen);
  detail::Verify(previous != nullptr && previous != HGDI_ERROR);
  if (pen_) {
    detail::Verify(DeleteObject(pen_) != 0);
    detail::GdiDeleted();
  } else {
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
  detail::SelectScope select(source.Get(), bitmap.Handle());
  BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), source.Get(), 0, 0, SRCCOPY);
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

}  // namespace forms
