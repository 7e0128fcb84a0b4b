#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "surface_canvas.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

constexpr std::uint32_t kInk = 0x00FFFFFF;

// The line rule as plain arithmetic on rationals, unclipped: pixel i of n at i along the major
// axis and round(i * d / n) across, halves toward the smaller coordinate.
Points ReferenceLine(int x0, int y0, int x1, int y1) {
  const long long dx = x1 - x0;
  const long long dy = y1 - y0;
  const long long n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  Points points;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  for (long long i = 0; i < n; ++i) {
    const long long d = xMajor ? dy : dx;
    // Nearest to i * d / n; at an exact half the smaller: floor(i * d / n + 1/2) unless a tie.
    const long long twice = 2 * i * d;  // 2 n times the exact offset
    long long m = twice >= 0 ? (twice + n) / (2 * n) : -((-twice + n - 1) / (2 * n));
    if ((twice + n) % (2 * n) == 0) {
      m = (twice - n) / (2 * n);  // the tie goes to the smaller of the two
    }
    const long long step = i * ((xMajor ? dx : dy) > 0 ? 1 : -1);
    points.emplace_back(static_cast<int>(xMajor ? x0 + step : x0 + m),
                        static_cast<int>(xMajor ? y0 + m : y0 + step));
  }
  return points;
}

Points Lit(const Surface& s) {
  Points points;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.Pixel(x, y) == kInk) {
        points.emplace_back(x, y);
      }
    }
  }
  return points;
}

Points InSurface(const Points& points, int width, int height) {
  std::set<std::pair<int, int>> inside;
  for (const auto& [x, y] : points) {
    if (x >= 0 && y >= 0 && x < width && y < height) {
      inside.emplace(y, x);  // row order, as Lit gives them
    }
  }
  Points sorted;
  for (const auto& [y, x] : inside) {
    sorted.emplace_back(x, y);
  }
  return sorted;
}

TEST(DrawLineTest, MeasuredExamplesFromTheOrigin) {
  struct Case {
    int x1, y1;
    Points expected;
  };
  const Case cases[] = {
      {2, 1, {{0, 0}, {1, 0}}},
      {2, -1, {{0, 0}, {1, -1}}},
      {0, 0, {}},
      {1, 0, {{0, 0}}},
      {10, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}}},
      {-2, 1, {{0, 0}, {-1, 0}}},
      {-2, -1, {{0, 0}, {-1, -1}}},
      {1, 2, {{0, 0}, {0, 1}}},
      {-1, 2, {{0, 0}, {-1, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReferenceLine(0, 0, c.x1, c.y1), c.expected) << "to " << c.x1 << "," << c.y1;
    // Drawn from the middle of a surface, the same shape.
    Surface s(40, 40);
    DrawLine(s, 20, 20, 20 + c.x1, 20 + c.y1, kInk);
    Points shifted;
    for (const auto& [x, y] : c.expected) {
      shifted.emplace_back(x + 20, y + 20);
    }
    EXPECT_EQ(Lit(s), InSurface(shifted, 40, 40)) << "to " << c.x1 << "," << c.y1;
  }
}

TEST(DrawLineTest, RandomLinesMatchTheRuleAndClipWithoutMovingPixels) {
  // Every octant, both endpoint orders, lengths to 400, endpoints inside, partly and wholly
  // outside a small surface, negative coordinates.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-250, 330);
  for (int trial = 0; trial < 4000; ++trial) {
    const int x0 = coordinate(random);
    const int y0 = coordinate(random);
    const int x1 = coordinate(random);
    const int y1 = coordinate(random);
    Surface s(97, 61);
    const PixelRect drawn = DrawLine(s, x0, y0, x1, y1, kInk);
    const Points expected = InSurface(ReferenceLine(x0, y0, x1, y1), 97, 61);
    const Points lit = Lit(s);
    ASSERT_EQ(lit, expected) << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
    PixelRect box;
    for (const auto& [x, y] : lit) {
      box = box.United({x, y, x + 1, y + 1});
    }
    ASSERT_EQ(drawn, box) << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
  }
}

