// Canvas, bitmaps, DIB sections and display DC: line pixels read back from a memory bitmap, pen
// handling, drawing and copying bitmaps, a section's memory and its copies to a DC, and the
// balance of GDI objects over many rounds.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "forms/Graphics.h"

namespace {

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

// Large enough for the line cases, which stay within 10 pixels of the origin at 20, and larger
// than the 30 x 30 section copied below, so pixels written past that section would show.
constexpr int kSize = 40;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A white kSize x kSize memory bitmap selected into a memory DC.
class WhiteBitmap {
 public:
  // The screen DC comes first because the memory DC is made from it; the members are declared in
  // that order.
  WhiteBitmap() : screen_(GetDC(nullptr)), dc_(CreateCompatibleDC(screen_)) {
    // Made compatible with the screen, not with dc_: a new memory DC holds a monochrome bitmap,
    // and a bitmap made to match it would lose the colours the tests read.
    bitmap_ = CreateCompatibleBitmap(screen_, kSize, kSize);
    // The DC's first bitmap is kept because it has to be selected again before ours can be
    // deleted.
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, kSize, kSize};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~WhiteBitmap() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
  }
  // A copy would release the same handles a second time.
  WhiteBitmap(const WhiteBitmap&) = delete;
  WhiteBitmap& operator=(const WhiteBitmap&) = delete;
  HDC dc() const { return dc_; }
  // Returns the coordinates of the changed pixels. Comparing the whole set with the expected one
  // catches stray pixels as well as missing ones.
  Pixels NotWhite() const {
    Pixels found;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (GetPixel(dc_, x, y) != kWhite) {
          found.insert({x, y});
        }
      }
    }
    return found;
  }

 private:
  HDC screen_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The path needs at least one point, since the test reads path[0] without checking.
struct LineCase {
  const char* name;
  std::vector<Pixel> path;  // MoveTo the first point, LineTo each following one
  Pixels expected;          // relative to the first point
};

// Worked out from the platform's line rule: n = max(|dx|, |dy|) pixels, the start pixel in, the
// end pixel out, the minor offset i * dminor / n rounded to nearest, halves toward the smaller
// coordinate.
const LineCase kLines[] = {
    {"horizontal", {{0, 0}, {5, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    {"vertical", {{0, 0}, {0, 3}}, {{0, 0}, {0, 1}, {0, 2}}},
    {"leftwards", {{0, 0}, {-3, 0}}, {{0, 0}, {-1, 0}, {-2, 0}}},
    {"half step down", {{0, 0}, {2, 1}}, {{0, 0}, {1, 0}}},
    {"half step up", {{0, 0}, {2, -1}}, {{0, 0}, {1, -1}}},
    {"shallow",
     {{0, 0}, {10, 3}},
     {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}}},
    {"diagonal back", {{0, 0}, {-3, -3}}, {{0, 0}, {-1, -1}, {-2, -2}}},
    {"length one", {{0, 0}, {1, 1}}, {{0, 0}}},
    {"nothing", {{0, 0}, {0, 0}}, {}},
    {"two segments", {{0, 0}, {3, 0}, {3, 2}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}},
};

// In the shallow case n is 10: pixel 2 has offset 6 / 10, rounded to 1, and pixel 5 has 15 / 10, a
// half that goes down to 1. In "half step up" the offset -1 / 2 goes to -1, again the smaller
// coordinate.
TEST(CanvasTest, LinesDrawTheStartPixelAndLeaveOutTheEnd) {
  constexpr int kOrigin = 20;
  for (const LineCase& c : kLines) {
    // A new surface for each case, so pixels of an earlier line cannot hide a missing one.
    WhiteBitmap surface;
    {
      forms::TCanvas canvas(surface.dc());
      canvas.SetPenColor(forms::clBlack);
      canvas.MoveTo(kOrigin + c.path[0].first, kOrigin + c.path[0].second);
      for (std::size_t i = 1; i < c.path.size(); ++i) {
        // Each LineTo starts where the last one ended. In "two segments" the corner (3, 0) is left
        // out by the first segment and drawn as the start of the second.
        canvas.LineTo(kOrigin + c.path[i].first, kOrigin + c.path[i].second);
      }
    }
    Pixels expected;
    for (auto [x, y] : c.expected) {
      expected.insert({kOrigin + x, kOrigin + y});
    }
    EXPECT_EQ(surface.NotWhite(), expected) << c.name;
  }
}

TEST(CanvasTest, PenColourIsTheDrawnColourAndPensAreNotLeaked) {
  WhiteBitmap surface;
  // Remembered so that the last check can tell whether the canvas put the DC's own pen back.
  HGDIOBJ original = GetCurrentObject(surface.dc(), OBJ_PEN);
  {
    forms::TCanvas canvas(surface.dc());
    const forms::TColor tinted = 0x00FFC8C8;  // red 200, green 200, blue 255
    canvas.SetPenColor(tinted);
    EXPECT_EQ(canvas.PenColor(), tinted);
    HGDIOBJ first = GetCurrentObject(surface.dc(), OBJ_PEN);
    EXPECT_NE(first, original);
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 1);
    EXPECT_EQ(GetPixel(surface.dc(), 2, 1), RGB(200, 200, 255));

    canvas.SetPenColor(0x00112233);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced pen was not deleted";
    canvas.MoveTo(1, 3);
    canvas.LineTo(4, 3);
    // The low byte of the colour is red, so 0x00112233 is read as red 0x33, green 0x22, blue 0x11.
    EXPECT_EQ(GetPixel(surface.dc(), 2, 3), RGB(0x33, 0x22, 0x11));
    EXPECT_EQ(GetROP2(surface.dc()), R2_COPYPEN);
  }
  EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_PEN), original);
}

