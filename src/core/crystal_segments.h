// The seam between the renderer's arithmetic (crystal.cpp) and the canvases it draws on: the
// segments as the arithmetic hands them over. Each canvas's entry points live beside their
// canvas, so that a program links the arithmetic once and only the entry points it calls.
#pragma once

#include <cstdint>

#include "crystal.h"

// One segment as the three calls a canvas gets for it: the pen's colour, a move to its start and
// a line to its end.
struct CrystalSegment {
  std::uint32_t colour;
  std::int32_t x0;
  std::int32_t y0;
  std::int32_t x1;
  std::int32_t y1;
};

// Takes the next `count` segments, in order, for `canvas`.
using SegmentSink = void (*)(void* canvas, const CrystalSegment* segments, int count);

// The sink for a canvas of type Canvas.
template <class Canvas>
void HandOver(void* canvas, const CrystalSegment* segments, int count) {
  Canvas& c = *static_cast<Canvas*>(canvas);
  for (int i = 0; i < count; ++i) {
    const CrystalSegment& s = segments[i];
    c.SetPenColor(s.colour);
    c.MoveTo(s.x0, s.y0);
    c.LineTo(s.x1, s.y1);
  }
}

// DrawCrystal and DrawBranch, their segments handed to sink a few hundred at a time.
void GrowCrystal(void* canvas, SegmentSink sink, std::uint32_t& seed, const CrystalParams& crystal);
void GrowBranch(void* canvas, SegmentSink sink, std::uint32_t& seed, const BranchParams& branch);