// A line with both ends inside is walked whole; seen through a smaller window onto the same
// memory it is clipped. Both ways it must light the same pixels in that window, and none outside.
TEST(DrawLineTest, ClippedLinesLightWhatTheWholeLinesLight) {
  constexpr int kWidth = 420, kHeight = 300;
  constexpr int kLeft = 70, kTop = 50, kViewWidth = 230, kViewHeight = 160;
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
  for (int trial = 0; trial < 1000; ++trial) {
    const int x0 = x(random), y0 = y(random), x1 = x(random), y1 = y(random);
    Surface whole(kWidth, kHeight);
    Surface memory(kWidth, kHeight);
    Surface view(memory.Row(kTop) + kLeft, kViewWidth, kViewHeight, memory.Stride());
    DrawLine(whole, x0, y0, x1, y1, kInk);
    const PixelRect drawn = DrawLine(view, x0 - kLeft, y0 - kTop, x1 - kLeft, y1 - kTop, kInk);
    PixelRect box;
    for (int py = 0; py < kHeight; ++py) {
      for (int px = 0; px < kWidth; ++px) {
        const bool inView =
            px >= kLeft && px < kLeft + kViewWidth && py >= kTop && py < kTop + kViewHeight;
        const std::uint32_t expected = inView ? whole.Pixel(px, py) : 0u;
        ASSERT_EQ(memory.Pixel(px, py), expected)
            << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ") at " << px << "," << py;
        if (inView && expected == kInk) {
          box = box.United({px - kLeft, py - kTop, px - kLeft + 1, py - kTop + 1});
        }
      }
    }
    ASSERT_EQ(drawn, box) << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
  }
}

// Every line whose ends lie within 3 pixels of a 7 x 5 surface, inside, on the edge or just off
// it, drawn into a view of larger memory: exactly the reference's pixels inside, the rectangle
// around them, and the guard pixels round the view untouched.
TEST(DrawLineTest, EveryLineNearTheEdgesOfASmallSurface) {
  constexpr int kWidth = 7, kHeight = 5, kReach = 3, kGuard = 4;
  constexpr int kStride = kWidth + 2 * kGuard;
  constexpr std::uint32_t kGuardPixel = 0x00ABCDEF;
  std::vector<std::uint32_t> memory(static_cast<std::size_t>(kStride * (kHeight + 2 * kGuard)));
  for (int y0 = -kReach; y0 < kHeight + kReach; ++y0) {
    for (int x0 = -kReach; x0 < kWidth + kReach; ++x0) {
      for (int y1 = -kReach; y1 < kHeight + kReach; ++y1) {
        for (int x1 = -kReach; x1 < kWidth + kReach; ++x1) {
          std::fill(memory.begin(), memory.end(), kGuardPixel);
          Surface view(memory.data() + kGuard * kStride + kGuard, kWidth, kHeight, kStride);
          view.Fill(0);
          const PixelRect drawn = DrawLine(view, x0, y0, x1, y1, kInk);
          const Points expected = InSurface(ReferenceLine(x0, y0, x1, y1), kWidth, kHeight);
          ASSERT_EQ(Lit(view), expected)
              << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
          PixelRect box;
          for (const auto& [x, y] : expected) {
            box = box.United({x, y, x + 1, y + 1});
          }
          ASSERT_EQ(drawn, box) << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
          for (int my = 0; my < kHeight + 2 * kGuard; ++my) {
            for (int mx = 0; mx < kStride; ++mx) {
              const bool inView =
                  mx >= kGuard && mx < kGuard + kWidth && my >= kGuard && my < kGuard + kHeight;
              if (!inView) {
                ASSERT_EQ(memory[static_cast<std::size_t>(my * kStride + mx)], kGuardPixel)
                    << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1
                    << ") wrote outside at " << mx - kGuard << "," << my - kGuard;
              }
            }
          }
        }
      }
    }
  }
}

TEST(DrawLineTest, FarOffLinesDrawNothingAndHugeOnesStaySafe) {
  Surface s(16, 16);
  EXPECT_TRUE(DrawLine(s, -1000000, 5, -10, 5, kInk).Empty());
  EXPECT_TRUE(DrawLine(s, 5, 2000000000, 6, -2000000000, kInk).Empty());
  EXPECT_TRUE(Lit(s).empty());
  // A line across the surface from far away still lights exactly its pixels inside.
  DrawLine(s, -1000000, 8, 1000000, 8, kInk);
  EXPECT_EQ(Lit(s).size(), 16u);
}

