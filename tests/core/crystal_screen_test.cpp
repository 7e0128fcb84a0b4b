/*
 * Checks that a crystal screen draws on the host's pixels, keeps its own count of crystals unless
 * given an outside one, and wipes at the right tick. The fixture supplies two surfaces of 64 x 48,
 * one to draw on and one as background picture, and resets the global random seed so that runs
 * repeat. Most tests read the count from the ticks at which wipes occur; the last compares the
 * screen with RunTick step by step.
 */
#include "crystal_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "random_source.h"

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
    RandomSeed = 0;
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
  // The narrower picture covers 40 of 64 columns, which leaves 24 * 48 = 1152 pixels black. Black
  // and picture pixels must add up to all 3072, so a pixel still holding kDirty fails the case.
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
    EXPECT_EQ(&screen.Shown(), &shown);
    EXPECT_EQ(CountPixels(shown, kBlackPixel), c.blackPixels);
    EXPECT_EQ(CountPixels(shown, kPicturePixel), 64 * 48 - c.blackPixels);
    EXPECT_EQ(screen.Drawn(), 0);
  }
}

// A screen holds count + 1 crystals: with count 50 the first wipe is at tick 52.
TEST_F(CrystalScreenTest, TwoScreensDoNotShareACount) {
  Surface otherPixels(64, 48);
  CrystalScreen first(pixels, picture, true);
  CrystalScreen second(otherPixels, picture, true);
  EXPECT_EQ(WipesIn(first, 30), std::vector<int>{});
  EXPECT_EQ(first.Drawn(), 30);
  EXPECT_EQ(second.Drawn(), 0);
  // With a shared count, the 30 crystals of the first screen would bring this wipe forward to tick
  // 22.
  EXPECT_EQ(WipesIn(second, 60), std::vector<int>{52});
  EXPECT_EQ(first.Drawn(), 30);
}

TEST_F(CrystalScreenTest, ReshapedScreenStartsWithCountZero) {
  CrystalScreen screen(pixels, picture, true);
  EXPECT_EQ(WipesIn(screen, 30), std::vector<int>{});
  ASSERT_EQ(screen.Drawn(), 30);

  Surface larger(80, 60);
  larger.Fill(kDirty);
  Surface largerPicture(80, 60);
  largerPicture.Fill(kPicturePixel);
  screen.Reshape(larger, largerPicture, false);
  EXPECT_EQ(screen.Drawn(), 0);
  EXPECT_EQ(&screen.Shown(), &larger);
  EXPECT_EQ(CountPixels(larger, kPicturePixel), 80 * 60) << "the new background is drawn";

  TickSettings overPicture = kSmall;
  overPicture.blackBackground = false;
  const TickResult tick = screen.Tick(overPicture);
  // The union equals the bounds only if the changed area lies within the new surface.
  EXPECT_EQ(tick.changed.United(larger.Bounds()), larger.Bounds());
  // One tick has already run since the reshape, so the 52nd is number 51 here. Had the old count
  // of 30 survived, the wipe would come at 21.
  EXPECT_EQ(WipesIn(screen, 60, overPicture), std::vector<int>{51}) << "52 from the reshape";
  EXPECT_EQ(CountPixels(larger, kDirty), 0);
}

// The Windows saver keeps one count for the whole program: its next run's screen goes on from it.
TEST_F(CrystalScreenTest, OutsideCountCarriesOverToTheNextScreen) {
  std::int32_t carried = 0;
  {
    CrystalScreen first(pixels, picture, true, &carried);
    EXPECT_EQ(WipesIn(first, 30), std::vector<int>{});
  }
  EXPECT_EQ(carried, 30);
  CrystalScreen second(pixels, picture, true, &carried);
  EXPECT_EQ(second.Drawn(), 30);
  // The count starts at 30, so the wipe due at 52 comes on tick 22. That tick also draws the first
  // crystal of the new round, and ticks 22 to 30 make the 9 checked below.
  EXPECT_EQ(WipesIn(second, 30), std::vector<int>{22});
  EXPECT_EQ(carried, 9);
}

// The ticks draw what RunTick draws on the same pixels, and report it.
TEST_F(CrystalScreenTest, TickIsTheCoresTickOnTheBorrowedPixels) {
  // With count 2 a screen holds three crystals, so seven ticks take in two wipes, at ticks 4 and
  // 7.
  const TickSettings settings{.count = 2, .size = 30, .sizeMinimum = 5, .blackBackground = false};
  CrystalScreen screen(pixels, picture, false);

  Surface expected(64, 48);
  // The screen's constructor has already drawn the picture on its pixels, so the surface for
  // comparison must start from the same content.
  expected.CopyFrom(picture);
  std::int32_t drawn = 0;
  for (int tick = 1; tick <= 7; ++tick) {
    SCOPED_TRACE(tick);
    // Both ticks draw from the one global random sequence, so the seed is set again before the
    // second; otherwise it would go on from where the first stopped and draw another crystal.
    RandomSeed = static_cast<std::uint32_t>(tick) * 7919u;
    const TickResult got = screen.Tick(settings);
    RandomSeed = static_cast<std::uint32_t>(tick) * 7919u;
    const TickResult want = RunTick(expected, picture, settings, drawn);
    EXPECT_EQ(got.crystal, want.crystal);
    EXPECT_EQ(got.crystalRect, want.crystalRect);
    EXPECT_EQ(got.wiped, want.wiped);
    EXPECT_EQ(got.changed, want.changed);
    EXPECT_TRUE(pixels.SamePixels(expected));
    EXPECT_EQ(screen.Drawn(), drawn);
  }
}

}  // namespace
