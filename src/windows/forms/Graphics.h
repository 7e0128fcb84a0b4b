// Bitmaps, device contexts and the canvas lines are drawn on.
#pragma once

#include <windows.h>

#include "forms/Types.h"
#include "forms/Win32Util.h"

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
  HDC Handle() const { return dc_; }

 private:
  HDC dc_;
  TColor penColor_ = clBlack;
  GdiObject<HPEN> pen_;  // ours, selected into dc_ while it exists
  HGDIOBJ originalPen_ = nullptr;
  int originalRop_ = 0;
};

// A device context for the whole display ("DISPLAY"), deleted by the destructor.
class TDisplayDC {
 public:
  TDisplayDC();
  TDisplayDC(const TDisplayDC&) = delete;
  TDisplayDC& operator=(const TDisplayDC&) = delete;

  HDC Handle() const { return dc_.Get(); }
  int HorzRes() const;  // GetDeviceCaps HORZRES
  int VertRes() const;  // GetDeviceCaps VERTRES

 private:
  GdiObject<HDC> dc_;
};

// Owns a device-dependent bitmap. Movable, not copyable; a moved-from bitmap holds nothing.
class TBitmap {
 public:
  // CreateCompatibleBitmap; throws forms::Exception when the system cannot make it.
  TBitmap(HDC compatibleWith, int width, int height);
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;

  // Fills the whole bitmap from source starting at (x, y) (SRCCOPY).
  void CopyFrom(HDC source, int x, int y);
  int Width() const { return width_; }
  int Height() const { return height_; }
  HBITMAP Handle() const { return bitmap_.Get(); }

 private:
  GdiObject<HBITMAP> bitmap_;
  int width_ = 0;
  int height_ = 0;
};

// Turns a TColor (system colours included) into a COLORREF.
COLORREF ColorToRGB(TColor color);

// How many GDI objects (pens, brushes, fonts, bitmaps, DCs) the layer has created and not yet
// deleted; for leak checks, as Wine has no GetGuiResources.
int LiveGdiObjects();

}  // namespace forms