TEST(CanvasTest, DrawPutsTheWholeBitmapAtThePoint) {
  WhiteBitmap source;
  {
    forms::TCanvas pen(source.dc());
    pen.SetPenColor(0x000000FF);  // red square 4 x 4 at (10, 10) of the source
    for (int y = 10; y < 14; ++y) {
      pen.MoveTo(10, y);
      pen.LineTo(14, y);
    }
  }
  forms::TBitmap bitmap(source.dc(), 6, 6);
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(bitmap.Height(), 6);
  bitmap.CopyFrom(source.dc(), 9, 9);  // white ring of one pixel around the red square

  WhiteBitmap target;
  forms::TCanvas canvas(target.dc());
  // The bitmap was copied from (9, 9), so the red square sits at 1 to 4 in it both ways. Drawn at
  // (20, 5), it lands on x 21 to 24 and y 6 to 9.
  canvas.Draw(20, 5, bitmap);
  Pixels red, expected;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (GetPixel(target.dc(), x, y) == RGB(255, 0, 0)) {
        red.insert({x, y});
      }
    }
  }
  for (int y = 6; y < 10; ++y) {
    for (int x = 21; x < 25; ++x) {
      expected.insert({x, y});
    }
  }
  EXPECT_EQ(red, expected);
  // The white ring does not show on the white target, so this also proves that nothing else was
  // changed.
  EXPECT_EQ(target.NotWhite(), expected);
}

