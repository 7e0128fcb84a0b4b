#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t kMessageSize = 200;

// libpng reports an error here and leaves through longjmp to the setjmp of the step at work.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kMessageSize, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (an odd colour profile, say) change no pixel we read or write.
void OnPngWarning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// libpng's state for reading or writing one file, with its info; released together.
template <bool kWrite>
class PngState {
 public:
  PngState()
      : png_(kWrite ? png_create_write_struct(PNG_LIBPNG_VER_STRING, message_, OnPngError,
                                              OnPngWarning)
                    : png_create_read_struct(PNG_LIBPNG_VER_STRING, message_, OnPngError,
                                             OnPngWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  ~PngState() {
    if constexpr (kWrite) {
      png_destroy_write_struct(&png_, &info_);
    } else {
      png_destroy_read_struct(&png_, &info_, nullptr);
    }
  }
  PngState(const PngState&) = delete;
  PngState& operator=(const PngState&) = delete;

  bool Ready() const { return info_ != nullptr; }
  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }
  const char* Message() const { return message_; }

 private:
  char message_[kMessageSize] = "out of memory";  // before png_, which is made pointing at it
  png_structp png_;
  png_infop info_;
};

// The steps that libpng may leave by longjmp hold only trivial locals, so that no destructor is
// skipped.

// Reads the header and asks for 8-bit RGBA rows whatever the file holds.
bool ReadHeader(png_structp png, png_infop info, std::FILE* file, png_uint_32* width,
                png_uint_32* height, std::size_t* rowBytes) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB, grey of 1, 2 or 4 bits to 8, transparency to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  *rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

bool WriteRows(png_structp png, png_infop info, std::FILE* file, png_uint_32 width,
               png_uint_32 height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

PngReadResult ReadFailure(const std::filesystem::path& path, const std::string& why) {
  return {std::nullopt, "cannot read " + path.string() + ": " + why};
}

}  // namespace

PngReadResult ReadPng(const std::filesystem::path& path, int width, int height) {
  UniqueFile file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    return ReadFailure(path, std::strerror(errno));
  }
  png_byte signature[8] = {};
  const std::size_t got = std::fread(signature, 1, sizeof signature, file.get());
  if (got != sizeof signature && std::ferror(file.get())) {
    return ReadFailure(path, std::strerror(errno));
  }
  if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return ReadFailure(path, "not a PNG file");
  }
  std::rewind(file.get());
  PngState<false> reader;
  if (!reader.Ready()) {
    return ReadFailure(path, reader.Message());
  }
  png_uint_32 fileWidth = 0;
  png_uint_32 fileHeight = 0;
  std::size_t rowBytes = 0;
  if (!ReadHeader(reader.Png(), reader.Info(), file.get(), &fileWidth, &fileHeight, &rowBytes)) {
    return ReadFailure(path, reader.Message());
  }
  if (fileWidth != static_cast<png_uint_32>(width) ||
      fileHeight != static_cast<png_uint_32>(height)) {
    return {std::nullopt, "the picture " + path.string() + " is " + std::to_string(fileWidth) +
                              " x " + std::to_string(fileHeight) + " pixels, not " +
                              std::to_string(width) + " x " + std::to_string(height)};
  }
  if (rowBytes != static_cast<std::size_t>(width) * 4) {
    return ReadFailure(path, "unexpected row layout");
  }
  std::vector<png_byte> rgba(rowBytes * static_cast<std::size_t>(height));
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = rgba.data() + y * rowBytes;
  }
  if (!ReadRows(reader.Png(), reader.Info(), rows.data())) {
    return ReadFailure(path, reader.Message());
  }
  Surface surface(width, height);
  for (int y = 0; y < height; ++y) {
    const png_byte* in = rows[static_cast<std::size_t>(y)];
    std::uint32_t* out = surface.Row(y);
    for (int x = 0; x < width; ++x, in += 4) {
      // Over black: each channel times the alpha, rounded.
      const auto over = [alpha = in[3]](png_byte c) -> std::uint32_t {
        return (static_cast<std::uint32_t>(c) * alpha + 127) / 255;
      };
      out[x] = (over(in[0]) << 16) | (over(in[1]) << 8) | over(in[2]);
    }
  }
  return {std::move(surface), {}};
}

std::optional<std::string> WritePng(const std::filesystem::path& path, const Surface& surface) {
  const auto failure = [&path](const std::string& why) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return "cannot write " + path.string() + ": " + why;
  };
  const std::size_t width = static_cast<std::size_t>(surface.Width());
  std::vector<png_byte> rgb(width * 3 * static_cast<std::size_t>(surface.Height()));
  std::vector<png_bytep> rows(static_cast<std::size_t>(surface.Height()));
  for (int y = 0; y < surface.Height(); ++y) {
    png_byte* out = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    rows[static_cast<std::size_t>(y)] = out;
    const std::uint32_t* in = surface.Row(y);
    for (std::size_t x = 0; x < width; ++x) {
      *out++ = static_cast<png_byte>(in[x] >> 16);
      *out++ = static_cast<png_byte>(in[x] >> 8);
      *out++ = static_cast<png_byte>(in[x]);
    }
  }
  UniqueFile file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    return "cannot write " + path.string() + ": " + std::strerror(errno);
  }
  PngState<true> writer;
  if (!writer.Ready()) {
    return failure(writer.Message());
  }
  if (!WriteRows(writer.Png(), writer.Info(), file.get(), static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(surface.Height()), rows.data())) {
    file.reset();
    return failure(writer.Message());
  }
  if (std::fclose(file.release()) != 0) {
    return failure(std::strerror(errno));
  }
  return std::nullopt;
}
