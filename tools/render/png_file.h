// PNG files to and from surfaces, through libpng.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "surface.h"

struct PngReadResult {
  std::optional<Surface> surface;  // when the file was read
  std::string error;               // else why not, one line
};

// Reads a PNG that must be width x height pixels. Whatever its kind, the pixels come out as 8-bit
// RGB: a palette is looked up, grey is spread to the three channels, 16-bit samples are scaled to
// 8 bits, and transparent pixels are laid over black, as on a black screen. No gamma correction:
// the stored values are the pixels. Only a regular file is opened: a device or a FIFO is refused
// before anything reads from it. A hostile file costs at most the picture's own memory: chunks
// that nothing here uses are skipped unread, the others are bounded.
PngReadResult ReadPng(const std::filesystem::path& path, int width, int height);

// The same from an open stream; name stands for it in the messages.
PngReadResult ReadPngStream(std::FILE* file, std::string_view name, int width, int height);

// Writes the surface as an 8-bit RGB PNG, so that the path holds either its old bytes or the
// whole new file, whatever happens: the PNG goes to a file of its own in the same folder, which
// is flushed to the disk and then renamed over the path. A symbolic link is followed and stays;
// a path that exists and is not a regular file is refused. Returns the reason when it cannot; it
// never removes a file it did not make.
std::optional<std::string> WritePng(const std::filesystem::path& path, const Surface& surface);
