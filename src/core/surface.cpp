#include "surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

PixelRect PixelRect::United(const PixelRect& other) const {
  if (other.Empty()) {
    return *this;
  }
  if (Empty()) {
    return other;
  }
  return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
          std::max(bottom, other.bottom)};
}

Surface::Surface(int width, int height)
    : owned_(std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(std::max(width, 0)) *
                                               static_cast<std::size_t>(std::max(height, 0)))),
      pixels_(owned_.get()),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(std::max(width, 0)) {}

Surface::Surface(std::uint32_t* pixels, int width, int height, int stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

void Surface::Fill(std::uint32_t pixel) {
  for (int y = 0; y < height_; ++y) {
    std::fill_n(Row(y), width_, pixel);
  }
}

void Surface::CopyFrom(const Surface& source) {
  const int width = std::min(width_, source.width_);
  const int height = std::min(height_, source.height_);
  for (int y = 0; y < height; ++y) {
    std::memcpy(Row(y), source.Row(y), static_cast<std::size_t>(width) * sizeof(std::uint32_t));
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

template <bool XMajor>
PixelRect Draw(Surface& surface, const AxisLine& line, std::uint32_t pixel) {
  std::int64_t first = 0;
  std::int64_t last = 0;
  VisibleRange(line, first, last);
  if (first > last) {
    return {};
  }
  // The minor offset at the first visible pixel, then stepped with a remainder:
  // 2 i d - n = m * 2n - r with 0 <= r < 2n.
  const std::int64_t twoN = 2 * line.n;
  const std::int64_t twoD = 2 * line.d;
  std::int64_t m = CeilDiv(first * twoD - line.n, twoN);
  std::int64_t r = m * twoN - (first * twoD - line.n);
  int major = static_cast<int>(line.major0 + first * line.step);
  int minor = static_cast<int>(line.minor0 + m);
  const int startMajor = major;
  const int startMinor = minor;
  const int stride = surface.Stride();
  std::uint32_t* const base = surface.Row(0);
  for (std::int64_t i = first; i <= last; ++i) {
    if constexpr (XMajor) {
      base[static_cast<std::ptrdiff_t>(minor) * stride + major] = pixel;
    } else {
      base[static_cast<std::ptrdiff_t>(major) * stride + minor] = pixel;
    }
    major += line.step;
    r -= twoD;
    if (r < 0) {
      r += twoN;
      ++minor;
    } else if (r >= twoN) {
      r -= twoN;
      --minor;
    }
  }
  const int endMajor = major - line.step;
  const int endMinor = static_cast<int>(line.minor0 + CeilDiv(last * twoD - line.n, twoN));
  const int majorLo = std::min(startMajor, endMajor);
  const int majorHi = std::max(startMajor, endMajor) + 1;
  const int minorLo = std::min(startMinor, endMinor);
  const int minorHi = std::max(startMinor, endMinor) + 1;
  if constexpr (XMajor) {
    return {majorLo, minorLo, majorHi, minorHi};
  } else {
    return {minorLo, majorLo, minorHi, majorHi};
  }
}

// Lines longer than this are not drawn, so that the products above stay within 64 bits.
constexpr std::int64_t kLongestLine = std::int64_t{1} << 30;

}  // namespace

PixelRect DrawLine(Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t pixel) {
  const std::int64_t dx = std::int64_t{x1} - x0;
  const std::int64_t dy = std::int64_t{y1} - y0;
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  const std::int64_t n = std::max(ax, ay);
  if (n == 0 || n > kLongestLine || surface.Width() <= 0 || surface.Height() <= 0) {
    return {};
  }
  if (ax >= ay) {
    return Draw<true>(surface, {x0, y0, dx > 0 ? 1 : -1, dy, n, surface.Width(), surface.Height()},
                      pixel);
  }
  return Draw<false>(surface, {y0, x0, dy > 0 ? 1 : -1, dx, n, surface.Height(), surface.Width()},
                     pixel);
}
