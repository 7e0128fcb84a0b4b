#include "crystal_screen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "random_source.h"
#include "surface_canvas.h"

namespace {

// Neither colour is black, so a pixel count tells background picture, black background and
// untouched pixels apart.
constexpr std::uint32_t kPicturePixel = 0x00ABCDEF;
constexpr std::uint32_t kDirty = 0x00123456;

// Small crystals on a small screen, so that many ticks stay quick.
constexpr TickSettings kSmall{.count = 50, .size = 5, .sizeMinimum = 5, .blackBackground = true};

// The ticks (from 1) at which the screen wiped, among the next n.
std::vector<int> WipesIn(CrystalScreen& screen, int n, const TickSettings& settings = kSmall) {
  // Ticks are numbered from this call, not from the screen's first tick, so a screen that already
  // holds crystals reports its wipe earlier.
  std::vector<int> wipes;
  for (int tick = 1; tick <= n; ++tick) {
    if (screen.Tick(settings).wiped) {
      wipes.push_back(tick);
    }
  }
  return wipes;
}

int CountPixels(const Surface& surface, std::uint32_t pixel) {
  int n = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      n += surface.Pixel(x, y) == pixel;
    }
  }
  return n;
}

class CrystalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture.Fill(kPicturePixel);
    pixels.Fill(kDirty);
  }

  Surface pixels{64, 48};
  Surface picture{64, 48};
};

TEST_F(CrystalScreenTest, StartDrawsTheBackgroundOnTheHostsPixels) {
  struct Case {
    const char* name;
    bool black;
    int pictureWidth;
    int pictureHeight;
    int blackPixels;  // of 64 x 48
  };
  for (const Case c : {Case{"black", true, 64, 48, 64 * 48}, Case{"picture", false, 64, 48, 0},
                       Case{"larger picture", false, 100, 100, 0},
                       Case{"narrower picture", false, 40, 48, 24 * 48},
                       Case{"no picture", false, 0, 0, 64 * 48}}) {
    SCOPED_TRACE(c.name);
    Surface shown(64, 48);
    shown.Fill(kDirty);
    Surface background(c.pictureWidth, c.pictureHeight);
    background.Fill(kPicturePixel);
    const CrystalScreen screen(shown, background, c.black);
    EXPECT_EQ(CountPixels(shown, kBlackPixel), c.blackPixels);
    EXPECT_EQ(CountPixels(shown, kPicturePixel), 64 * 48 - c.blackPixels);
  }
}

// A screen holds count + 1 crystals: with count 50 the first wipe is at tick 52. Each screen
// draws from its own seed, so both begin with the same crystal.
TEST_F(CrystalScreenTest, TwoScreensDoNotShareACountOrASeed) {
  Surface otherPixels(64, 48);
  CrystalScreen first(pixels, picture, true);
  CrystalScreen second(otherPixels, picture, true);
  const CrystalParams firstCrystal = first.Tick(kSmall).crystal;
  EXPECT_EQ(WipesIn(first, 29), std::vector<int>{});
  EXPECT_EQ(second.Tick(kSmall).crystal, firstCrystal);
  EXPECT_EQ(WipesIn(second, 59), std::vector<int>{51});
  EXPECT_EQ(WipesIn(first, 30), std::vector<int>{22});
}

// The Windows saver keeps one count and one seed for the whole program: its next run's screen
// goes on from them, as one screen would have.
TEST_F(CrystalScreenTest, CarriedCountAndSeedGoOnIntoTheNextScreen) {
  std::int32_t carried = 0;
  std::uint32_t seed = 0;
  {
    CrystalScreen first(pixels, picture, true, {carried, seed});
    EXPECT_EQ(WipesIn(first, 30), std::vector<int>{});
  }
  EXPECT_EQ(carried, 30);
  Surface onePixels(64, 48);
  CrystalScreen one(onePixels, picture, true);
  ASSERT_EQ(WipesIn(one, 30), std::vector<int>{});
  CrystalScreen second(pixels, picture, true, {carried, seed});
  std::vector<int> wipes;
  for (int tick = 1; tick <= 30; ++tick) {
    const TickResult got = second.Tick(kSmall);
    const TickResult want = one.Tick(kSmall);
    EXPECT_EQ(got.crystal, want.crystal) << "tick " << tick;
    if (got.wiped) {
      wipes.push_back(tick);
    }
  }
  EXPECT_EQ(wipes, std::vector<int>{22});
  EXPECT_EQ(carried, 9);
}

