// GoogleTest before Xlib, whose None and Bool macros it would otherwise meet.
#include <gtest/gtest.h>
// clang-format off
#include "desktop_picture.h"
// clang-format on

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "daemon_image.h"

namespace {

// A picture whose every pixel names its place: x in the low byte, y in the next.
Surface Numbered(int width, int height) {
  // The cases below rely on this numbering to tell from a scaled pixel's value alone which source
  // pixel it came from.
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The shift binds tighter than the or, so column 3 of row 1 holds 0x103. The two parts stay
      // apart only while the width is at most 256; the widest source here is 8.
      picture.Row(y)[x] = static_cast<std::uint32_t>(y << 8 | x);
    }
  }
  return picture;
}

// The test indexes columns and rows without checking their length, so columns needs as many
// entries as width and rows as many as height.
struct ScaleCase {
  const char* name;
  int sourceWidth;
  int sourceHeight;
  PixelRect part;  // empty: the whole picture, stretched; else covered
  int width;
  int height;
  std::vector<int> columns;  // the source column of each target column
  std::vector<int> rows;     // the source row of each target row
  friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Each target pixel takes the source pixel under its centre: half a pixel off either way picks
// other columns or rows in these cases.
TEST_P(ScaleTest, TakesThePixelUnderEachCentre) {
  const ScaleCase& c = GetParam();
  const Surface source = Numbered(c.sourceWidth, c.sourceHeight);
  // Stretching scales the two directions independently; covering keeps the shape of the part and
  // drops what overhangs the target.
  const Surface scaled = c.part.Empty() ? ScaledPicture(source, c.width, c.height)
                                        : CoveringPicture(source, c.part, c.width, c.height);
  // Asserted, because the loops below read pixels by the case's size and would run past a smaller
  // picture.
  ASSERT_EQ(scaled.Width(), c.width);
  ASSERT_EQ(scaled.Height(), c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      EXPECT_EQ(scaled.Pixel(x, y), static_cast<std::uint32_t>(c.rows[y] << 8 | c.columns[x]))
          << "at " << x << ", " << y;
    }
  }
}

// In the first case the column centres lie at (x + 0.5) * 4 / 3, that is 0.67, 2 and 3.33, giving
// columns 0, 2 and 3. The 8x4 picture covers a square with its 4 columns from column 2 on, so the
// centres fall on 3 and 5. In the last case, 3 columns at 4:3 would want 2.25 rows; the expected
// rows 0, 1, 1 are those of a band of 2 whole rows starting at row 0.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ScaleTest,
    ::testing::Values(ScaleCase{"down 4x5 to 3x2", 4, 5, {}, 3, 2, {0, 2, 3}, {1, 3}},
                      ScaleCase{"up 2x2 to 5x5", 2, 2, {}, 5, 5, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
                      ScaleCase{"same size", 3, 2, {}, 3, 2, {0, 1, 2}, {0, 1}},
                      ScaleCase{"wide picture covers a square: the middle columns",
                                8,
                                4,
                                {0, 0, 8, 4},
                                2,
                                2,
                                {3, 5},
                                {1, 3}},
                      ScaleCase{"tall picture covers a wide screen: the middle rows",
                                4,
                                8,
                                {0, 0, 4, 8},
                                4,
                                2,
                                {0, 1, 2, 3},
                                {3, 4}},
                      ScaleCase{"a part inside the loader's pixmap",
                                7,
                                3,
                                {2, 0, 5, 3},
                                4,
                                3,
                                {2, 3, 3, 4},
                                {0, 1, 1}}));

struct GeometryCase {
  const char* text;
  // No value means that the text must be refused.
  std::optional<PixelRect> expected;
  friend void PrintTo(const GeometryCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class ImageGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ImageGeometryTest, ReadsTheLoadersPlacement) {
  const auto found = ParseImageGeometry(GetParam().text);
  // Once presence is known to agree, a found rectangle guarantees an expected one to read below.
  ASSERT_EQ(found.has_value(), GetParam().expected.has_value()) << GetParam().text;
  if (found) {
    // The text gives a size and then an offset, while the rectangle holds edges: 150x150+25+0 ends
    // at right = 25 + 150 = 175.
    EXPECT_EQ(found->left, GetParam().expected->left);
    EXPECT_EQ(found->top, GetParam().expected->top);
    EXPECT_EQ(found->right, GetParam().expected->right);
    EXPECT_EQ(found->bottom, GetParam().expected->bottom);
  }
}

// The refused texts have no offset, a size of zero or below, a negative offset, or something after
// the last digit, even a single space.
INSTANTIATE_TEST_SUITE_P(Texts, ImageGeometryTest,
                         ::testing::Values(GeometryCase{"200x150+0+0", PixelRect{0, 0, 200, 150}},
                                           GeometryCase{"150x150+25+0", PixelRect{25, 0, 175, 150}},
                                           GeometryCase{"", std::nullopt},
                                           GeometryCase{"200x150", std::nullopt},
                                           GeometryCase{"0x150+0+0", std::nullopt},
                                           GeometryCase{"-5x150+0+0", std::nullopt},
                                           GeometryCase{"5x5+-1+0", std::nullopt},
                                           GeometryCase{"5x5+1+0 ", std::nullopt},
                                           GeometryCase{"5x5+1+0x", std::nullopt}));

}  // namespace
