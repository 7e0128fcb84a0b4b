#include "png_codec.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "unique_fd.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMessageSize = 200;
// The largest chunk libpng may hold in memory; the chunks read here are far smaller.
constexpr png_alloc_size_t kChunkMemoryMax = 8 << 20;

// What libpng last said: its error, and its first warning, which for a bad header says why.
struct PngMessages {
  char error[kMessageSize] = "out of memory";
  char warning[kMessageSize] = "";
};

// libpng reports an error here and leaves through longjmp to the setjmp of the step at work.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<PngMessages*>(png_get_error_ptr(png))->error, kMessageSize, "%s",
                message);
  png_longjmp(png, 1);
}

// Warnings (an odd colour profile, say) change no pixel we read or write.
void OnPngWarning(png_structp png, png_const_charp message) {
  char* warning = static_cast<PngMessages*>(png_get_error_ptr(png))->warning;
  if (warning[0] == '\0') {
    std::snprintf(warning, kMessageSize, "%s", message);
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// libpng's state for reading or writing one file, with its info; released together.
template <bool kWrite>
class PngState {
 public:
  PngState()
      : png_(kWrite ? png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages_, OnPngError,
                                              OnPngWarning)
                    : png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages_, OnPngError,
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
  const PngMessages& Messages() const { return messages_; }

 private:
  PngMessages messages_;  // before png_, which is made pointing at it
  png_structp png_;
  png_infop info_;
};

// The steps that libpng may leave by longjmp hold only trivial locals, so that no destructor is
// skipped.

// zlib's level for writing (see WriteRows).
constexpr int kCompressionLevel = 4;

// The largest chunk length a PNG may state.
constexpr std::uint32_t kChunkLengthMax = 0x7FFFFFFF;

// The file's chunks followed as their bytes go by, so that once the rows are in, the rest of the
// file can be checked chunk by chunk without libpng, which would decompress whatever data follows.
class ChunkTrail {
 public:
  explicit ChunkTrail(std::FILE* file) : file_(file) {}

  std::FILE* File() const { return file_; }

  // From here on, libpng reads rows; the number of them is the picture's.
  void ExpectRows(png_uint_32 rows, bool interlaced) {
    rows_ = rows;
    interlaced_ = interlaced;
  }
  // Whether libpng, asking for more, has every row already: it then wants only to decompress
  // whatever follows them, which the trail checks instead.
  bool RowsAreIn(png_const_structrp png) {
    rowsIn_ = rowsIn_ || (rows_ > 0 && (interlaced_ ? png_get_current_pass_number(png) >= 7
                                                    : png_get_current_row_number(png) >= rows_));
    return rowsIn_;
  }
  bool RowsIn() const { return rowsIn_; }

  // The bytes just read from the file, in order.
  void Saw(const png_byte* data, std::size_t size) {
    while (size > 0) {
      std::size_t used = 0;
      if (part_ == Part::kHeader) {
        used = std::min(size, sizeof header_ - have_);
        std::memcpy(header_ + have_, data, used);
        have_ += used;
        if (have_ == sizeof header_) {
          left_ = png_get_uint_32(header_);
          crc_ = crc32(crc32(0, nullptr, 0), header_ + 4, 4);
          part_ = left_ > 0 ? Part::kData : Part::kCrc;
          have_ = 0;
        }
      } else if (part_ == Part::kData) {
        used = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
        crc_ = crc32(crc_, data, static_cast<uInt>(used));
        left_ -= static_cast<std::uint32_t>(used);
        if (left_ == 0) {
          part_ = Part::kCrc;
        }
      } else {
        used = std::min(size, sizeof stored_ - have_);
        std::memcpy(stored_ + have_, data, used);
        have_ += used;
        if (have_ == sizeof stored_) {
          part_ = Part::kHeader;
          have_ = 0;
          ++chunksEnded_;
        }
      }
      data += used;
      size -= used;
    }
  }

  // Reads the chunks after the rows up to the end chunk, checking their lengths and the critical
  // ones' CRCs; returns the reason when the file is not whole.
  std::optional<std::string> SkipToEnd() {
    std::vector<png_byte> buffer(64 << 10);
    for (;;) {
      if (part_ == Part::kHeader && have_ == 0 && chunksEnded_ > 0) {
        // A chunk just ended: it is judged before the next one is read.
        const bool critical = (header_[4] & 0x20) == 0;
        if (critical && png_get_uint_32(stored_) != crc_) {
          return "bad CRC in " + std::string(reinterpret_cast<const char*>(header_ + 4), 4);
        }
        if (std::memcmp(header_ + 4, "IEND", 4) == 0) {
          return std::nullopt;
        }
        chunksEnded_ = 0;
      }
      const std::size_t wanted =
          part_ == Part::kHeader ? sizeof header_ - have_
          : part_ == Part::kData
              ? static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_))
              : sizeof stored_ - have_;
      const std::size_t got = std::fread(buffer.data(), 1, wanted, file_);
      if (got != wanted) {
        return std::ferror(file_) ? std::strerror(errno) : "truncated";
      }
      const bool headerDone = part_ == Part::kHeader;
      Saw(buffer.data(), got);
      if (headerDone && left_ > kChunkLengthMax) {
        return "a chunk's length is out of range";
      }
      if (headerDone && !std::all_of(header_ + 4, header_ + 8, [](png_byte c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
          })) {
        return "invalid chunk type";
      }
    }
  }

 private:
  enum class Part { kHeader, kData, kCrc };

  std::FILE* file_;
  Part part_ = Part::kHeader;
  png_byte header_[8] = {};  // the chunk's length and type
  png_byte stored_[4] = {};  // its CRC as stored
  std::size_t have_ = 0;     // bytes of the header or the CRC so far
  std::uint32_t left_ = 0;   // bytes of the chunk's data still to come
  uLong crc_ = 0;            // the CRC of its type and data so far
  int chunksEnded_ = 0;
  png_uint_32 rows_ = 0;  // 0 until the rows are read
  bool interlaced_ = false;
  bool rowsIn_ = false;
};

