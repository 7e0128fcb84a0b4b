/*
 * Pins RandomInt's exact sequence: a call steps the caller's 32-bit seed, then scales the new seed
 * to the range, so a result depends on the earlier calls.
 */
#include "random_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "crystal.h"

namespace {

class RandomSourceTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts from 0.
  std::uint32_t seed = 0;
};

TEST_F(RandomSourceTest, TenDrawsFromSeedZero) {
  std::vector<std::int32_t> draws;
  for (int i = 0; i < 10; ++i) {
    draws.push_back(RandomInt(seed, 100));
  }
  // The second draw uses seed 134775814: times 100, divided by 2^32, is 3.1, hence 3.
  EXPECT_EQ(draws, (std::vector<std::int32_t>{0, 3, 86, 20, 27, 67, 31, 16, 37, 42}));
}

TEST_F(RandomSourceTest, EveryCallAdvancesTheSeedOnceWhateverTheRange) {
  // Seeds after one and two steps of x * 134775813 + 1 from 0.
  EXPECT_EQ(RandomInt(seed, 0), 0);
  EXPECT_EQ(seed, 1u);
  EXPECT_EQ(RandomInt(seed, 1), 0);
  EXPECT_EQ(seed, 134775814u);
  EXPECT_EQ(RandomInt(seed, 0), 0);
  EXPECT_EQ(seed, static_cast<std::uint32_t>(134775814ull * 134775813ull + 1));
}

TEST_F(RandomSourceTest, FirstDrawIsZeroForAnyRange) {
  for (std::int32_t range : {1, 2, 48, 1024, 2147483647}) {
    // Reset because each call advances the seed; from 0 it becomes 1, and 1 * range stays below
    // 2^32.
    seed = 0;
    EXPECT_EQ(RandomInt(seed, range), 0) << "range " << range;
  }
}

TEST_F(RandomSourceTest, ResultIsHighHalfOfUnsignedProduct) {
  seed = 0x7FFFFFFFu;
  // Next seed: (2^31 - 1) * 0x08088405 + 1 mod 2^32 = 2^31 - 0x08088405 + 1 = 0x77F77BFC;
  // 1000 * 0x77F77BFC = 2012707836000, whose high 32 bits are 468.
  EXPECT_EQ(RandomInt(seed, 1000), 468);
  EXPECT_EQ(seed, 0x77F77BFCu);
}

}  // namespace