TEST(BitmapTest, MovingHandsTheHandleOver) {
  forms::TDisplayDC display;
  forms::TBitmap a(display.Handle(), 8, 4);
  HBITMAP handle = a.Handle();
  ASSERT_NE(handle, nullptr);
  forms::TBitmap b(std::move(a));
  // Reading the moved-from object is intended: it must hold null, or two owners would delete one
  // bitmap.
  EXPECT_EQ(a.Handle(), nullptr);
  EXPECT_EQ(b.Handle(), handle);
  EXPECT_EQ(b.Width(), 8);
  forms::TBitmap c(display.Handle(), 2, 2);
  HBITMAP replaced = c.Handle();
  c = std::move(b);
  EXPECT_EQ(c.Handle(), handle);
  // The bitmap that c held before must be deleted by the assignment, as no other owner is left to
  // do it.
  EXPECT_EQ(GetObjectType(replaced), 0u);
  BITMAP info{};
  // Succeeds only if the bitmap is still alive after both moves.
  ASSERT_EQ(GetObjectW(handle, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 4);
}

// The section's memory is what GDI draws on and reads: both ways, 0x00RRGGBB, rows top-down.
TEST(DibSectionTest, PixelsAreTheSectionsBits) {
  forms::TDibSection dib(7, 5);
  Surface& pixels = dib.Pixels();
  ASSERT_EQ(pixels.Width(), 7);
  ASSERT_EQ(pixels.Height(), 5);
  // The stride is counted in pixels. Rows of 32-bit pixels need no padding: 7 * 4 = 28 bytes is
  // already a multiple of four.
  EXPECT_EQ(pixels.Stride(), 7);
  EXPECT_EQ(dib.Width(), 7);
  EXPECT_EQ(dib.Height(), 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      ASSERT_EQ(pixels.Pixel(x, y), 0u) << "not black at " << x << ", " << y;
    }
  }
  // Row 4 is the last of five; in a bottom-up section GDI would show this pixel at y 0 instead.
  pixels.Row(4)[1] = 0x00102030;  // red 0x10, green 0x20, blue 0x30
  EXPECT_EQ(GetPixel(dib.DC(), 1, 4), RGB(0x10, 0x20, 0x30));
  {
    forms::TCanvas canvas(dib.DC());
    canvas.SetPenColor(0x00C8B4A0);  // red 0xA0, green 0xB4, blue 0xC8
    canvas.MoveTo(2, 0);
    canvas.LineTo(2, 3);
  }
  // GDI may batch drawing calls, so a section's memory can be relied on only after a flush. The
  // result is read through a new Pixels() call made after the drawing.
  const Surface& drawn = dib.Pixels();
  // A canvas colour has red in the low byte, a section pixel has blue there, so 0x00C8B4A0 is
  // stored as 0x00A0B4C8.
  EXPECT_EQ(drawn.Pixel(2, 0), 0x00A0B4C8u);
  EXPECT_EQ(drawn.Pixel(2, 2), 0x00A0B4C8u);
  EXPECT_EQ(drawn.Pixel(2, 3), 0u);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(dib.Handle(), sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmBits, static_cast<const void*>(drawn.Row(0)));
}

// CopyTo puts exactly the part asked for, clipped to the section, at the same place.
TEST(DibSectionTest, CopyToCopiesThePartToTheSamePlace) {
  struct Case {
    const char* name;
    PixelRect part;
    PixelRect expected;  // what changes on the target
  };
  const Case cases[] = {
      {"inside", {5, 6, 12, 9}, {5, 6, 12, 9}},
      {"over the top left", {-5, -4, 3, 2}, {0, 0, 3, 2}},
      {"past the section", {20, 25, 60, 70}, {20, 25, 30, 30}},
      {"whole", {0, 0, 30, 30}, {0, 0, 30, 30}},
      {"empty", {8, 8, 8, 20}, {}},
      {"outside", {31, 0, 40, 10}, {}},
  };
  forms::TDibSection dib(30, 30);
  dib.Pixels().Fill(0x000000FF);  // blue
  for (const Case& c : cases) {
    WhiteBitmap target;
    // "past the section" asks for {20, 25, 60, 70}; the section ends at 30, so {20, 25, 30, 30}
    // arrives, though the 40 x 40 target has room for more.
    dib.CopyTo(target.dc(), c.part);
    Pixels expected;
    for (int y = c.expected.top; y < c.expected.bottom; ++y) {
      for (int x = c.expected.left; x < c.expected.right; ++x) {
        expected.insert({x, y});
      }
    }
    EXPECT_EQ(target.NotWhite(), expected) << c.name;
    if (!expected.empty()) {
      // Blue is 0x000000FF in the section but the high colour byte in GDI, so swapped channels
      // would show up as red.
      EXPECT_EQ(GetPixel(target.dc(), c.expected.left, c.expected.top), RGB(0, 0, 255)) << c.name;
    }
  }
}

