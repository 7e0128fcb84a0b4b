#include "png_file.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "render_options.h"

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

// A file descriptor, closed when it goes out of scope unless Close() was asked first.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes now and says whether the system took every byte.
  bool Close() { return ::close(Release()) == 0; }

 private:
  int fd_;
};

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

// A short read is a file cut short, unless the system says otherwise.
void ReadFromFile(png_structp png, png_bytep data, std::size_t length) {
  std::FILE* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, file) != length) {
    png_error(png, std::ferror(file) ? std::strerror(errno) : "truncated");
  }
}

// Reads the header after the signature and asks for 8-bit RGBA rows whatever the file holds.
bool ReadHeader(png_structp png, png_infop info, std::FILE* file, png_uint_32* width,
                png_uint_32* height, std::size_t* rowBytes) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_read_fn(png, file, ReadFromFile);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kRenderSideMax, kRenderSideMax);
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

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// libpng's words where they say too little, in the terms of the picture.
std::string Explain(const PngMessages& messages) {
  const std::string_view error = messages.error;
  const std::string_view warning = messages.warning;
  constexpr std::string_view kCrc = ": CRC error";
  if (error.size() == 4 + kCrc.size() && error.ends_with(kCrc)) {
    return "bad CRC in " + std::string(error.substr(0, 4));
  }
  if (error == "Invalid IHDR data") {
    if (warning.find("exceeds user limit") != std::string_view::npos) {
      const std::string side = std::to_string(kRenderSideMax);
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

// Writes every byte or says why not.
void WriteToFd(png_structp png, png_bytep data, std::size_t length) {
  const int fd = *static_cast<int*>(png_get_io_ptr(png));
  while (length > 0) {
    const ssize_t wrote = ::write(fd, data, length);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      png_error(png, wrote < 0 ? std::strerror(errno) : "nothing written");
    }
    data += wrote;
    length -= static_cast<std::size_t>(wrote);
  }
}

// The bytes go straight to the descriptor, and fsync makes them durable at the end.
void FlushNothing(png_structp) {}

bool WriteRows(png_structp png, png_infop info, int* fd, png_uint_32 width, png_uint_32 height,
               png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_write_fn(png, fd, WriteToFd, FlushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Holds back the signals that end the program while a named file of ours exists that the end
// would leave behind; on release, one that came meanwhile acts, with the target whole.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
      sigaddset(&stops, signal);
    }
    sigprocmask(SIG_BLOCK, &stops, &before_);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Where the bytes of path live: its symbolic links followed, as writing through them would.
std::optional<fs::path> FollowLinks(fs::path path, std::string* why) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code fault;
    const fs::file_status status = fs::symlink_status(path, fault);
    if (fault && status.type() != fs::file_type::not_found) {
      *why = fault.message();
      return std::nullopt;
    }
    if (status.type() != fs::file_type::symlink) {
      return path;
    }
    const fs::path target = fs::read_symlink(path, fault);
    if (fault) {
      *why = fault.message();
      return std::nullopt;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  *why = std::strerror(ELOOP);
  return std::nullopt;
}

// The hidden name beside the target for a scratch file: .good.png.PID-N.
fs::path ScratchName(const fs::path& folder, const fs::path& target, int attempt) {
  std::string name = ".";
  name += target.filename().string();
  name += '.';
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(attempt);
  return folder / name;
}

// A file for the new bytes in the same folder as target, so that rename can put it in place.
// Preferably one without a name, which nothing can leave behind; else a hidden name beside the
// target, in *named, removed again by the caller on failure.
UniqueFd OpenScratch(const fs::path& folder, const fs::path& target, fs::path* named) {
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    return UniqueFd(unnamed);
  }
  for (int attempt = 0;; ++attempt) {
    const fs::path name = ScratchName(folder, target, attempt);
    const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) {
      *named = fd >= 0 ? name : fs::path();
      return UniqueFd(fd);
    }
  }
}

// Gives an unnamed file the hidden name beside the target that rename then moves over it.
bool NameScratch(int fd, const fs::path& folder, const fs::path& target, fs::path* named) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0;; ++attempt) {
    const fs::path name = ScratchName(folder, target, attempt);
    // Through /proc as anyone may; without /proc, as the privileged may.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      *named = name;
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
}