TEST(SurfaceTest, FillCopyAndBorrowedMemory) {
  std::vector<std::uint32_t> memory(8 * 3, 0xDEADBEEF);
  Surface borrowed(memory.data(), 5, 3, 8);  // stride wider than the width, as a DIB row may be
  borrowed.Fill(0x00010203);
  EXPECT_EQ(memory[4], 0x00010203u);
  EXPECT_EQ(memory[5], 0xDEADBEEFu) << "padding past the width is left alone";

  Surface small(3, 2);
  small.Fill(0x00FF0000);
  borrowed.CopyFrom(small);  // drawn at (0, 0): only the overlap changes
  EXPECT_EQ(borrowed.Pixel(2, 1), 0x00FF0000u);
  EXPECT_EQ(borrowed.Pixel(3, 1), 0x00010203u);
  EXPECT_EQ(borrowed.Pixel(0, 2), 0x00010203u);

  Surface same(5, 3);
  EXPECT_FALSE(same.SamePixels(borrowed));
  same.CopyFrom(borrowed);
  EXPECT_TRUE(same.SamePixels(borrowed));
}

TEST(PixelRectTest, IntersectionIsWhatBothHold) {
  struct Case {
    PixelRect a;
    PixelRect b;
    PixelRect both;
  };
  for (const Case c :
       {Case{{0, 0, 10, 10}, {5, 3, 20, 8}, {5, 3, 10, 8}},
        Case{{0, 0, 10, 10}, {2, 2, 4, 4}, {2, 2, 4, 4}},
        Case{{-5, -5, 3, 3}, {0, 0, 8, 8}, {0, 0, 3, 3}}, Case{{0, 0, 10, 10}, {10, 0, 20, 10}, {}},
        Case{{0, 0, 10, 10}, {3, 12, 5, 20}, {}}, Case{{0, 0, 10, 10}, {}, {}}}) {
    EXPECT_EQ(c.a.Intersected(c.b), c.both);
    EXPECT_EQ(c.b.Intersected(c.a), c.both);
  }
}

// The rectangle forms of filling and copying change that rectangle, clipped, and nothing else.
TEST(SurfaceTest, FillAndCopyWithinARectangle) {
  struct Case {
    const char* name;
    PixelRect rect;
    int sourceWidth;
    int sourceHeight;
  };
  for (const Case c :
       {Case{"inside", {2, 1, 5, 4}, 8, 6}, Case{"over the edges", {-3, -2, 20, 3}, 8, 6},
        Case{"past a smaller source", {1, 1, 7, 6}, 4, 3}, Case{"outside", {9, 7, 12, 9}, 8, 6}}) {
    SCOPED_TRACE(c.name);
    Surface filled(8, 6);
    filled.Fill(c.rect, 0x00ABCDEF);
    Surface source(c.sourceWidth, c.sourceHeight);
    for (int y = 0; y < source.Height(); ++y) {
      for (int x = 0; x < source.Width(); ++x) {
        source.Row(y)[x] = static_cast<std::uint32_t>(100 + 10 * y + x);
      }
    }
    Surface copied(8, 6);
    copied.Fill(7);
    copied.CopyFrom(source, c.rect);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool in =
            x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
        const bool fromSource = in && x < c.sourceWidth && y < c.sourceHeight;
        EXPECT_EQ(filled.Pixel(x, y), in ? 0x00ABCDEFu : 0u) << x << ", " << y;
        EXPECT_EQ(copied.Pixel(x, y), fromSource ? source.Pixel(x, y) : 7u) << x << ", " << y;
      }
    }
  }
}

