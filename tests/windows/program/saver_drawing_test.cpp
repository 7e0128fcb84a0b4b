// What the running saver puts on its window: the picture it starts over, the renderer's lines,
// and the wipe back to black or to the desktop picture of this run's start.
#include <gtest/gtest.h>

#include <string>

#include "saver_fixture.h"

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

// A branch of length 1 without steps is one line of length 1: only its start pixel.
TEST_P(SaverSpikeTest, LengthOneCoversOnlyItsStartPixel) {
  StartForDrawing();
  constexpr int kX = 200, kY = 150;
  constexpr COLORREF kColour = RGB(200, 200, 230);

  DrawBranch(*ScreenSaverForm, kX, kY, GetParam().Angle, 30, 1, 0, 1, 2, 2, 2, 1, 1.0, 2, kColour,
             kColour);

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

// Lines in the marker colour across the window, to tell a wiped screen from one that is not.
void DrawMarker() {
  forms::TCanvas& canvas = ScreenSaverForm->Canvas();
  canvas.SetPenColor(kMarker);
  for (int y = 20; y < ScreenSaverForm->ClientHeight(); y += 40) {
    canvas.MoveTo(0, y);
    canvas.LineTo(ScreenSaverForm->ClientWidth(), y);
  }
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
}

INSTANTIATE_TEST_SUITE_P(Cases, SaverBlackWipeTest,
                         ::testing::Values(WipeCase{"CountOneSecondCrystal", 1, 1, false},
                                           WipeCase{"CountOneThirdCrystal", 1, 2, true},
                                           WipeCase{"CountFiveSixthCrystal", 5, 5, false},
                                           WipeCase{"CountFiveSeventhCrystal", 5, 6, true}),
                         [](const ::testing::TestParamInfo<WipeCase>& info) {
                           return std::string(info.param.Name);
                         });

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
  // "черный экран": the saver starts over black all the same.
  const Census window = Count(CaptureClient(ScreenSaverForm->Handle()),
                              [](int, int, COLORREF p) { return p == kBlack; });
  EXPECT_EQ(captured.Width * captured.Height, window.Background);
}

}  // namespace