// The mode a new file gets here: what the user's umask leaves of rw for all.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

PngReadResult ReadPng(const fs::path& path, int width, int height) {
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
  return ReadPngStream(file.get(), name, width, height);
}

PngReadResult ReadPngStream(std::FILE* file, std::string_view name, int width, int height) {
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
  if (!ReadHeader(reader.Png(), reader.Info(), file, &fileWidth, &fileHeight, &rowBytes)) {
    return ReadFailure(name, Explain(reader.Messages()));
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
  if (!ReadRows(reader.Png(), reader.Info(), rows.data())) {
    return ReadFailure(name, Explain(reader.Messages()));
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

// A hard link is replaced like any file: this name gets the new picture and the file's other
// names keep the old one, since writing through in place would leave them half-written when the
// write fails.
std::optional<std::string> WritePng(const fs::path& path, const Surface& surface) {
  const auto failure = [&path](const std::string& why) {
    return "cannot write " + path.string() + ": " + why;
  };
  std::string why;
  const std::optional<fs::path> target = FollowLinks(path, &why);
  if (!target) {
    return failure(why);
  }
  struct stat old = {};
  const bool replacing = ::lstat(target->c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) {
    return failure(std::strerror(errno));
  }
  if (replacing && !S_ISREG(old.st_mode)) {
    return failure(S_ISDIR(old.st_mode) ? "is a folder" : "not a regular file");
  }
  // Renaming over a file needs only the folder's permission; a file the user may not write keeps
  // its protection all the same.
  if (replacing && ::access(target->c_str(), W_OK) != 0) {
    return failure(std::strerror(errno));
  }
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

  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
  fs::path named;  // the scratch file's name while it has one
  const auto scratchFailure = [&](const std::string& reason) {
    if (!named.empty()) {
      ::unlink(named.c_str());
    }
    return failure(reason);
  };
  // An unnamed scratch file needs nothing held back until it gets a name.
  std::optional<StopSignalsHeld> held;
  held.emplace();
  UniqueFd fd = OpenScratch(folder, *target, &named);
  if (fd.Get() < 0) {
    return failure(std::strerror(errno));
  }
  if (named.empty()) {
    held.reset();
  }
  PngState<true> writer;
  if (!writer.Ready()) {
    return scratchFailure(writer.Messages().error);
  }
  int rawFd = fd.Get();
  if (!WriteRows(writer.Png(), writer.Info(), &rawFd, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(surface.Height()), rows.data())) {
    return scratchFailure(writer.Messages().error);
  }
  // The new file gets the old one's permissions and, where the system lets us, its owner.
  if (::fchmod(fd.Get(), replacing ? old.st_mode & 07777 : NewFileMode()) != 0) {
    return scratchFailure(std::strerror(errno));
  }
  // Giving a file away is for the privileged; anyone else's new file is theirs, as after any save.
  if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    [[maybe_unused]] const int given = ::fchown(fd.Get(), old.st_uid, old.st_gid);
  }
  if (::fsync(fd.Get()) != 0) {
    return scratchFailure(std::strerror(errno));
  }
  if (named.empty()) {
    held.emplace();
    if (!NameScratch(fd.Get(), folder, *target, &named)) {
      return failure(std::strerror(errno));
    }
  }
  if (!fd.Close()) {
    return scratchFailure(std::strerror(errno));
  }
  if (::rename(named.c_str(), target->c_str()) != 0) {
    return scratchFailure(std::strerror(errno));
  }
  return std::nullopt;
}
