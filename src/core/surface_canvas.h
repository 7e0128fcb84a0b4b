// The renderer's canvas over a surface: the pen's colour and position, and the rectangle that the
// lines drawn since the last reset cover, so a host can show just that part.
#pragma once

#include <cstdint>

#include "crystal.h"
#include "surface.h"

class SurfaceCanvas final : public CrystalCanvas {
 public:
  explicit SurfaceCanvas(Surface& surface) : surface_(surface) {}
  SurfaceCanvas(const SurfaceCanvas&) = delete;
  SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

  void SetPenColor(std::uint32_t colour) override { pixel_ = PixelFromColour(colour); }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void LineTo(int x, int y) override {
    DrawLine(surface_, x_, y_, x, y, pixel_, changed_);
    x_ = x;
    y_ = y;
  }

  // What the lines since construction or the last reset have drawn on.
  PixelRect Changed() const { return changed_.Rect(); }
  void ResetChanged() { changed_ = {}; }

 private:
  Surface& surface_;
  std::uint32_t pixel_ = 0;  // black, the platform's default pen
  int x_ = 0;
  int y_ = 0;
  PixelBounds changed_;
};

// DrawCrystal straight onto a surface canvas: the same calls, none of them virtual.
void DrawCrystal(SurfaceCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal);
