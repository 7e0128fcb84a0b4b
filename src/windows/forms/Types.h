// Basic types shared by the form layer: enumerations in the VCL's spelling, colours, bounds and
// the layer's exception class.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace forms {

// Unscoped so that code reads like the VCL: forms::bsDialog, forms::wsMaximized.
enum TBorderStyle { bsSizeable, bsDialog, bsNone };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };
enum TWindowState { wsNormal, wsMaximized };
enum TCursor { crDefault, crNone };
enum TAlignment { taLeftJustify, taRightJustify };
enum TTickMarks { tmBottomRight, tmTopLeft, tmBoth };

// 0x00BBGGRR, or 0x80000000 | a COLOR_* index for a system colour.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0x8000000F;  // COLOR_BTNFACE

// A rectangle as left, top, width and height.
struct TBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TBounds&, const TBounds&) = default;
};

// The layer's exception; the message is UTF-8.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace forms
