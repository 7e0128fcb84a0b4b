// The core's lines and crystals against the platform's: GDI drawing on a 32-bit DIB section and
// the core drawing on a surface of the same size must light the very same pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "crystal.h"
#include "forms/Graphics.h"
#include "gdi_crystal_canvas.h"
#include "setting_table.h"
#include "surface.h"
#include "surface_canvas.h"
#include "tick_rules.h"

namespace {

constexpr std::uint32_t kWhitePixel = 0x00FFFFFF;

struct Line {
  int x0, y0, x1, y1;
};

std::string Describe(const Line& l) {
  std::ostringstream text;
  text << "(" << l.x0 << ", " << l.y0 << ") to (" << l.x1 << ", " << l.y1 << ")";
  return text.str();
}

// A random line: any octant, a major length of 0 .. 400, placed wholly inside the surface, with
// one end inside, or anywhere around it (negative coordinates and wholly outside included).
Line RandomLine(std::mt19937& random, int width, int height) {
  const auto uniform = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const int major = uniform(0, 400);
  const int minor = uniform(0, major);
  const int octant = uniform(0, 7);
  int dx = (octant & 1) ? minor : major;
  int dy = (octant & 1) ? major : minor;
  dx = (octant & 2) ? -dx : dx;
  dy = (octant & 4) ? -dy : dy;
  int x0 = 0, y0 = 0;
  switch (uniform(0, 3)) {
    case 0:  // both ends inside
      x0 = uniform(std::max(0, -dx), std::min(width - 1, width - 1 - dx));
      y0 = uniform(std::max(0, -dy), std::min(height - 1, height - 1 - dy));
      break;
    case 1:  // starts inside
      x0 = uniform(0, width - 1);
      y0 = uniform(0, height - 1);
      break;
    case 2:  // ends inside
      x0 = uniform(0, width - 1) - dx;
      y0 = uniform(0, height - 1) - dy;
      break;
    default:  // anywhere around the surface
      x0 = uniform(-450, width + 450);
      y0 = uniform(-450, height + 450);
      break;
  }
  return {x0, y0, x0 + dx, y0 + dy};
}

// Where the two surfaces differ inside `box`, as text, at most `limit` pixels.
std::string Differences(const Surface& gdi, const Surface& core, const PixelRect& box, int limit,
                        int& count) {
  std::ostringstream text;
  count = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      if (gdi.Pixel(x, y) != core.Pixel(x, y)) {
        if (count < limit) {
          text << " (" << x << ", " << y << ") GDI " << std::hex << gdi.Pixel(x, y) << " core "
               << core.Pixel(x, y) << std::dec;
        }
        ++count;
      }
    }
  }
  return text.str();
}

bool SameRows(const Surface& a, const Surface& b, const PixelRect& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    if (std::memcmp(a.Row(y) + box.left, b.Row(y) + box.left,
                    static_cast<std::size_t>(box.Width()) * sizeof(std::uint32_t)) != 0) {
      return false;
    }
  }
  return true;
}

void FillRows(Surface& s, const PixelRect& box, std::uint32_t pixel) {
  for (int y = box.top; y < box.bottom; ++y) {
    std::fill_n(s.Row(y) + box.left, box.Width(), pixel);
  }
}

