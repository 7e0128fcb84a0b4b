// The saver's picture of the screen as plain memory, and the exact line drawing into it. Pixels are
// 32-bit 0x00RRGGBB values, rows top-down, in the layout of a top-down 32-bit DIB section, so a
// platform can show a surface by copying it as it is.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

// A colour value 0x00BBGGRR (red lowest) as the pixel 0x00RRGGBB.
constexpr std::uint32_t PixelFromColour(std::uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

inline constexpr std::uint32_t kBlackPixel = 0;

// A rectangle of pixels: left and top in, right and bottom out. Empty when right <= left or
// bottom <= top.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool Empty() const { return right <= left || bottom <= top; }
  int Width() const { return Empty() ? 0 : right - left; }
  int Height() const { return Empty() ? 0 : bottom - top; }
  // The smallest rectangle holding both; an empty side counts as nothing.
  PixelRect United(const PixelRect& other) const {
    if (other.Empty()) {
      return *this;
    }
    if (Empty()) {
      return other;
    }
    return {left < other.left ? left : other.left, top < other.top ? top : other.top,
            right > other.right ? right : other.right,
            bottom > other.bottom ? bottom : other.bottom};
  }
  // The pixels in both; empty when they do not meet.
  PixelRect Intersected(const PixelRect& other) const {
    const PixelRect both{left > other.left ? left : other.left, top > other.top ? top : other.top,
                         right < other.right ? right : other.right,
                         bottom < other.bottom ? bottom : other.bottom};
    return both.Empty() ? PixelRect{} : both;
  }
  std::int64_t Area() const { return std::int64_t{Width()} * Height(); }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest rectangle round the pixels of many lines, kept as their extremes: adding a line's
// pixels is four comparisons, with no test for emptiness on the way.
class PixelBounds {
 public:
  // Each extreme is stored only when it moves, which few lines of a crystal make it do. Stored
  // always, the four would be joined into one wide store that the next line's four narrow loads
  // must wait for, a stall on every line.
  void Add(int left, int top, int right, int bottom) {
    if (left < left_) {
      left_ = left;
    }
    if (top < top_) {
      top_ = top;
    }
    if (right > right_) {
      right_ = right;
    }
    if (bottom > bottom_) {
      bottom_ = bottom;
    }
  }
  PixelRect Rect() const {
    const PixelRect rect{left_, top_, right_, bottom_};
    return rect.Empty() ? PixelRect{} : rect;
  }

 private:
  int left_ = INT_MAX;
  int top_ = INT_MAX;
  int right_ = INT_MIN;
  int bottom_ = INT_MIN;
};

class Surface {
 public:
  // Owns zeroed (black) memory of width x height pixels, stride = width.
  Surface(int width, int height);
  // Borrows memory the caller keeps alive, such as a DIB section's bits; stride in pixels.
  Surface(std::uint32_t* pixels, int width, int height, int stride);
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  PixelRect Bounds() const { return {0, 0, width_, height_}; }
  std::uint32_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  const std::uint32_t* Row(int y) const {
    return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
  }
  std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }

  void Fill(std::uint32_t pixel);
  // Fills the part of rect that lies on this surface.
  void Fill(const PixelRect& rect, std::uint32_t pixel);
  // Copies the source onto this surface at (0, 0), as drawing a bitmap there does: where the two
  // sizes differ, only the overlap changes.
  void CopyFrom(const Surface& source);
  // The same within rect only.
  void CopyFrom(const Surface& source, const PixelRect& rect);
  // Whether both hold the same pixels (stride aside).
  bool SamePixels(const Surface& other) const;

 private:
  std::unique_ptr<std::uint32_t[]> owned_;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

// Draws the line from (x0, y0) towards (x1, y1) with a solid 1-pixel pen, as the platform's line
// drawing does: n = max(|dx|, |dy|) pixels, the start pixel in and the end pixel out, nothing for a
// zero-length line. Pixel i steps i along the major axis; its minor offset is i * dminor / n
// rounded to nearest, exact halves toward the smaller coordinate. Pixels outside the surface are
// left out without moving those inside. Returns the rectangle of the pixels drawn.
PixelRect DrawLine(Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t pixel);
// The same, adding the pixels drawn to bounds instead.
void DrawLine(Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t pixel,
              PixelBounds& bounds);
