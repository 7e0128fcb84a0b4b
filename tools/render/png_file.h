// PNG files to and from surfaces, through libpng.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "surface.h"

struct PngReadResult {
  std::optional<Surface> surface;  // when the file was read
  std::string error;               // else why not, one line
};

// Reads a PNG that must be width x height pixels. Whatever its kind, the pixels come out as 8-bit
// RGB: a palette is looked up, grey is spread to the three channels, 16-bit samples are scaled to
// 8 bits, and transparent pixels are laid over black, as on a black screen. No gamma correction:
// the stored values are the pixels.
PngReadResult ReadPng(const std::filesystem::path& path, int width, int height);

// Writes the surface as an 8-bit RGB PNG. Returns the reason when it cannot; a partly written file
// is removed.
std::optional<std::string> WritePng(const std::filesystem::path& path, const Surface& surface);