// Filling sets every pixel of the rectangle to the pixel, whatever its bytes (four equal bytes, as
// black, are set another way than others), in memory whose rows are wider than the surface, and
// leaves the pixels round it as they were.
TEST(SurfaceTest, FillSetsExactlyTheRectangleToAnyPixel) {
  constexpr int kWidth = 9, kHeight = 4, kStride = 13;
  constexpr std::uint32_t kBefore = 0x00C0FFEE;
  for (const std::uint32_t pixel : {0x00000000u, 0xFFFFFFFFu, 0x07070707u, 0x00ABCDEFu, 0x00000001u,
                                    0x01000000u, 0x00FFFFFFu}) {
    for (const PixelRect rect :
         {PixelRect{0, 0, kWidth, kHeight}, PixelRect{3, 1, 4, 3}, PixelRect{-2, 2, 30, 9}}) {
      std::vector<std::uint32_t> memory(static_cast<std::size_t>(kStride * kHeight), kBefore);
      Surface view(memory.data(), kWidth, kHeight, kStride);
      view.Fill(rect, pixel);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kStride; ++x) {
          const bool in =
              x < kWidth && x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          ASSERT_EQ(memory[static_cast<std::size_t>(y * kStride + x)], in ? pixel : kBefore)
              << std::hex << pixel << std::dec << " at " << x << ", " << y;
        }
      }
    }
    std::vector<std::uint32_t> memory(static_cast<std::size_t>(kStride * kHeight), kBefore);
    Surface view(memory.data(), kWidth, kHeight, kStride);
    view.Fill(pixel);
    EXPECT_EQ(std::count(memory.begin(), memory.end(), pixel), kWidth * kHeight)
        << std::hex << pixel;
    EXPECT_EQ(memory[kWidth], kBefore) << "padding past the width is left alone";
  }
}

// Lines added into one bounds, in any order, make the rectangle round all their pixels, whichever
// extreme each line moves.
TEST(PixelBoundsTest, ManyLinesMakeTheRectangleRoundAllTheirPixels) {
  std::mt19937 random(777);
  std::uniform_int_distribution<int> coordinate(-20, 80);
  for (int trial = 0; trial < 300; ++trial) {
    Surface s(60, 50);
    PixelBounds bounds;
    PixelRect united;
    const int lines = 1 + trial % 9;
    for (int i = 0; i < lines; ++i) {
      const int x0 = coordinate(random), y0 = coordinate(random);
      const int x1 = coordinate(random), y1 = coordinate(random);
      united = united.United(DrawLine(s, x0, y0, x1, y1, kInk));
      DrawLine(s, x0, y0, x1, y1, kInk, bounds);
    }
    PixelRect lit;
    for (const auto& [x, y] : Lit(s)) {
      lit = lit.United({x, y, x + 1, y + 1});
    }
    ASSERT_EQ(bounds.Rect(), united) << "trial " << trial;
    ASSERT_EQ(bounds.Rect(), lit) << "trial " << trial;
  }
}

TEST(SurfaceCanvasTest, PenColourBecomesThePixelAndChangesAreBounded) {
  Surface s(50, 50);
  SurfaceCanvas canvas(s);
  canvas.SetPenColor(0x00FFEEDD);  // blue FF, green EE, red DD
  canvas.MoveTo(10, 10);
  canvas.LineTo(20, 10);
  canvas.LineTo(20, 30);
  EXPECT_EQ(s.Pixel(10, 10), 0x00DDEEFFu);
  EXPECT_EQ(s.Pixel(20, 10), 0x00DDEEFFu) << "the second line starts where the first ended";
  EXPECT_EQ(s.Pixel(20, 30), 0u) << "the end pixel is left out";
  EXPECT_EQ(canvas.Changed(), (PixelRect{10, 10, 21, 30}));
  canvas.ResetChanged();
  EXPECT_TRUE(canvas.Changed().Empty());
  // Lines that draw nothing add nothing: one of no length, one wholly off the surface.
  canvas.MoveTo(40, 40);
  canvas.LineTo(40, 40);
  canvas.MoveTo(-30, -5);
  canvas.LineTo(-10, -8);
  EXPECT_TRUE(canvas.Changed().Empty());
  canvas.MoveTo(45, 2);
  canvas.LineTo(70, 2);
  EXPECT_EQ(canvas.Changed(), (PixelRect{45, 2, 50, 3})) << "clipped at the surface's edge";
}

}  // namespace