// A short read is a file cut short, unless the system says otherwise.
void ReadFromFile(png_structp png, png_bytep data, std::size_t length) {
  auto* trail = static_cast<ChunkTrail*>(png_get_io_ptr(png));
  if (trail->RowsAreIn(png)) {
    png_error(png, "the rows are in");
  }
  if (std::fread(data, 1, length, trail->File()) != length) {
    png_error(png, std::ferror(trail->File()) ? std::strerror(errno) : "truncated");
  }
  trail->Saw(data, length);
}

// Reads the header after the signature and asks for 8-bit RGBA rows whatever the file holds.
bool ReadHeader(png_structp png, png_infop info, ChunkTrail* trail, int sideMax, png_uint_32* width,
                png_uint_32* height, std::size_t* rowBytes) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_read_fn(png, trail, ReadFromFile);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, static_cast<png_uint_32>(sideMax), static_cast<png_uint_32>(sideMax));
  png_set_chunk_malloc_max(png, kChunkMemoryMax);
  // Every ancillary chunk but the transparency is skipped without being held: no text, colour
  // profile or gamma changes a pixel here.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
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

// The rows, and no more: what follows them is the trail's to check.
bool ReadRows(png_structp png, png_infop info, ChunkTrail* trail, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return trail->RowsIn();
  }
  trail->ExpectRows(png_get_image_height(png, info),
                    png_get_interlace_type(png, info) != PNG_INTERLACE_NONE);
  png_read_image(png, rows);
  return true;
}

// libpng's words where they say too little, in the terms of the picture.
std::string Explain(const PngMessages& messages, int sideMax) {
  const std::string_view error = messages.error;
  const std::string_view warning = messages.warning;
  constexpr std::string_view kCrc = ": CRC error";
  if (error.size() == 4 + kCrc.size() && error.ends_with(kCrc)) {
    return "bad CRC in " + std::string(error.substr(0, 4));
  }
  if (error == "Invalid IHDR data") {
    if (warning.find("exceeds user limit") != std::string_view::npos) {
      const std::string side = std::to_string(sideMax);
      return "picture is larger than " + side + "×" + side;
    }
    // "Invalid bit depth in IHDR" says it best, as "invalid bit depth".
    constexpr std::string_view kWhere = " in IHDR";
    std::string why(warning.ends_with(kWhere) ? warning.substr(0, warning.size() - kWhere.size())
                                              : warning);
    if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') {
      why[0] = static_cast<char>(why[0] - 'A' + 'a');
    }
    return why.empty() ? "bad header" : "bad header: " + why;
  }
  if (error == "PNG unsigned integer out of range") {
    return "a chunk's length is out of range";
  }
  return std::string(error);
}

PngReadResult ReadFailure(std::string_view name, const std::string& why) {
  return {std::nullopt, "cannot read " + std::string(name) + ": " + why};
}

