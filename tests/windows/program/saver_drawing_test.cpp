// What the running saver puts on its window: the picture it starts over, the renderer's lines,
// the wipe back to black or to the desktop picture of this run's start, the same pixels as GDI
// drawing each segment, and the crystals kept under a window shown over the saver.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "bare_branch.h"
#include "saver_fixture.h"
#include "surface_canvas.h"

namespace {

using namespace program_test;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kMarker = RGB(255, 0, 0);  // never a crystal colour

// Two desktop pictures that differ at every pixel, and from every crystal colour (blue < red).
COLORREF PictureA(int x, int y) {
  return RGB(128 + (x & 0x7F), y & 0xFF, 0x40);
}
COLORREF PictureB(int x, int y) {
  return RGB(128 + ((x + y) & 0x7F), (3 * y) & 0xFF, 0x10);
}

using SaverDrawingTest = SaverFixture;

struct SpikeCase {
  const char* Name;
  int Angle;
};

class SaverSpikeTest : public SaverFixture, public ::testing::WithParamInterface<SpikeCase> {};

// The saver's copy of its window; the test fails at once when the saver is not running.
Surface& Copy() {
  forms::TDibSection* copy = ScreenSaverForm->ScreenCopy();
  if (copy == nullptr) {
    throw std::logic_error("the saver has no copy: it is not running");
  }
  return copy->Pixels();
}

// The window shows its copy, pixel for pixel.
void ExpectWindowShowsTheCopy() {
  const Pixels window = CaptureClient(ScreenSaverForm->Handle());
  const Pixels copy = FromSurface(Copy());
  ASSERT_EQ(copy.Width, window.Width);
  ASSERT_EQ(copy.Height, window.Height);
  int differing = 0;
  for (std::size_t i = 0; i < copy.Data.size(); ++i) {
    differing += copy.Data[i] != window.Data[i];
  }
  EXPECT_EQ(0, differing);
}

// A branch of length 1 without steps is one line of length 1: only its start pixel, on the copy
// and on the window painted from it.
TEST_P(SaverSpikeTest, LengthOneCoversOnlyItsStartPixel) {
  StartForDrawing();
  constexpr int kX = 200, kY = 150;
  constexpr COLORREF kColour = RGB(200, 200, 230);

  SurfaceCanvas canvas(Copy());
  BranchParams branch = kBareBranch;
  branch.X = kX;
  branch.Y = kY;
  branch.Angle = GetParam().Angle;
  branch.Spread = 30;
  branch.Length = 1;
  branch.Colour = kColour;
  branch.SubColour = kColour;
  DrawBranch(canvas, RandomSeed, branch);
  EXPECT_EQ(canvas.Changed(), (PixelRect{kX, kY, kX + 1, kY + 1}));
  ScreenSaverForm->Repaint();

  ExpectWindowShowsTheCopy();
  const Pixels window = CaptureClient(ScreenSaverForm->Handle());
  for (int y = kY - 3; y <= kY + 3; ++y) {
    for (int x = kX - 3; x <= kX + 3; ++x) {
      EXPECT_EQ(x == kX && y == kY ? kColour : kBlack, window.At(x, y)) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Angles, SaverSpikeTest,
    ::testing::Values(SpikeCase{"Down", 0}, SpikeCase{"Thirty", 30}, SpikeCase{"Diagonal", 45},
                      SpikeCase{"Right", 90}, SpikeCase{"UpRight", 135}, SpikeCase{"Up", 180},
                      SpikeCase{"UpLeft", 225}, SpikeCase{"Left", 270}, SpikeCase{"DownLeft", 315}),
    [](const ::testing::TestParamInfo<SpikeCase>& info) { return std::string(info.param.Name); });

// Lines in the marker colour on the copy and the window painted from it, to tell a wiped screen
// from one that is not. A wipe restores what the screen's own crystals drew on, so the lines go
// across the box of a crystal that a tick draws first, with the count and DrawnCount put back.
void DrawMarker() {
  const std::int32_t drawn = DrawnCount;
  const std::int32_t count = ConfigForm->VintrellaSpinEdit.Value();
  ConfigForm->VintrellaSpinEdit.SetValue(ConfigForm->VintrellaSpinEdit.MaxValue());
  ScreenSaverForm->TickTimerTimer();
  ConfigForm->VintrellaSpinEdit.SetValue(count);
  DrawnCount = drawn;
  Surface& copy = Copy();
  PixelRect box;
  for (int y = 0; y < copy.Height(); ++y) {
    for (int x = 0; x < copy.Width(); ++x) {
      const std::uint32_t p = copy.Pixel(x, y);
      if (IsCrystalColour(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))) {
        box = box.United({x, y, x + 1, y + 1});
      }
    }
  }
  ASSERT_FALSE(box.Empty()) << "the tick drew a crystal";
  for (int y = box.top; y < box.bottom; y += 4) {
    DrawLine(copy, box.left, y, box.right, y, PixelFromColour(kMarker));
  }
  ScreenSaverForm->Repaint();
}

struct Census {
  int Marker = 0;
  int Crystal = 0;
  int Background = 0;
  int Other = 0;
};

template <class IsBackground>
Census Count(const Pixels& pixels, IsBackground isBackground) {
  Census census;
  for (int y = 0; y < pixels.Height; ++y) {
    for (int x = 0; x < pixels.Width; ++x) {
      const COLORREF c = pixels.At(x, y);
      if (c == kMarker) {
        ++census.Marker;
      } else if (isBackground(x, y, c)) {
        ++census.Background;
      } else if (IsCrystalColour(c)) {
        ++census.Crystal;
      } else {
        ++census.Other;
      }
    }
  }
  return census;
}

struct WipeCase {
  const char* Name;
  int Count;
  int DrawnBefore;
  bool Wipes;
};

class SaverBlackWipeTest : public SaverFixture, public ::testing::WithParamInterface<WipeCase> {};

// A tick wipes only when the count is below the crystals already drawn, then draws one crystal.
TEST_P(SaverBlackWipeTest, WipesToBlackOnlyWhenTheScreenIsFull) {
  const WipeCase& c = GetParam();
  StartForDrawing();
  DrawMarker();
  const int markerBefore =
      Count(CaptureClient(ScreenSaverForm->Handle()), [](int, int, COLORREF p) {
        return p == kBlack;
      }).Marker;
  ASSERT_GT(markerBefore, 0);
  ConfigForm->VintrellaSpinEdit.SetValue(c.Count);
  DrawnCount = c.DrawnBefore;

  ScreenSaverForm->TickTimerTimer();

  const Census after = Count(CaptureClient(ScreenSaverForm->Handle()),
                             [](int, int, COLORREF p) { return p == kBlack; });
  EXPECT_EQ(c.Wipes ? 1 : c.DrawnBefore + 1, DrawnCount);
  if (c.Wipes) {
    EXPECT_EQ(0, after.Marker);
  } else {
    EXPECT_GT(after.Marker, markerBefore / 2);  // the new crystal may cover a few
  }
  EXPECT_GT(after.Crystal, 0);
  EXPECT_EQ(0, after.Other);
  ExpectWindowShowsTheCopy();
}

INSTANTIATE_TEST_SUITE_P(Cases, SaverBlackWipeTest,
                         ::testing::Values(WipeCase{"CountOneSecondCrystal", 1, 1, false},
                                           WipeCase{"CountOneThirdCrystal", 1, 2, true},
                                           WipeCase{"CountFiveSixthCrystal", 5, 5, false},
                                           WipeCase{"CountFiveSeventhCrystal", 5, 6, true}),
                         [](const ::testing::TestParamInfo<WipeCase>& info) {
                           return std::string(info.param.Name);
                         });

// The crystals drawn count on across the runs of one process: the next run's screen is wiped as
// if the last run's crystals were on it.
TEST_F(SaverDrawingTest, DrawnCountCarriesOverToTheNextRun) {
  ConfigForm->VintrellaSpinEdit.SetValue(5);
  StartForDrawing();
  for (int tick = 0; tick < 4; ++tick) {
    ScreenSaverForm->TickTimerTimer();
  }
  ScreenSaverForm->Hide();
  ExpectHidden();
  EXPECT_EQ(4, DrawnCount);
  // What the stop left queued (the saver's deactivation) goes before the next run watches input.
  forms::Application.ProcessMessages();

  ConfigForm->VintrellaSpinEdit.SetValue(3);
  StartForDrawing();
  ASSERT_TRUE(ScreenSaverForm->ScreenCopy() != nullptr) << "the second run is running";
  DrawMarker();
  ScreenSaverForm->TickTimerTimer();
  EXPECT_EQ(1, DrawnCount);
  const Census after = Count(CaptureClient(ScreenSaverForm->Handle()),
                             [](int, int, COLORREF p) { return p == kBlack; });
  EXPECT_EQ(0, after.Marker) << "count 3 under four carried crystals wipes at once";
  EXPECT_GT(after.Crystal, 0);
  ExpectWindowShowsTheCopy();
}

// With "текущий экран" each run starts over the desktop as it was at its own start, and a wipe
// brings back that picture, not the screen as it is later.
TEST_F(SaverDrawingTest, DesktopPictureIsTheOneOfThisRunsStart) {
  ConfigForm->CurScrRadioButton.SetChecked(true);
  ConfigForm->VintrellaSpinEdit.SetValue(1);
  PatternWindow desktop(&PictureA);

  for (const auto picture : {&PictureA, &PictureB}) {
    SCOPED_TRACE(picture == &PictureA ? "first run, picture A" : "second run, picture B");
    const auto other = picture == &PictureA ? &PictureB : &PictureA;
    desktop.SetPattern(picture);
    ASSERT_TRUE(desktop.WaitUntilOnScreen());

    StartForDrawing();
    const auto isPicture = [picture](int x, int y, COLORREF p) { return p == picture(x, y); };
    const Census start = Count(CaptureClient(ScreenSaverForm->Handle()), isPicture);
    EXPECT_EQ(ScreenSaverForm->ClientWidth() * ScreenSaverForm->ClientHeight(), start.Background);

    desktop.SetPattern(other);  // the live desktop changes behind the saver
    DrawMarker();
    DrawnCount = 2;
    ScreenSaverForm->TickTimerTimer();

    const Census after = Count(CaptureClient(ScreenSaverForm->Handle()), isPicture);
    EXPECT_EQ(0, after.Marker);
    EXPECT_GT(after.Crystal, 0);
    EXPECT_EQ(0, after.Other);
    EXPECT_GT(after.Background, after.Crystal);
    ExpectWindowShowsTheCopy();

    ScreenSaverForm->Hide();
    ExpectHidden();
  }
}

// The captured picture is the whole display, and what the window shows at the start.
TEST_F(SaverDrawingTest, CapturesTheWholeDisplay) {
  PatternWindow desktop(&PictureA);
  ASSERT_TRUE(desktop.WaitUntilOnScreen());

  StartForDrawing();

  ASSERT_TRUE(ScreenBitmap.has_value());
  const Pixels captured =
      CaptureBitmap(ScreenBitmap->Handle(), ScreenBitmap->Width(), ScreenBitmap->Height());
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), captured.Width);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), captured.Height);
  int mismatches = 0;
  for (int y = 0; y < captured.Height; ++y) {
    for (int x = 0; x < captured.Width; ++x) {
      mismatches += captured.At(x, y) != PictureA(x, y);
    }
  }
  EXPECT_EQ(0, mismatches);
  // The wipes' picture holds the same pixels.
  ASSERT_NE(nullptr, ScreenSaverForm->ScreenPicture());
  const Pixels picture = FromSurface(ScreenSaverForm->ScreenPicture()->Pixels());
  EXPECT_EQ(captured.Width, picture.Width);
  EXPECT_EQ(captured.Height, picture.Height);
  EXPECT_TRUE(captured.Data == picture.Data);
  // "черный экран": the saver starts over black all the same.
  const Census window = Count(CaptureClient(ScreenSaverForm->Handle()),
                              [](int, int, COLORREF p) { return p == kBlack; });
  EXPECT_EQ(captured.Width * captured.Height, window.Background);
}

