#include "pixel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

struct MaskCase {
  std::uint32_t mask;
  int shift;
  int bits;
  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << std::hex << "0x" << c.mask; }
};

class ChannelBitsTest : public ::testing::TestWithParam<MaskCase> {};

// Every byte becomes the nearest level of the channel, in place, and reads back as the nearest
// byte: exactly where the channel has 8 bits or more, within half a level where it has fewer.
TEST_P(ChannelBitsTest, ScalesEveryByteToTheNearestLevelAndBack) {
  const MaskCase& c = GetParam();
  const ChannelBits channel = ChannelBits::Of(c.mask);
  ASSERT_EQ(channel.shift, c.shift);
  ASSERT_EQ(channel.bits, c.bits);
  const double step = 255.0 / channel.Max();
  for (int value = 0; value < 256; ++value) {
    const std::uint32_t pixel = channel.FromByte(static_cast<std::uint8_t>(value));
    EXPECT_EQ(pixel & ~c.mask, 0u) << value;
    const int back = channel.ToByte(pixel);
    if (c.bits >= 8) {
      EXPECT_EQ(back, value);
    } else {
      EXPECT_LE(std::abs(back - value), static_cast<int>(step / 2 + 1)) << value;
    }
  }
  // The ends are the ends: black stays black and full stays full.
  EXPECT_EQ(channel.FromByte(0), 0u);
  EXPECT_EQ(channel.FromByte(255), c.mask);
  // With no more levels than bytes, each level reads back to itself.
  for (std::uint32_t level = 0; c.bits <= 8 && level <= channel.Max(); ++level) {
    const std::uint32_t pixel = level << c.shift;
    EXPECT_EQ(channel.FromByte(channel.ToByte(pixel)), pixel) << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Visuals, ChannelBitsTest,
                         ::testing::Values(MaskCase{0x7C00, 10, 5},         // 15-bit red
                                           MaskCase{0x07E0, 5, 6},          // 16-bit green
                                           MaskCase{0x001F, 0, 5},          // 16-bit blue
                                           MaskCase{0xFF0000, 16, 8},       // 24-bit red
                                           MaskCase{0x3FF00000, 20, 10}));  // 30-bit red

// A real server's cells are not each byte times 257 (a 6-bit DAC gives 63 levels over 0..0xFFFF,
// others give 0xFF00 for full): each channel reads as its nearest byte, from its whole value.
TEST(CellChannelTest, ReadsEachChannelAsItsNearestByte) {
  struct Case {
    std::uint16_t red, green, blue;
    std::uint32_t rgb;
  };
  const Case cases[] = {
      {0x0000, 0x0000, 0x0000, 0x000000},
      {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFF},
      {0x12FF, 0xFC00, 0x0001, 0x13FB00},  // high and low bytes far apart
      {0x8100, 0x8101, 0x80FF, 0x808180},  // either side of half-way between 128 and 129
      {0x00FF, 0xFF00, 0x7F80, 0x01FE7F},
      {0x0410, 0x8207, 0xFBEE, 0x0482FB},  // a 6-bit DAC's levels 1, 32 and 62
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RgbOfCell(c.red, c.green, c.blue), c.rgb)
        << std::hex << c.red << " " << c.green << " " << c.blue;
  }
}

// A byte asked for is the cell's byte times 257, and a server that gives it back so shows the
// colour exactly; one with fewer levels shows most bytes only approximately.
TEST(CellChannelTest, AByteRoundTripsOnlyWhereTheServerKeepsIt) {
  int approximate = 0;
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    const std::uint16_t asked = CellChannelOfByte(byte);
    EXPECT_EQ(asked, value * 257);
    EXPECT_EQ(ByteOfCellChannel(asked), value);
    // What a 6-bit DAC holds: the nearest of its 63 levels, scaled to 16 bits.
    const int level = (value * 63 + 127) / 255;
    approximate += ByteOfCellChannel(static_cast<std::uint16_t>(level * 65535 / 63)) != value;
  }
  EXPECT_GT(approximate, 128);
}

TEST(NearestColourTest, TakesTheClosestAndTheFirstOfEquals) {
  const std::vector<std::uint32_t> colours{0x000000, 0xC0C0E0, 0xFFFFFF, 0xC0C0E0, 0x102030};
  EXPECT_EQ(NearestColour(0x000000, colours), 0u);
  EXPECT_EQ(NearestColour(0xC2C2E4, colours), 1u);  // its equal at 3 comes later
  EXPECT_EQ(NearestColour(0xF0F0F0, colours), 2u);
  EXPECT_EQ(NearestColour(0x0F1F2F, colours), 4u);
  // By the sum of squares, not the largest channel's step: (8, 8, 8) is nearer than (0, 0, 14).
  EXPECT_EQ(NearestColour(0x808080, std::array<std::uint32_t, 2>{0x80808E, 0x888888}), 1u);
  EXPECT_EQ(NearestColour(0x808080, std::array<std::uint32_t, 2>{0x80808D, 0x888888}), 0u);
}

}  // namespace