TEST(DibSectionTest, MovingHandsTheSectionOverAndNoSizeMakesNoHandle) {
  forms::TDibSection a(8, 4);
  HBITMAP handle = a.Handle();
  // The address of the first row has to survive the move, since the memory goes over with the
  // section.
  std::uint32_t* bits = a.Pixels().Row(0);
  ASSERT_NE(handle, nullptr);
  forms::TDibSection b(std::move(a));
  EXPECT_EQ(a.Handle(), nullptr);
  EXPECT_EQ(a.Width(), 0);
  EXPECT_EQ(b.Handle(), handle);
  EXPECT_EQ(b.Pixels().Row(0), bits);
  forms::TDibSection c(2, 2);
  HBITMAP replaced = c.Handle();
  c = std::move(b);
  EXPECT_EQ(c.Handle(), handle);
  EXPECT_EQ(c.Width(), 8);
  EXPECT_EQ(GetObjectType(replaced), 0u);
  EXPECT_EQ(GetObjectType(c.DC()), static_cast<DWORD>(OBJ_MEMDC));

  for (auto [width, height] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, -3}}) {
    // Counted anew in each round, so the sections a, b and c above do not matter.
    const int before = forms::LiveGdiObjects();
    forms::TDibSection none(width, height);
    EXPECT_EQ(none.Handle(), nullptr);
    EXPECT_EQ(none.Pixels().Width(), 0);
    EXPECT_EQ(forms::LiveGdiObjects(), before);
    WhiteBitmap target;
    // Copying from a section without a bitmap must do nothing.
    none.CopyTo(target.dc());
    EXPECT_TRUE(target.NotWhite().empty());
  }
}

TEST(DisplayDCTest, ReportsTheScreenResolution) {
  forms::TDisplayDC display;
  EXPECT_EQ(display.HorzRes(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(display.VertRes(), GetSystemMetrics(SM_CYSCREEN));
}

TEST(GdiBalanceTest, ThousandRoundsLeaveNothingBehind) {
  WhiteBitmap target;
  // Taken after the target exists, so its own objects cannot upset the comparison.
  const int before = forms::LiveGdiObjects();
  for (int round = 0; round < 1000; ++round) {
    // Plain copies of the handles, declared outside the inner block so they can be queried after
    // their owners are gone.
    HDC displayHandle = nullptr;
    HBITMAP bitmapHandle = nullptr;
    HGDIOBJ lastPen = nullptr;
    HBITMAP dibHandle = nullptr;
    HDC dibDc = nullptr;
    {
      forms::TDisplayDC display;
      displayHandle = display.Handle();
      forms::TBitmap bitmap(display.Handle(), 32, 32);
      bitmapHandle = bitmap.Handle();
      bitmap.CopyFrom(display.Handle(), 0, 0);
      forms::TCanvas canvas(target.dc());
      // The first colour returns as the third, after another pen has replaced it.
      for (forms::TColor color : {0x00C0C0C0u, 0x00FFC0C0u, 0x00C0C0C0u}) {
        canvas.SetPenColor(color);
        canvas.MoveTo(0, round % kSize);
        canvas.LineTo(kSize, round % kSize);
      }
      // The pen still selected at the end of the block; no later colour change replaces it, so the
      // canvas itself has to delete it.
      lastPen = GetCurrentObject(target.dc(), OBJ_PEN);
      canvas.Draw(0, 0, bitmap);
      forms::TDibSection dib(16, 8);
      dibHandle = dib.Handle();
      dibDc = dib.DC();
      // The temporary canvas ends with this statement, before the section whose DC it draws on.
      forms::TCanvas(dib.DC()).Draw(0, 0, bitmap);
      dib.CopyTo(target.dc());
      // Shows that the counter does move; with one stuck at its first value the check after the
      // block would pass for nothing.
      ASSERT_GT(forms::LiveGdiObjects(), before);
    }
    ASSERT_EQ(forms::LiveGdiObjects(), before) << "round " << round;
    ASSERT_EQ(GetObjectType(dibHandle), 0u) << "round " << round;
    ASSERT_EQ(GetObjectType(dibDc), 0u) << "round " << round;
    ASSERT_EQ(GetObjectType(displayHandle), 0u) << "round " << round;
    ASSERT_EQ(GetObjectType(bitmapHandle), 0u) << "round " << round;
    ASSERT_EQ(GetObjectType(lastPen), 0u) << "round " << round;
  }
}

}  // namespace