struct GdiCase {
  const char* Name;
  bool Picture;  // "текущий экран" rather than "черный экран"
  int Size;
};

class SaverGdiTest : public SaverFixture, public ::testing::WithParamInterface<GdiCase> {};

// After every tick the window holds exactly what GDI gives when the same crystals, wipes and
// background are drawn with one MoveTo and LineTo a segment, as the saver once drew them.
TEST_P(SaverGdiTest, EveryTickShowsWhatGdiDrawsSegmentBySegment) {
  const GdiCase& c = GetParam();
  std::optional<PatternWindow> desktop;
  if (c.Picture) {
    ConfigForm->CurScrRadioButton.SetChecked(true);
    desktop.emplace(&PictureA);
    ASSERT_TRUE(desktop->WaitUntilOnScreen());
  }
  constexpr int kCount = 2;  // a wipe every third tick
  ConfigForm->VintrellaSpinEdit.SetValue(kCount);
  ConfigForm->SizeSpinEdit.SetValue(c.Size);
  StartForDrawing();
  ASSERT_TRUE(ScreenBitmap.has_value());
  const int width = ScreenSaverForm->ClientWidth(), height = ScreenSaverForm->ClientHeight();

  forms::TDibSection reference(width, height);
  const auto wipe = [&] {
    forms::TCanvas canvas(reference.DC());
    if (c.Picture) {
      canvas.Draw(0, 0, *ScreenBitmap);
    } else {
      RECT all{0, 0, width, height};
      FillRect(reference.DC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
  };
  wipe();
  for (int tick = 1; tick <= 3 * (kCount + 1) + 1; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    const std::uint32_t seed = RandomSeed;
    const bool wipes = WipeDue(kCount, DrawnCount);
    ScreenSaverForm->TickTimerTimer();
    const std::uint32_t seedAfter = RandomSeed;

    if (wipes) {
      wipe();
    }
    RandomSeed = seed;
    const CrystalParams crystal =
        DrawCrystalParams(RandomSeed, width, height, c.Size, ConfigForm->SizeSpinEdit.MinValue());
    {
      GdiCrystalCanvas gdi(reference.DC());
      DrawCrystal(gdi, RandomSeed, crystal);
    }
    ASSERT_EQ(seedAfter, RandomSeed) << "the replay drew other random numbers";

    const Pixels window = CaptureClient(ScreenSaverForm->Handle());
    const Pixels expected = FromSurface(reference.Pixels());
    ASSERT_EQ(expected.Width, window.Width);
    ASSERT_EQ(expected.Height, window.Height);
    int differing = 0, crystalPixels = 0;
    for (std::size_t i = 0; i < expected.Data.size(); ++i) {
      differing += expected.Data[i] != window.Data[i];
      crystalPixels += IsCrystalColour(expected.Data[i]);
    }
    ASSERT_EQ(0, differing) << "crystal at (" << crystal.X << ", " << crystal.Y << ")";
    EXPECT_GT(crystalPixels, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, SaverGdiTest,
                         ::testing::Values(GdiCase{"Black", false, 100},
                                           GdiCase{"BlackLargest", false, 250},
                                           GdiCase{"Picture", true, 100}),
                         [](const ::testing::TestParamInfo<GdiCase>& info) {
                           return std::string(info.param.Name);
                         });

struct UncoverCase {
  const char* Name;
  // Of the window shown over the saver; none: the whole screen. The cursor must not be inside
  // unless the window's client coordinates are the screen's: the filter sees the mouse moves
  // that a window appearing under it gets, and a far one dismisses the saver.
  std::optional<RECT> Bounds;
};

class SaverUncoverTest : public SaverFixture, public ::testing::WithParamInterface<UncoverCase> {
 protected:
  // Shown, its filter still in place (its own ticks are off here).
  static bool IsUndismissed() {
    return ScreenSaverForm->Visible() && static_cast<bool>(forms::Application.OnMessage);
  }
};

// A window shown over the running saver and taken away again leaves the saver's window as it was
// before, crystals included: the uncovered part is erased, then painted from the copy.
TEST_P(SaverUncoverTest, WindowShownOverTheSaverLeavesItsCrystals) {
  StartForDrawing();
  for (int tick = 0; tick < 12; ++tick) {
    ScreenSaverForm->TickTimerTimer();
  }
  const Pixels before = CaptureClient(ScreenSaverForm->Handle());
  const RECT r = GetParam().Bounds.value_or(RECT{0, 0, before.Width, before.Height});
  int covered = 0;
  for (int y = std::max(0, int{r.top}); y < std::min(before.Height, int{r.bottom}); ++y) {
    for (int x = std::max(0, int{r.left}); x < std::min(before.Width, int{r.right}); ++x) {
      covered += IsCrystalColour(before.At(x, y));
    }
  }
  ASSERT_GT(covered, 0) << "no crystal under the window: nothing to lose";

  {
    PatternWindow cover([](int, int) { return RGB(0, 255, 0); }, GetParam().Bounds);
    ASSERT_TRUE(cover.WaitUntilOnScreen());
    ASSERT_TRUE(IsUndismissed());
  }
  // Wine keeps each top-level window's pixels in a surface of its own and puts them back itself;
  // a system without that asks the uncovered window to paint the part again, as done here.
  RedrawWindow(ScreenSaverForm->Handle(), &r, nullptr, RDW_INVALIDATE | RDW_ERASE);
  const bool restored =
      PumpUntil([&] { return CaptureClient(ScreenSaverForm->Handle()).Data == before.Data; });
  const Pixels after = CaptureClient(ScreenSaverForm->Handle());
  int differing = 0;
  for (std::size_t i = 0; i < before.Data.size(); ++i) {
    differing += before.Data[i] != after.Data[i];
  }
  EXPECT_TRUE(restored);
  EXPECT_EQ(0, differing);
  EXPECT_TRUE(IsUndismissed());
  ExpectWindowShowsTheCopy();
}

INSTANTIATE_TEST_SUITE_P(Windows, SaverUncoverTest,
                         ::testing::Values(UncoverCase{"WholeScreen", std::nullopt},
                                           UncoverCase{"Middle", RECT{450, 320, 800, 600}},
                                           UncoverCase{"TopLeftCorner", RECT{-40, -30, 260, 190}}),
                         [](const ::testing::TestParamInfo<UncoverCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
