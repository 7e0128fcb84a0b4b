// The renderer's canvas on a DC through the form layer's canvas: one pen change per new colour,
// one MoveToEx and LineTo a segment. The path the saver's own copy of the screen must match pixel
// for pixel; the tests and the Wine benchmark hold the two side by side.
#pragma once

#include <windows.h>

#include <cstdint>

#include "crystal.h"
#include "forms/Graphics.h"

class GdiCrystalCanvas final : public CrystalCanvas {
 public:
  explicit GdiCrystalCanvas(HDC dc) : canvas_(dc) {}
  void SetPenColor(std::uint32_t colour) override { canvas_.SetPenColor(colour); }
  void MoveTo(int x, int y) override { canvas_.MoveTo(x, y); }
  void LineTo(int x, int y) override { canvas_.LineTo(x, y); }

 private:
  forms::TCanvas canvas_;
};
