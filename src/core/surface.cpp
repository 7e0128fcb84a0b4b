#include "surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Surface::Surface(int width, int height)
    : owned_(std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(std::max(width, 0)) *
                                               static_cast<std::size_t>(std::max(height, 0)))),
      pixels_(owned_.get()),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(std::max(width, 0)) {}

Surface::Surface(std::uint32_t* pixels, int width, int height, int stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

namespace {

// Sets count pixels from p on. A pixel of four equal bytes, black among them, is set by memset,
// which the C library does in wide stores; the plain loop stores one pixel at a time.
void FillPixels(std::uint32_t* p, int count, std::uint32_t pixel) {
  if (pixel == (pixel & 0xFFu) * 0x01010101u) {
    std::memset(p, static_cast<int>(pixel & 0xFFu), static_cast<std::size_t>(count) * sizeof pixel);
  } else {
    std::fill_n(p, count, pixel);
  }
}

}  // namespace

void Surface::Fill(std::uint32_t pixel) {
  Fill(Bounds(), pixel);
}

void Surface::Fill(const PixelRect& rect, std::uint32_t pixel) {
  const PixelRect area = rect.Intersected(Bounds());
  for (int y = area.top; y < area.bottom; ++y) {
    FillPixels(Row(y) + area.left, area.Width(), pixel);
  }
}

void Surface::CopyFrom(const Surface& source) {
  CopyFrom(source, Bounds());
}

void Surface::CopyFrom(const Surface& source, const PixelRect& rect) {
  const PixelRect area = rect.Intersected(Bounds()).Intersected(source.Bounds());
  for (int y = area.top; y < area.bottom; ++y) {
    std::memcpy(Row(y) + area.left, source.Row(y) + area.left,
                static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t));
  }
}

bool Surface::SamePixels(const Surface& other) const {
  if (other.width_ != width_ || other.height_ != height_) {
    return false;
  }
  for (int y = 0; y < height_; ++y) {
    if (std::memcmp(Row(y), other.Row(y),
                    static_cast<std::size_t>(width_) * sizeof(std::uint32_t)) != 0) {
      return false;
    }
  }
  return true;
}