// A distinct value at every pixel, so that a picture copied to the wrong place shows.
Surface Pattern(int width, int height) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      s.Row(y)[x] = 0x00800000u | static_cast<std::uint32_t>(y << 8 | x);
    }
  }
  return s;
}

// The screen as the saver's rules describe it, wiping the whole of it every time, written apart
// from the core's own background drawing.
class WholeWipeScreen {
 public:
  WholeWipeScreen(int width, int height, const Surface& picture, bool black)
      : pixels_(width, height), picture_(picture) {
    Wipe(black);
  }

  // Whether the tick wiped.
  bool Tick(const TickSettings& settings) {
    const bool wipe = settings.count < drawn_;
    if (wipe) {
      Wipe(settings.blackBackground);
      drawn_ = 0;
    }
    ++drawn_;
    SurfaceCanvas canvas(pixels_);
    DrawCrystal(canvas, seed_,
                DrawCrystalParams(seed_, pixels_.Width(), pixels_.Height(), settings.size,
                                  settings.sizeMinimum));
    return wipe;
  }
  const Surface& Pixels() const { return pixels_; }

 private:
  void Wipe(bool black) {
    for (int y = 0; y < pixels_.Height(); ++y) {
      for (int x = 0; x < pixels_.Width(); ++x) {
        const bool pictured = !black && x < picture_.Width() && y < picture_.Height();
        pixels_.Row(y)[x] = pictured ? picture_.Pixel(x, y) : kBlackPixel;
      }
    }
  }

  Surface pixels_;
  const Surface& picture_;
  std::int32_t drawn_ = 0;
  std::uint32_t seed_ = 0;
};

struct WipeCase {
  const char* name;
  int width;
  int height;
  int pictureWidth;  // 0: no picture
  int pictureHeight;
  TickSettings settings;
  int flipBackgroundEvery;  // ticks; 0: never
  int lowerCountAt;         // the tick from which the count is 2; 0: never
  bool partialWipes;        // whether some wipe restores less than the whole screen
  friend void PrintTo(const WipeCase& c, std::ostream* os) { *os << c.name; }
};

// A wipe restores and reports each crystal's rectangle since the last wipe, or one holding it, and
// no rectangle within another: small crystals among large ones leave some out.
TEST(CrystalScreenRectanglesTest, WipeReportsNoRectangleWithinAnother) {
  const Surface none(0, 0);
  Surface pixels(640, 480);
  CrystalScreen screen(pixels, none, true);
  const TickSettings settings{.count = 20, .size = 40, .sizeMinimum = 5, .blackBackground = true};
  std::vector<PixelRect> drawn;
  int partialWipes = 0;
  int leftOut = 0;
  for (int tick = 1; tick <= 400; ++tick) {
    SCOPED_TRACE(tick);
    const TickResult got = screen.Tick(settings);
    if (got.wiped && got.changed.size() > 1) {
      ++partialWipes;
      // The last is the crystal drawn after the wipe.
      const std::vector<PixelRect> restored(got.changed.begin(), got.changed.end() - 1);
      for (std::size_t i = 0; i < restored.size(); ++i) {
        for (std::size_t j = 0; j < restored.size(); ++j) {
          ASSERT_TRUE(i == j || restored[j].Intersected(restored[i]) != restored[i])
              << "rectangle " << i << " lies within " << j;
        }
      }
      for (const PixelRect& crystal : drawn) {
        bool held = false;
        for (const PixelRect& rect : restored) {
          held = held || rect.Intersected(crystal) == crystal;
        }
        ASSERT_TRUE(held) << "a crystal's rectangle left out of the wipe";
      }
      leftOut += static_cast<int>(drawn.size() - restored.size());
    }
    if (got.wiped) {
      drawn.clear();
    }
    if (!got.crystalRect.Empty()) {
      drawn.push_back(got.crystalRect);
    }
  }
  EXPECT_GT(partialWipes, 3);
  EXPECT_GT(leftOut, 0) << "no crystal lay within another's rectangle";
}

