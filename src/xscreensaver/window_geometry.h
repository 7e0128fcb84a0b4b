// The --geometry value of the hack's own window, as X programs take it: [W x H][{+-}X{+-}Y].
// Portable, so it is tested without a server.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct WindowGeometry {
  std::optional<int> width;
  std::optional<int> height;
  std::optional<int> x;  // from the left edge, or from the right one when fromRight
  std::optional<int> y;  // from the top edge, or from the bottom one when fromBottom
  bool fromRight = false;
  bool fromBottom = false;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;

  // Where the window goes on a screen of this size, and how large it is when no size is given.
  struct Placed {
    int x, y, width, height;
    friend bool operator==(const Placed&, const Placed&) = default;
  };
  Placed On(int screenWidth, int screenHeight, int defaultWidth, int defaultHeight) const;
};

// The largest width or height the option takes, the X protocol's own limit.
inline constexpr int kGeometryMax = 32767;

// "800x600", "800x600+10+20", "+0-0", "640x480-5+5": a size of 1 .. kGeometryMax each way, and
// offsets of 0 .. kGeometryMax with their signs. Anything else (an empty text, a size without
// both numbers, a sign alone, trailing text) gives none.
std::optional<WindowGeometry> ParseGeometry(std::string_view text);
