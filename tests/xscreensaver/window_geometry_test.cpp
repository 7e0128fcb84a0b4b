/*
 * Checks the two halves of window geometry: ParseGeometry, which turns text such as
 * "640X480+10+20" into an optional WindowGeometry, and On, which places such a value on a screen
 * of a given size. Expected values are built with Size and At, which set just the parts that a
 * text names and leave the rest at their defaults.
 */
#include "window_geometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct GeometryCase {
  const char* text;
  std::optional<WindowGeometry> expected;
  // The rows have no names of their own, so a failure is known by this text; the quotes make the
  // empty text and a trailing space visible.
  friend void PrintTo(const GeometryCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, ReadsAsXProgramsDo) {
  EXPECT_EQ(ParseGeometry(GetParam().text), GetParam().expected) << GetParam().text;
}

WindowGeometry Size(int width, int height) {
  WindowGeometry g;
  g.width = width;
  g.height = height;
  return g;
}

// The edge is a flag apart from the offset because a sign would be lost on zero: "-0-0" means
// flush with the right and bottom edges, "+0+0" with the left and top.
WindowGeometry At(WindowGeometry g, int x, int y, bool fromRight = false, bool fromBottom = false) {
  g.x = x;
  g.y = y;
  g.fromRight = fromRight;
  g.fromBottom = fromBottom;
  return g;
}

// Sizes run from 1 to 32767, offsets come as a pair or not at all, and anything left over, even
// one space, refuses the whole text.
INSTANTIATE_TEST_SUITE_P(
    Texts, GeometryTest,
    ::testing::Values(
        GeometryCase{"800x600", Size(800, 600)},
        GeometryCase{"640X480+10+20", At(Size(640, 480), 10, 20)},
        GeometryCase{"320x240-0-0", At(Size(320, 240), 0, 0, true, true)},
        GeometryCase{"320x240+5-7", At(Size(320, 240), 5, 7, false, true)},
        GeometryCase{"+3+4", At(WindowGeometry{}, 3, 4)},
        GeometryCase{"-3+4", At(WindowGeometry{}, 3, 4, true, false)},
        GeometryCase{"32767x32767", Size(32767, 32767)}, GeometryCase{"", std::nullopt},
        GeometryCase{"800", std::nullopt}, GeometryCase{"800x", std::nullopt},
        GeometryCase{"x600", std::nullopt}, GeometryCase{"0x600", std::nullopt},
        GeometryCase{"800x0", std::nullopt}, GeometryCase{"32768x10", std::nullopt},
        GeometryCase{"800x600+10", std::nullopt}, GeometryCase{"800x600+", std::nullopt},
        GeometryCase{"800x600++1+2", std::nullopt}, GeometryCase{"800x600+1+2 ", std::nullopt},
        GeometryCase{"-800x600", std::nullopt}, GeometryCase{"800x-600", std::nullopt},
        GeometryCase{"800x600+1+2x", std::nullopt}));

TEST(GeometryPlacementTest, OffsetsFromEachEdge) {
  EXPECT_EQ(At(Size(100, 50), 10, 20).On(1024, 768, 800, 600),
            (WindowGeometry::Placed{10, 20, 100, 50}));
  // From the far edges the window's own size counts too: 1024 - 100 - 10 = 914 and 768 - 50 - 20 =
  // 698.
  EXPECT_EQ(At(Size(100, 50), 10, 20, true, true).On(1024, 768, 800, 600),
            (WindowGeometry::Placed{914, 698, 100, 50}));
  // No size: the default size, at the place given.
  EXPECT_EQ(At(WindowGeometry{}, 0, 0, true, false).On(1024, 768, 800, 600),
            (WindowGeometry::Placed{224, 0, 800, 600}));
  EXPECT_EQ(Size(100, 50).On(1024, 768, 800, 600), (WindowGeometry::Placed{0, 0, 100, 50}));
}

}  // namespace
