// PNG pictures to and from surfaces, through libpng: the codec alone, with no file replacing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "surface.h"

struct PngReadResult {
  std::optional<Surface> surface;  // when the file was read
  std::string error;               // else why not, one line
};

// What a read expects of a picture.
struct PngReadBounds {
  int width;  // the picture must be exactly this size
  int height;
  int sideMax;  // a header that states a longer side is refused before anything else is read
};

// Reads a PNG of the bounds' size. Whatever its kind, the pixels come out as 8-bit RGB: a palette
// is looked up, grey is spread to the three channels, 16-bit samples are scaled to 8 bits, and
// transparent pixels are laid over black, as on a black screen. No gamma correction: the stored
// values are the pixels. Only a regular file is opened: a device or a FIFO is refused before
// anything reads from it. A hostile file costs at most the picture's own memory, and its bytes
// once: chunks that nothing here uses are skipped unread, the others are bounded, and once the
// rows are in, the rest of the file is only checked for its structure, never decompressed.
PngReadResult ReadPng(const std::filesystem::path& path, const PngReadBounds& bounds);

// The same from an open stream; name stands for it in the messages.
PngReadResult ReadPngStream(std::FILE* file, std::string_view name, const PngReadBounds& bounds);

// Where an encoded PNG's bytes go, a piece at a time: false when they could not be taken.
using PngBytesOut = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

// Encodes the surface as an 8-bit RGB PNG into out. Returns libpng's reason when it cannot, or
// "write failed" when out refused bytes (out knows why).
std::optional<std::string> EncodePng(const Surface& surface, const PngBytesOut& out);