// Hands the encoded bytes on, or leaves through png_error when they are refused.
void WriteOut(png_structp png, png_bytep data, std::size_t length) {
  if (!(*static_cast<const PngBytesOut*>(png_get_io_ptr(png)))(data, length)) {
    png_error(png, "write failed");
  }
}

// The bytes go to the sink as they come; making them durable is the file's business.
void FlushNothing(png_structp) {}

// One row of the surface as 8-bit RGB.
void RgbRow(const Surface& surface, int y, png_byte* out) {
  const std::uint32_t* in = surface.Row(y);
  for (int x = 0; x < surface.Width(); ++x) {
    *out++ = static_cast<png_byte>(in[x] >> 16);
    *out++ = static_cast<png_byte>(in[x] >> 8);
    *out++ = static_cast<png_byte>(in[x]);
  }
}

bool WriteRows(png_structp png, png_infop info, const PngBytesOut* out, const Surface& surface,
               png_byte* row) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_write_fn(png, const_cast<PngBytesOut*>(out), WriteOut, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()),
               static_cast<png_uint_32>(surface.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Chosen by measurement over --every runs of the default screen: the crystals are lines on
  // black, whose long runs deflate matches best unfiltered, and level 4 is zlib's first with lazy
  // matching. Against libpng's defaults (level 6, every filter tried on each row) the files come
  // out about a fifth smaller and two and a half times as fast.
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < surface.Height(); ++y) {
    RgbRow(surface, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}
}  // namespace

PngReadResult ReadPng(const fs::path& path, const PngReadBounds& bounds) {
  const std::string name = path.string();
  // Looked at before it is opened: opening a FIFO or a device may wait or act.
  struct stat status = {};
  if (::stat(path.c_str(), &status) != 0) {
    return ReadFailure(name, std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    return ReadFailure(name, S_ISDIR(status.st_mode) ? "is a folder" : "not a regular file");
  }
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    return ReadFailure(name, std::strerror(errno));
  }
  // It may have been swapped for something else since.
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return ReadFailure(name, "not a regular file");
  }
  UniqueFile file(::fdopen(fd.Get(), "rb"));
  if (!file) {
    return ReadFailure(name, std::strerror(errno));
  }
  fd.Release();
  return ReadPngStream(file.get(), name, bounds);
}

PngReadResult ReadPngStream(std::FILE* file, std::string_view name, const PngReadBounds& bounds) {
  const int width = bounds.width;
  const int height = bounds.height;
  png_byte signature[8] = {};
  const std::size_t got = std::fread(signature, 1, sizeof signature, file);
  if (got != sizeof signature && std::ferror(file)) {
    return ReadFailure(name, std::strerror(errno));
  }
  if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return ReadFailure(name, "not a PNG file");
  }
  PngState<false> reader;
  if (!reader.Ready()) {
    return ReadFailure(name, reader.Messages().error);
  }
  png_uint_32 fileWidth = 0;
  png_uint_32 fileHeight = 0;
  std::size_t rowBytes = 0;
  ChunkTrail trail(file);
  if (!ReadHeader(reader.Png(), reader.Info(), &trail, bounds.sideMax, &fileWidth, &fileHeight,
                  &rowBytes)) {
    return ReadFailure(name, Explain(reader.Messages(), bounds.sideMax));
  }
  if (fileWidth != static_cast<png_uint_32>(width) ||
      fileHeight != static_cast<png_uint_32>(height)) {
    return {std::nullopt, "cannot use " + std::string(name) + ": picture is " +
                              std::to_string(fileWidth) + "×" + std::to_string(fileHeight) +
                              ", screen is " + std::to_string(width) + "×" +
                              std::to_string(height)};
  }
  if (rowBytes != static_cast<std::size_t>(width) * 4) {
    return ReadFailure(name, "unexpected row layout");
  }
  std::vector<png_byte> rgba(rowBytes * static_cast<std::size_t>(height));
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = rgba.data() + y * rowBytes;
  }
  if (!ReadRows(reader.Png(), reader.Info(), &trail, rows.data())) {
    return ReadFailure(name, Explain(reader.Messages(), bounds.sideMax));
  }
  if (const auto broken = trail.SkipToEnd()) {
    return ReadFailure(name, *broken);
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

std::optional<std::string> EncodePng(const Surface& surface, const PngBytesOut& out) {
  std::vector<png_byte> row(static_cast<std::size_t>(surface.Width()) * 3);
  PngState<true> writer;
  if (!writer.Ready() || !WriteRows(writer.Png(), writer.Info(), &out, surface, row.data())) {
    return std::string(writer.Messages().error);
  }
  return std::nullopt;
}
