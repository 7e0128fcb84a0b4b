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

}  // namespace forms