// 60 000 random lines, each drawn from both ends, by the DC's default pen (solid, 1 pixel, black,
// copy mode) and by DrawLine, on white. Each line is checked inside its endpoints' box, grown by
// a pixel, and the whole surfaces every few thousand lines.
TEST(SurfaceGdiTest, RandomLinesLightTheSamePixelsAsGdi) {
  constexpr int kWidth = 520, kHeight = 440;  // a line of 400 fits inside either way
  constexpr int kLines = 60000;
  forms::TDibSection dib(kWidth, kHeight);
  Surface core(kWidth, kHeight);
  dib.Pixels().Fill(kWhitePixel);
  core.Fill(kWhitePixel);
  HDC dc = dib.DC();
  ASSERT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  ASSERT_EQ(GetROP2(dc), R2_COPYPEN);

  std::mt19937 random(20240609);
  int failedLines = 0;
  long long differingPixels = 0;
  long long litPixels = 0;
  for (int n = 0; n < kLines; ++n) {
    const Line forward = RandomLine(random, kWidth, kHeight);
    for (const Line& line : {forward, Line{forward.x1, forward.y1, forward.x0, forward.y0}}) {
      MoveToEx(dc, line.x0, line.y0, nullptr);
      LineTo(dc, line.x1, line.y1);
      const PixelRect drawn = DrawLine(core, line.x0, line.y0, line.x1, line.y1, kBlackPixel);
      litPixels += static_cast<long long>(std::max(drawn.Width(), drawn.Height()));
      const Surface& gdi = dib.Pixels();
      const PixelRect box = PixelRect{std::max(std::min(line.x0, line.x1) - 1, 0),
                                      std::max(std::min(line.y0, line.y1) - 1, 0),
                                      std::min(std::max(line.x0, line.x1) + 2, kWidth),
                                      std::min(std::max(line.y0, line.y1) + 2, kHeight)};
      if (!box.Empty()) {
        if (!SameRows(gdi, core, box)) {
          int count = 0;
          const std::string where = Differences(gdi, core, box, 12, count);
          differingPixels += count;
          if (++failedLines <= 20) {
            ADD_FAILURE() << Describe(line) << ": " << count << " pixels differ:" << where;
          }
        }
        FillRows(dib.Pixels(), box, kWhitePixel);
        FillRows(core, box, kWhitePixel);
      }
    }
    if (n % 5000 == 4999) {
      ASSERT_TRUE(dib.Pixels().SamePixels(core)) << "a pixel outside a line's box, by line " << n;
    }
  }
  EXPECT_EQ(0, failedLines);
  EXPECT_EQ(0, differingPixels);
  EXPECT_GT(litPixels, 0);
}

// Random crystals of every size the scheduler draws, a fifth of them with the centre beyond each
// edge in turn, piled up on black: after each one both surfaces hold the same pixels, and the
// surface canvas's changed rectangle holds every pixel GDI changed.
TEST(SurfaceGdiTest, WholeCrystalsMatchGdiAndStayInsideTheirChangedRectangle) {
  constexpr int kWidth = 640, kHeight = 480;
  constexpr int kCrystals = 200;
  forms::TDibSection dib(kWidth, kHeight);
  Surface core(kWidth, kHeight);
  Surface before(kWidth, kHeight);
  std::mt19937 random(77);
  const auto uniform = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int n = 0; n < kCrystals; ++n) {
    if (n % 20 == 0) {
      dib.Pixels().Fill(kBlackPixel);
      core.Fill(kBlackPixel);
    }
    std::uint32_t paramsSeed = static_cast<std::uint32_t>(random());
    CrystalParams c = DrawCrystalParams(
        paramsSeed, kWidth, kHeight, uniform(kSizeSetting.min, kSizeSetting.max), kSizeSetting.min);
    const int beyond = uniform(0, c.Length);
    switch (n % 5) {
      case 0:
        c.X = -beyond;
        break;
      case 1:
        c.X = kWidth - 1 + beyond;
        break;
      case 2:
        c.Y = -beyond;
        break;
      case 3:
        c.Y = kHeight - 1 + beyond;
        break;
      default:
        break;
    }
    before.CopyFrom(core);
    const std::uint32_t seed = static_cast<std::uint32_t>(random());
    std::uint32_t gdiSeed = seed;
    {
      GdiCrystalCanvas gdi(dib.DC());
      DrawCrystal(gdi, gdiSeed, c);
    }
    std::uint32_t coreSeed = seed;
    SurfaceCanvas canvas(core);
    DrawCrystal(canvas, coreSeed, c);
    ASSERT_EQ(gdiSeed, coreSeed);

    const std::string name = "crystal " + std::to_string(n) + " at (" + std::to_string(c.X) + ", " +
                             std::to_string(c.Y) + "), length " + std::to_string(c.Length) + ", " +
                             std::to_string(c.Arms) + " arms, " + std::to_string(c.Steps) +
                             " steps";
    const Surface& gdiPixels = dib.Pixels();
    int count = 0;
    const std::string where = Differences(gdiPixels, core, core.Bounds(), 12, count);
    ASSERT_EQ(0, count) << name << ":" << where;
    const PixelRect changed = canvas.Changed();
    int outside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool in =
            x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom;
        outside += !in && gdiPixels.Pixel(x, y) != before.Pixel(x, y);
      }
    }
    ASSERT_EQ(0, outside) << name << ": changed outside its rectangle";
  }
}

}  // namespace
