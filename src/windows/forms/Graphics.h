// Bitmaps, device contexts and the canvas lines are drawn on.
#pragma once

#include <windows.h>

#include "forms/Types.h"
#include "surface.h"

namespace forms {

class TBitmap;

// Draws on a borrowed device context (a form's window DC, or any DC the caller keeps alive). The
// pen is solid, 1 pixel wide, in copy mode; pens are created and deleted here, and the DC gets
// its original pen back when the canvas goes away.
class TCanvas {
 public:
  explicit TCanvas(HDC dc);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  void SetPenColor(TColor color);
  TColor PenColor() const { return penColor_; }
  void MoveTo(int x, int y);
  // The start pixel is drawn, the end pixel is not (the platform's rule).
  void LineTo(int x, int y);
  // Copies the whole bitmap to (x, y) (SRCCOPY).
  void Draw(int x, int y, const TBitmap& bitmap);
  // The part of the DC that drawing can reach now (GetClipBox); inside a form's OnPaint, the
  // bounds of what is to be painted.
  RECT ClipRect() const;
  HDC Handle() const { return dc_; }

 private:
  HDC dc_;
  TColor penColor_ = clBlack;
  HPEN pen_ = nullptr;  // ours, selected into dc_ while it exists
  HGDIOBJ originalPen_ = nullptr;
  int originalRop_ = 0;
};

// A device context for the whole display ("DISPLAY"), deleted by the destructor.
class TDisplayDC {
 public:
  TDisplayDC();
  ~TDisplayDC();
  TDisplayDC(const TDisplayDC&) = delete;
  TDisplayDC& operator=(const TDisplayDC&) = delete;

  HDC Handle() const { return dc_; }
  int HorzRes() const;  // GetDeviceCaps HORZRES
  int VertRes() const;  // GetDeviceCaps VERTRES

 private:
  HDC dc_;
};

// Owns a device-dependent bitmap. Movable, not copyable; a moved-from bitmap holds nothing.
class TBitmap {
 public:
  // CreateCompatibleBitmap; throws forms::Exception when the system cannot make it.
  TBitmap(HDC compatibleWith, int width, int height);
  ~TBitmap();
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Fills the whole bitmap from source starting at (x, y) (SRCCOPY).
  void CopyFrom(HDC source, int x, int y);
  int Width() const { return width_; }
  int Height() const { return height_; }
  HBITMAP Handle() const { return bitmap_; }

 private:
  void Release();
  HBITMAP bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Owns a 32-bit top-down DIB section, black when made, and a memory DC that it stays selected
// into. Its bits are a Surface, so drawing in memory and drawing through GDI on DC() change the
// same pixels. Movable, not copyable; a moved-from section holds nothing and is 0 x 0.
class TDibSection {
 public:
  // Without a handle when width or height is not positive; throws forms::Exception when the
  // system cannot make it.
  TDibSection(int width, int height);
  ~TDibSection();
  TDibSection(TDibSection&& other) noexcept;
  TDibSection& operator=(TDibSection&& other) noexcept;
  TDibSection(const TDibSection&) = delete;
  TDibSection& operator=(const TDibSection&) = delete;

  int Width() const { return surface_.Width(); }
  int Height() const { return surface_.Height(); }
  HBITMAP Handle() const { return bitmap_; }
  // The memory DC with the section selected, for GDI drawing on it (a TCanvas, say).
  HDC DC() const { return dc_; }
  // The pixels as 0x00RRGGBB, rows top-down; GDI drawing still pending on DC() is finished first.
  Surface& Pixels();
  const Surface& Pixels() const;
  // Copies the part of the section inside `part` to the same place on dc, with one BitBlt
  // (SRCCOPY); nothing when that part is empty.
  void CopyTo(HDC dc, const PixelRect& part) const;
  void CopyTo(HDC dc) const { CopyTo(dc, surface_.Bounds()); }

 private:
  void Release();
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ originalBitmap_ = nullptr;  // what dc_ held before the section
  Surface surface_{nullptr, 0, 0, 0};
};

// Turns a TColor (system colours included) into a COLORREF.
COLORREF ColorToRGB(TColor color);

// How many GDI objects (pens, brushes, fonts, bitmaps, DCs) the layer has created and not yet
// deleted; for leak checks, as Wine has no GetGuiResources.
int LiveGdiObjects();

}  // namespace forms
