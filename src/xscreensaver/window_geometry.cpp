/*
 * Parses a geometry text and places the result on a screen. ParseGeometry consumes the text from
 * the front, with Number taking each run of digits, and keeps edges and offsets apart. On resolves
 * them later, once the screen size is known.
 */
#include "window_geometry.h"

#include <algorithm>
#include <charconv>

namespace {

// Leading decimal digits of text, consumed, within 0 .. kGeometryMax.
std::optional<int> Number(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The error test comes first, so front() is not reached on empty text. from_chars itself accepts
  // a minus, so "+-5" needs the sign test.
  if (error != std::errc() || end == text.data() || value < 0 || value > kGeometryMax ||
      text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::optional<WindowGeometry> ParseGeometry(std::string_view text) {
  WindowGeometry geometry;
  if (text.empty()) {
    return std::nullopt;
  }
  if (text.front() != '+' && text.front() != '-') {
    geometry.width = Number(text);
    if (!geometry.width || text.empty() || (text.front() != 'x' && text.front() != 'X')) {
      return std::nullopt;
    }
    text.remove_prefix(1);
    geometry.height = Number(text);
    if (!geometry.height || *geometry.width == 0 || *geometry.height == 0) {
      return std::nullopt;
    }
  }
  if (!text.empty()) {
    // Offsets come as a pair: "800x600+10" fails on the second pass. The sign is stored separately
    // because "-0" means flush with the far edge.
    for (const bool vertical : {false, true}) {
      if (text.empty() || (text.front() != '+' && text.front() != '-')) {
        return std::nullopt;
      }
      (vertical ? geometry.fromBottom : geometry.fromRight) = text.front() == '-';
      text.remove_prefix(1);
      const auto offset = Number(text);
      if (!offset) {
        return std::nullopt;
      }
      (vertical ? geometry.y : geometry.x) = offset;
    }
  }
  if (!text.empty()) {
    return std::nullopt;
  }
  return geometry;
}

WindowGeometry::Placed WindowGeometry::On(int screenWidth, int screenHeight, int defaultWidth,
                                          int defaultHeight) const {
  Placed placed{0, 0, width.value_or(defaultWidth), height.value_or(defaultHeight)};
  if (x) {
    // On a 1920 pixel wide screen, "640x480-5+5" gives x = 1920 - 640 - 5 = 1275.
    placed.x = fromRight ? screenWidth - placed.width - *x : *x;
  }
  if (y) {
    placed.y = fromBottom ? screenHeight - placed.height - *y : *y;
  }
  return placed;
}
