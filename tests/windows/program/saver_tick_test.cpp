// One real tick on the saver window, against the crystal the scheduler's parameters describe for
// that window's size and the dialog's values, drawn apart with plain GDI on a bitmap of that size.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "crystal.h"
#include "gdi_crystal_canvas.h"
#include "saver_fixture.h"
#include "setting_table.h"

namespace {

using namespace program_test;

struct Difference {
  int Count = 0;
  int Lit = 0;  // non-black pixels of the expected picture
  std::string First;
};

Difference Compare(const Pixels& expected, const Pixels& shown) {
  Difference d;
  std::ostringstream first;
  for (int y = 0; y < expected.Height; ++y) {
    for (int x = 0; x < expected.Width; ++x) {
      const COLORREF e = expected.At(x, y), s = shown.At(x, y);
      d.Lit += e != RGB(0, 0, 0);
      if (e != s && d.Count++ < 5) {
        first << " (" << x << ", " << y << ") expected 0x" << std::hex << e << " shown 0x" << s
              << std::dec;
      }
    }
  }
  d.First = first.str();
  return d;
}

struct TickCase {
  const char* Name;
  int Size;
  std::uint32_t Seed;
  int Ticks;
  friend void PrintTo(const TickCase& c, std::ostream* os) { *os << c.Name; }
};

class SaverTickTest : public SaverFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(SaverTickTest, WindowShowsTheCrystalsTheParametersDescribe) {
  const TickCase& c = GetParam();
  ConfigForm->VintrellaSpinEdit.SetValue(kCountSetting.max);  // no wipe among these ticks
  ConfigForm->SizeSpinEdit.SetValue(c.Size);
  StartForDrawing();
  RECT client{};
  ASSERT_TRUE(GetClientRect(ScreenSaverForm->Handle(), &client));
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), client.right);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), client.bottom);

  RandomSeed = c.Seed;
  for (int i = 0; i < c.Ticks; ++i) {
    ScreenSaverForm->TickTimerTimer();
  }
  const std::uint32_t seedAfterTicks = RandomSeed;

  // The same draws from the same seed, for this window's size and the size field's value and
  // minimum.
  // Drawn with GDI pens on a black bitmap of the window's size, one call a segment.
  forms::TDibSection expected(client.right, client.bottom);
  RandomSeed = c.Seed;
  {
    GdiCrystalCanvas canvas(expected.DC());
    for (int i = 0; i < c.Ticks; ++i) {
      DrawCrystal(
          canvas, RandomSeed,
          DrawCrystalParams(RandomSeed, client.right, client.bottom, c.Size, kSizeSetting.min));
    }
  }
  EXPECT_EQ(RandomSeed, seedAfterTicks);
  const Pixels picture = FromSurface(expected.Pixels());

  Difference difference;
  // What the window shows may reach the screen a little after the tick.
  PumpUntil(
      [&] {
        difference = Compare(picture, CaptureClient(ScreenSaverForm->Handle()));
        return difference.Count == 0;
      },
      2000ms);
  EXPECT_GT(difference.Lit, 0);
  EXPECT_EQ(0, difference.Count) << "first differences:" << difference.First;
  EXPECT_EQ(c.Ticks, DrawnCount);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SaverTickTest,
    ::testing::Values(TickCase{"SmallestSize", kSizeSetting.min, 0, 4},
                      TickCase{"DefaultSize", kSizeSetting.fallback, 0x2468ACE0u, 2},
                      TickCase{"LargestSize", kSizeSetting.max, 0x13579BDFu, 1},
                      TickCase{"LargestSizeAnotherSeed", kSizeSetting.max, 0xDEADBEEFu, 1}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.Name); });

}  // namespace
