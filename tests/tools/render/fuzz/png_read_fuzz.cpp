// The PNG reader on any bytes: it reads a picture of the screen's size or says why not in one
// line, within the memory and time the picture itself needs.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "png_codec.h"

namespace {

constexpr std::uint32_t kSideMax = 256;

std::uint32_t BigEndian(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
         at[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The screen is the size the header states when that is small, so that the rows are read too.
  int width = 1;
  int height = 1;
  if (size >= 24) {
    const std::uint32_t w = BigEndian(data + 16);
    const std::uint32_t h = BigEndian(data + 20);
    if (w >= 1 && w <= kSideMax && h >= 1 && h <= kSideMax) {
      width = static_cast<int>(w);
      height = static_cast<int>(h);
    }
  }
  static std::uint8_t nothing = 0;
  std::FILE* file =
      size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : fmemopen(&nothing, 1, "r");
  FUZZ_CHECK(file != nullptr);
  if (size == 0) {
    std::fgetc(file);  // now at the end: an empty file
  }
  const PngReadResult read =
      ReadPngStream(file, "input", {width, height, static_cast<int>(kSideMax)});
  std::fclose(file);
  FUZZ_CHECK(read.surface.has_value() == read.error.empty());
  if (read.surface) {
    FUZZ_CHECK(read.surface->Width() == width && read.surface->Height() == height);
  } else {
    FUZZ_CHECK(read.error.starts_with("cannot "));
    FUZZ_CHECK(read.error.find('\n') == std::string::npos);
  }
  return 0;
}
