// Preloaded under the replacement tests: the file system faults that this machine's own file
// systems never give, each asked for by an environment variable while a test wants it.
//   VINTRELLA_FAULT_NO_TMPFILE     open(O_TMPFILE) fails with EOPNOTSUPP, as on NFS and FUSE
//   VINTRELLA_FAULT_WRITE_MAX=N    a write to a file being made takes at most N bytes
//   VINTRELLA_FAULT_WRITE_FAIL=N   writes to files being made fail with ENOSPC after N bytes
//   VINTRELLA_FAULT_FSYNC          fsync of a file being made fails with EIO
//   VINTRELLA_FAULT_CLOSE          close of a file being made fails with ENOSPC (the last flush)
// "A file being made" is one opened for writing with O_CREAT or O_TMPFILE.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

extern "C" {
// Looked up by the tests, so that they fail when the shim is not there instead of passing.
long vintrella_fault_short_writes = 0;
}

namespace {

constexpr int kTrackedFds = 4096;
bool made[kTrackedFds];
long writtenToMade = 0;

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool Asked(const char* name) {
  return std::getenv(name) != nullptr;
}

long Number(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : -1;
}

bool NeedsMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool IsMade(int fd) {
  return fd >= 0 && fd < kTrackedFds && made[fd];
}

int Opened(int fd, int flags) {
  if (fd >= 0 && fd < kTrackedFds) {
    made[fd] = NeedsMode(flags) && (flags & O_ACCMODE) != O_RDONLY;
    writtenToMade = made[fd] ? 0 : writtenToMade;
  }
  return fd;
}

bool RefusedTmpfile(int flags) {
  if ((flags & O_TMPFILE) == O_TMPFILE && Asked("VINTRELLA_FAULT_NO_TMPFILE")) {
    errno = EOPNOTSUPP;
    return true;
  }
  return false;
}

}  // namespace

#define VINTRELLA_MODE_ARG(flags) \
  mode_t mode = 0;                \
  if (NeedsMode(flags)) {         \
    va_list args;                 \
    va_start(args, flags);        \
    mode = va_arg(args, mode_t);  \
    va_end(args);                 \
  }

extern "C" int open(const char* path, int flags, ...) {
  VINTRELLA_MODE_ARG(flags)
  if (RefusedTmpfile(flags)) {
    return -1;
  }
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  return Opened(real(path, flags, mode), flags);
}

extern "C" int open64(const char* path, int flags, ...) {
  VINTRELLA_MODE_ARG(flags)
  if (RefusedTmpfile(flags)) {
    return -1;
  }
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  return Opened(real(path, flags, mode), flags);
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
  VINTRELLA_MODE_ARG(flags)
  if (RefusedTmpfile(flags)) {
    return -1;
  }
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  return Opened(real(dir, path, flags, mode), flags);
}

extern "C" int openat64(int dir, const char* path, int flags, ...) {
  VINTRELLA_MODE_ARG(flags)
  if (RefusedTmpfile(flags)) {
    return -1;
  }
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
  return Opened(real(dir, path, flags, mode), flags);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!IsMade(fd)) {
    return real(fd, data, size);
  }
  const long failAfter = Number("VINTRELLA_FAULT_WRITE_FAIL");
  if (failAfter >= 0 && writtenToMade + static_cast<long>(size) > failAfter) {
    errno = ENOSPC;
    return -1;
  }
  const long most = Number("VINTRELLA_FAULT_WRITE_MAX");
  if (most > 0 && size > static_cast<size_t>(most)) {
    size = static_cast<size_t>(most);
    ++vintrella_fault_short_writes;
  }
  const ssize_t wrote = real(fd, data, size);
  writtenToMade += wrote > 0 ? wrote : 0;
  return wrote;
}

extern "C" int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  if (IsMade(fd) && Asked("VINTRELLA_FAULT_FSYNC")) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

extern "C" int close(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  const bool failing = IsMade(fd) && Asked("VINTRELLA_FAULT_CLOSE");
  if (fd >= 0 && fd < kTrackedFds) {
    made[fd] = false;
  }
  const int closed = real(fd);
  if (failing && closed == 0) {
    errno = ENOSPC;
    return -1;
  }
  return closed;
}
