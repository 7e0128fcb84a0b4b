// One real tick on the saver window, against the crystal the scheduler's parameters describe for
// that window's size and the dialog's values, drawn apart with plain GDI on a bitmap of that size.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "crystal.h"
#include "saver_fixture.h"
#include "settings_rules.h"

namespace {

using namespace program_test;

// A black 32-bit bitmap of a window's size that the core's renderer draws on with GDI pens.
class GdiBitmapCanvas final : public CrystalCanvas {
 public:
  GdiBitmapCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!dc_ || !bitmap_) {
      throw std::runtime_error("cannot make the expected picture's bitmap");
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldPen_ = GetCurrentObject(dc_, OBJ_PEN);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  ~GdiBitmapCanvas() override {
    SelectObject(dc_, oldPen_);
    if (pen_) {
      DeleteObject(pen_);
    }
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  GdiBitmapCanvas(const GdiBitmapCanvas&) = delete;
  GdiBitmapCanvas& operator=(const GdiBitmapCanvas&) = delete;

  void SetPenColor(std::uint32_t colour) override {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    SelectObject(dc_, pen);
    if (pen_) {
      DeleteObject(pen_);
    }
    pen_ = pen;
  }
  void MoveTo(int x, int y) override { MoveToEx(dc_, x, y, nullptr); }
  void LineTo(int x, int y) override { ::LineTo(dc_, x, y); }

  Pixels Read() const {
    GdiFlush();
    Pixels p{width_, height_, {}};
    const auto* bits = static_cast<const std::uint32_t*>(bits_);
    p.Data.reserve(static_cast<std::size_t>(width_) * height_);
    for (int i = 0; i < width_ * height_; ++i) {
      p.Data.push_back(RGB((bits[i] >> 16) & 0xFF, (bits[i] >> 8) & 0xFF, bits[i] & 0xFF));
    }
    return p;
  }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HPEN pen_ = nullptr;
  void* bits_ = nullptr;
};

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
  ConfigForm->VintrellaSpinEdit.SetValue(kCountMax);  // no wipe among these ticks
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
  GdiBitmapCanvas expected(client.right, client.bottom);
  RandomSeed = c.Seed;
  for (int i = 0; i < c.Ticks; ++i) {
    const CrystalParams p = DrawCrystalParams(client.right, client.bottom, c.Size, kSizeMin);
    DrawCrystal(expected, p.X, p.Y, p.Arms, p.BaseAngle, p.Spread, p.Length, p.Steps, p.FirstStep,
                p.Period, p.LengthBase, p.StepDivisor, p.SpikeLength, p.LengthFactor, p.Jitter);
  }
  EXPECT_EQ(RandomSeed, seedAfterTicks);
  const Pixels picture = expected.Read();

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
    ::testing::Values(TickCase{"SmallestSize", kSizeMin, 0, 4},
                      TickCase{"DefaultSize", kSizeDefault, 0x2468ACE0u, 2},
                      TickCase{"LargestSize", kSizeMax, 0x13579BDFu, 1},
                      TickCase{"LargestSizeAnotherSeed", kSizeMax, 0xDEADBEEFu, 1}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.Name); });

}  // namespace