class CrystalScreenWipeTest : public ::testing::TestWithParam<WipeCase> {};

// Tick by tick, the screen holds what wiping the whole of it would give, and what each tick
// reports as changed is all that a host must show again to match it.
TEST_P(CrystalScreenWipeTest, MatchesWholeWipesAndReportsAllItChanged) {
  const WipeCase& c = GetParam();
  const Surface picture = Pattern(c.pictureWidth, c.pictureHeight);
  Surface pixels(c.width, c.height);
  pixels.Fill(kDirty);
  CrystalScreen screen(pixels, picture, c.settings.blackBackground);
  WholeWipeScreen expected(c.width, c.height, picture, c.settings.blackBackground);
  // What a host shows: the start whole, then only the changed parts.
  Surface shown(c.width, c.height);
  shown.CopyFrom(pixels);

  TickSettings settings = c.settings;
  int partial = 0;
  for (int tick = 1; tick <= 80; ++tick) {
    SCOPED_TRACE(tick);
    if (c.flipBackgroundEvery != 0 && tick % c.flipBackgroundEvery == 0) {
      settings.blackBackground = !settings.blackBackground;
    }
    if (c.lowerCountAt != 0 && tick >= c.lowerCountAt) {
      settings.count = 2;
    }
    const TickResult got = screen.Tick(settings);
    const bool wiped = expected.Tick(settings);
    EXPECT_EQ(got.wiped, wiped);
    ASSERT_TRUE(pixels.SamePixels(expected.Pixels()));
    std::int64_t area = 0;
    for (const PixelRect& part : got.changed) {
      shown.CopyFrom(pixels, part);
      area += part.Area();
    }
    ASSERT_TRUE(shown.SamePixels(pixels)) << "a change left out of what the tick reports";
    partial += got.wiped && area < pixels.Bounds().Area();
  }
  EXPECT_EQ(partial > 0, c.partialWipes) << partial << " partial wipes";
}

constexpr TickSettings kPictureSmall{
    .count = 8, .size = 20, .sizeMinimum = 5, .blackBackground = false};
constexpr TickSettings kBlackSmall{
    .count = 8, .size = 20, .sizeMinimum = 5, .blackBackground = true};

INSTANTIATE_TEST_SUITE_P(
    Screens, CrystalScreenWipeTest,
    ::testing::Values(
        WipeCase{"black", 160, 120, 0, 0, kBlackSmall, 0, 0, true},
        WipeCase{"picture", 160, 120, 160, 120, kPictureSmall, 0, 0, true},
        WipeCase{"picture shorter and narrower", 160, 120, 100, 70, kPictureSmall, 0, 0, true},
        WipeCase{"picture larger", 160, 120, 200, 150, kPictureSmall, 0, 0, true},
        WipeCase{"no picture", 160, 120, 0, 0, kPictureSmall, 0, 0, true},
        WipeCase{"crystals as large as the screen",
                 40,
                 30,
                 30,
                 20,
                 {.count = 3, .size = 250, .sizeMinimum = 5, .blackBackground = false},
                 0,
                 0,
                 false},
        WipeCase{"background changes between wipes", 160, 120, 120, 90, kPictureSmall, 7, 0, true},
        WipeCase{"count lowered", 160, 120, 0, 0, kBlackSmall, 0, 30, true},
        WipeCase{"one column", 1, 90, 1, 60, kPictureSmall, 0, 0, false}),
    [](const ::testing::TestParamInfo<WipeCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name;
    });

}  // namespace
