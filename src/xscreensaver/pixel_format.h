// Colour arithmetic for visuals that do not hold 0x00RRGGBB as it is: 8-bit channels scaled to a
// mask's width and back, and the nearest of a few colours. Portable, so it is tested without X.
#pragma once

#include <cstdint>
#include <span>

// One channel of a TrueColor pixel: where its bits lie and how many there are.
struct ChannelBits {
  std::uint32_t mask = 0;
  int shift = 0;  // of the lowest bit
  int bits = 0;

  static ChannelBits Of(std::uint32_t mask);
  std::uint32_t Max() const { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
  // An 8-bit value as this channel's nearest level, in place in the pixel.
  std::uint32_t FromByte(std::uint8_t value) const;
  // This channel of a pixel as the nearest 8-bit value.
  std::uint8_t ToByte(std::uint32_t pixel) const;
};

// A colour-map cell's channel as the server gives it, 0 .. 0xFFFF, and an 8-bit value: the
// nearest byte of a cell's channel, and the cell's channel that shows a byte exactly.
std::uint8_t ByteOfCellChannel(std::uint16_t value);
std::uint16_t CellChannelOfByte(std::uint8_t value);
// A cell's red, green and blue as 0x00RRGGBB.
std::uint32_t RgbOfCell(std::uint16_t red, std::uint16_t green, std::uint16_t blue);

// The index of the colour nearest to rgb (0x00RRGGBB, by squared distance in 8-bit steps); the
// first of equals. candidates must not be empty.
std::size_t NearestColour(std::uint32_t rgb, std::span<const std::uint32_t> candidates);