namespace {

// Floor and ceiling of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// The line along its major axis: pixel i (0 <= i < n) is at major0 + i * step, and at
// minor0 + ceil((2 i d - n) / 2n) across, which is i * d / n rounded with halves to the smaller
// coordinate. majorLimit and minorLimit bound the surface on the two axes.
struct AxisLine {
  std::int64_t major0;
  std::int64_t minor0;
  int step;        // +1 or -1
  std::int64_t d;  // the minor delta
  std::int64_t n;  // the major length, > 0
  int majorLimit;
  int minorLimit;
};

// The range [first, last] of i whose pixels lie inside; first > last when none do.
void VisibleRange(const AxisLine& line, std::int64_t& first, std::int64_t& last) {
  first = 0;
  last = line.n - 1;
  // Major axis: 0 <= major0 + i * step < majorLimit.
  if (line.step > 0) {
    first = std::max(first, -line.major0);
    last = std::min(last, line.majorLimit - 1 - line.major0);
  } else {
    first = std::max(first, line.major0 - (line.majorLimit - 1));
    last = std::min(last, line.major0);
  }
  // Minor axis: lo <= ceil((2 i d - n) / 2n) <= hi, monotonic in i.
  const std::int64_t lo = -line.minor0;
  const std::int64_t hi = line.minorLimit - 1 - line.minor0;
  const std::int64_t n = line.n;
  const std::int64_t d = line.d;
  if (d == 0) {
    if (lo > 0 || hi < 0) {
      last = first - 1;
    }
    return;
  }
  // m >= lo  <=>  2 i d > 2 n lo - n;   m <= hi  <=>  2 i d <= 2 n hi + n.
  const std::int64_t above = 2 * n * lo - n;
  const std::int64_t below = 2 * n * hi + n;
  if (d > 0) {
    first = std::max(first, FloorDiv(above, 2 * d) + 1);
    last = std::min(last, FloorDiv(below, 2 * d));
  } else {
    // Dividing by the negative 2d turns the inequalities round.
    last = std::min(last, CeilDiv(-above, -2 * d) - 1);
    first = std::max(first, CeilDiv(-below, -2 * d));
  }
}

// The walk from one pixel to the next. With a = |d|, the minor offset's size at pixel i is
// M = ceil((2 i a - n) / 2n) for d >= 0 and floor((2 i a + n) / 2n) for d < 0 (the two ways that
// halves go to the smaller coordinate). The error term is e = 2 i a - n - 2n M for d >= 0 and
// e = 2 i a + n - 2n M - (2n - 1) for d < 0, so that in both cases M grows by one at the next
// pixel exactly when e + 2a > 0.
template <class E>
struct Walk {
  std::uint32_t* p;          // the first pixel
  std::ptrdiff_t majorStep;  // in pixels of memory
  std::ptrdiff_t minorStep;  // likewise, with the sign of d
  E e;
  E twoA;
  E twoN;
};

// Sets `count` (> 0) pixels; returns how many minor steps lie between the first and the last.
// The carry is a branch: it follows a regular pattern that prediction mostly gets right, and it
// keeps the error term's chain from one pixel to the next to a single addition.
template <class E>
int Run(Walk<E> w, int count, std::uint32_t pixel) {
  std::uint32_t* p = w.p;
  E e = w.e;
  int carries = 0;
  for (int k = 1; k < count; ++k) {
    *p = pixel;
    p += w.majorStep;
    e += w.twoA;
    if (e > 0) {
      e -= w.twoN;
      p += w.minorStep;
      ++carries;
    }
  }
  *p = pixel;
  return carries;
}

// A line with an end outside: only the pixels inside, where the whole line puts them.
template <bool XMajor>
void DrawClipped(Surface& surface, const AxisLine& line, std::uint32_t pixel, PixelBounds& bounds) {
  std::int64_t first = 0;
  std::int64_t last = 0;
  VisibleRange(line, first, last);
  if (first > last) {
    return;
  }
  const std::int64_t n = line.n;
  const std::int64_t a = line.d < 0 ? -line.d : line.d;
  const int sign = line.d < 0 ? -1 : 1;
  // The minor offset's size and the error term at the first visible pixel.
  std::int64_t m = 0;
  std::int64_t e = 0;
  if (line.d >= 0) {
    m = CeilDiv(2 * first * a - n, 2 * n);
    e = 2 * first * a - n - 2 * n * m;
  } else {
    m = FloorDiv(2 * first * a + n, 2 * n);
    e = 2 * first * a + n - 2 * n * m - 2 * n + 1;
  }
  const int major = static_cast<int>(line.major0 + first * line.step);
  const int minor = static_cast<int>(line.minor0 + sign * m);
  const std::ptrdiff_t stride = surface.Stride();
  std::uint32_t* const start = XMajor ? surface.Row(minor) + major : surface.Row(major) + minor;
  const std::ptrdiff_t majorStep = XMajor ? line.step : line.step * stride;
  const std::ptrdiff_t minorStep = XMajor ? sign * stride : sign;
  // At most the surface's width or height.
  const int count = static_cast<int>(last - first + 1);
  // Narrow error terms where 4n fits them: e + 2a stays within 4n.
  int carries = 0;
  if (n < (std::int64_t{1} << 29)) {
    carries =
        Run<std::int32_t>({start, majorStep, minorStep, static_cast<std::int32_t>(e),
                           static_cast<std::int32_t>(2 * a), static_cast<std::int32_t>(2 * n)},
                          count, pixel);
  } else {
    carries = Run<std::int64_t>({start, majorStep, minorStep, e, 2 * a, 2 * n}, count, pixel);
  }
  const int endMajor = static_cast<int>(major + (count - 1) * line.step);
  const int endMinor = static_cast<int>(minor + sign * carries);
  const int majorLo = std::min(major, endMajor);
  const int majorHi = std::max(major, endMajor) + 1;
  const int minorLo = std::min(minor, endMinor);
  const int minorHi = std::max(minor, endMinor) + 1;
  if constexpr (XMajor) {
    bounds.Add(majorLo, minorLo, majorHi, minorHi);
  } else {
    bounds.Add(minorLo, majorLo, minorHi, majorHi);
  }
}

// A line with both ends inside, the common case: nothing to clip, every value within an int, and
// the same walk from pixel 0.
template <bool XMajor>
void DrawInside(Surface& surface, int x0, int y0, int dx, int dy, std::uint32_t pixel,
                PixelBounds& bounds) {
  const int major = XMajor ? dx : dy;
  const int d = XMajor ? dy : dx;
  const int n = major < 0 ? -major : major;
  const int a = d < 0 ? -d : d;
  const int step = major > 0 ? 1 : -1;
  const int sign = d < 0 ? -1 : 1;
  const std::ptrdiff_t stride = surface.Stride();
  const std::ptrdiff_t majorStep = XMajor ? step : step * stride;
  const std::ptrdiff_t minorStep = XMajor ? sign * stride : sign;
  const int carries = Run<int>(
      {surface.Row(y0) + x0, majorStep, minorStep, d >= 0 ? -n : 1 - n, 2 * a, 2 * n}, n, pixel);
  const int endMajor = (XMajor ? x0 : y0) + (n - 1) * step;
  const int endMinor = (XMajor ? y0 : x0) + sign * carries;
  const int endX = XMajor ? endMajor : endMinor;
  const int endY = XMajor ? endMinor : endMajor;
  bounds.Add(std::min(x0, endX), std::min(y0, endY), std::max(x0, endX) + 1,
             std::max(y0, endY) + 1);
}

// Lines longer than this are not drawn, so that the products above stay within 64 bits.
constexpr std::int64_t kLongestLine = std::int64_t{1} << 30;

// A line with an end outside, or on a surface too large for the int walk, apart from the common
// case so that the latter stays small.
[[gnu::noinline]] void DrawClippedLine(Surface& surface, int x0, int y0, int x1, int y1,
                                       std::uint32_t pixel, PixelBounds& bounds) {
  const int width = surface.Width();
  const int height = surface.Height();
  const std::int64_t dx = std::int64_t{x1} - x0;
  const std::int64_t dy = std::int64_t{y1} - y0;
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  const std::int64_t n = std::max(ax, ay);
  if (n == 0 || n > kLongestLine || width <= 0 || height <= 0) {
    return;
  }
  if (ax >= ay) {
    DrawClipped<true>(surface, {x0, y0, dx > 0 ? 1 : -1, dy, n, width, height}, pixel, bounds);
  } else {
    DrawClipped<false>(surface, {y0, x0, dy > 0 ? 1 : -1, dx, n, height, width}, pixel, bounds);
  }
}

}  // namespace

PixelRect DrawLine(Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t pixel) {
  PixelBounds bounds;
  DrawLine(surface, x0, y0, x1, y1, pixel, bounds);
  return bounds.Rect();
}

// Not inlined into the wrapper above, which would only be a second copy.
[[gnu::noinline]] void DrawLine(Surface& surface, int x0, int y0, int x1, int y1,
                                std::uint32_t pixel, PixelBounds& bounds) {
  const int width = surface.Width();
  const int height = surface.Height();
  const auto inside = [width, height](int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height);
  };
  // Both ends inside: every pixel between is too, and 4n fits an int.
  if (inside(x0, y0) && inside(x1, y1) && width < (1 << 29) && height < (1 << 29)) {
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int ax = dx < 0 ? -dx : dx;
    const int ay = dy < 0 ? -dy : dy;
    if (ax == 0 && ay == 0) {
      return;
    }
    if (ax >= ay) {
      DrawInside<true>(surface, x0, y0, dx, dy, pixel, bounds);
    } else {
      DrawInside<false>(surface, x0, y0, dx, dy, pixel, bounds);
    }
    return;
  }
  DrawClippedLine(surface, x0, y0, x1, y1, pixel, bounds);
}
