/*
 * Scales colour channels between 8 bits and a mask's width, rounding to the nearest level, and
 * picks the closest of several colours. The cell functions reuse that scaling through one constant
 * 16-bit channel.
 */
#include "pixel_format.h"

#include <bit>
#include <limits>

ChannelBits ChannelBits::Of(std::uint32_t mask) {
  ChannelBits channel;
  channel.mask = mask;
  // An empty mask leaves bits at 0, which FromByte and ToByte test before scaling.
  if (mask != 0) {
    channel.shift = std::countr_zero(mask);
    channel.bits = std::popcount(mask);
  }
  return channel;
}

std::uint32_t ChannelBits::FromByte(std::uint8_t value) const {
  if (bits == 0) {
    return 0;
  }
  // Adding 127 rounds to nearest: 128 in a 5-bit channel gives 4095 / 255 = 16. Wide masks need
  // the 64-bit product.
  const std::uint64_t level = (std::uint64_t{value} * Max() + 127) / 255;
  return static_cast<std::uint32_t>(level << shift) & mask;
}

std::uint8_t ChannelBits::ToByte(std::uint32_t pixel) const {
  // Max() is 0 here, and the division below would be by zero.
  if (bits == 0) {
    return 0;
  }
  const std::uint64_t level = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>((level * 255 + Max() / 2) / Max());
}

namespace {

// A cell's channel is a 16-bit level, 0xFFFF the full colour: a channel of 16 bits at bit 0.
const ChannelBits kCellChannel = ChannelBits::Of(0xFFFF);

}  // namespace

std::uint8_t ByteOfCellChannel(std::uint16_t value) {
  return kCellChannel.ToByte(value);
}

// 65535 is 257 * 255, so no rounding occurs: 0x80 gives 0x8080.
std::uint16_t CellChannelOfByte(std::uint8_t value) {
  return static_cast<std::uint16_t>(kCellChannel.FromByte(value));
}

std::uint32_t RgbOfCell(std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
  return std::uint32_t{ByteOfCellChannel(red)} << 16 |
         std::uint32_t{ByteOfCellChannel(green)} << 8 | ByteOfCellChannel(blue);
}

std::size_t NearestColour(std::uint32_t rgb, std::span<const std::uint32_t> candidates) {
  const auto channel = [](std::uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
  };
  std::size_t best = 0;
  // Distances reach at most 3 * 255 * 255 = 195075, so the first candidate always replaces this.
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    int distance = 0;
    for (const int shift : {16, 8, 0}) {
      const int step = channel(rgb, shift) - channel(candidates[i], shift);
      distance += step * step;
    }
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}
