#include "replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "unique_fd.h"

namespace {

namespace fs = std::filesystem;

// Scratch names beside a target that one process tries before it gives up.
constexpr int kScratchAttempts = 1000;
constexpr std::string_view kScratchTag = ".vintrella-";

std::string SystemError(int error = errno) {
  return std::strerror(error);
}

// Holds back the signals that stop a program while a named file of ours exists that the stop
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

// A scratch file that has a name, removed again unless it was put in place.
class NamedScratch {
 public:
  NamedScratch() = default;
  ~NamedScratch() {
    if (!path_.empty()) {
      ::unlink(path_.c_str());
    }
  }
  NamedScratch(const NamedScratch&) = delete;
  NamedScratch& operator=(const NamedScratch&) = delete;

  void Name(fs::path path) { path_ = std::move(path); }
  const fs::path& Path() const { return path_; }
  void Placed() { path_.clear(); }

 private:
  fs::path path_;
};

// The whole file write-locked for as long as the descriptor is open, so that another run can tell
// a live scratch file from a dead run's, also across machines on a shared file system.
void LockWhole(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // A file system without locks still gets its file; the dead run's pid then decides alone.
  [[maybe_unused]] const int locked = ::fcntl(fd, F_OFD_SETLK, &lock);
}

// The pid in a scratch name of target's, or none when the name is not one.
std::optional<long> ScratchPid(std::string_view name, std::string_view target) {
  if (!name.starts_with('.') || name.substr(1, target.size()) != target) {
    return std::nullopt;
  }
  name.remove_prefix(1 + target.size());
  if (!name.starts_with(kScratchTag)) {
    return std::nullopt;
  }
  name.remove_prefix(kScratchTag.size());
  const std::size_t dash = name.find('-');
  const auto allDigits = [](std::string_view digits) {
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string_view::npos || !allDigits(name.substr(0, dash)) ||
      !allDigits(name.substr(dash + 1))) {
    return std::nullopt;
  }
  long pid = 0;
  const auto [end, fault] = std::from_chars(name.data(), name.data() + dash, pid);
  if (fault != std::errc() || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

// Whether the scratch file at path is a dead run's: ours, no process of that pid, and no lock on
// it.
bool IsLeftover(const fs::path& path, long pid) {
  if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
    return false;
  }
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status = {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid()) {
    return false;
  }
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd.Get(), F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK;
}

// Removes what a run that was killed outright left beside target: its named scratch files.
void RemoveLeftovers(const fs::path& folder, const fs::path& target) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return;
  }
  const std::string name = target.filename().string();
  while (const dirent* entry = ::readdir(listing)) {
    if (const auto pid = ScratchPid(entry->d_name, name)) {
      const fs::path path = folder / entry->d_name;
      if (IsLeftover(path, *pid)) {
        ::unlink(path.c_str());
      }
    }
  }
  ::closedir(listing);
}

// A file for the new bytes in the folder, so that rename can put it in place: one without a name
// where the file system has them, which nothing can leave behind; else a named one in *named.
UniqueFd OpenScratch(const fs::path& folder, const fs::path& target, NamedScratch* named) {
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    return UniqueFd(unnamed);
  }
  for (int attempt = 0; attempt < kScratchAttempts; ++attempt) {
    const fs::path name = ScratchName(target, ::getpid(), attempt);
    const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      named->Name(name);
      return UniqueFd(fd);
    }
    if (errno != EEXIST) {
      return UniqueFd();
    }
  }
  errno = EEXIST;
  return UniqueFd();
}

// Gives an unnamed file a scratch name beside the target, which rename then moves over it.
bool NameScratch(int fd, const fs::path& target, NamedScratch* named) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kScratchAttempts; ++attempt) {
    const fs::path name = ScratchName(target, ::getpid(), attempt);
    // Through /proc as anyone may; without /proc, as the privileged may.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      named->Name(name);
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

// The mode a new file gets: what the user's umask leaves of rw for all.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The folder's entries on the disk, so that a crash after the rename keeps the new file. A file
// system that cannot flush a folder (EINVAL) flushes it with the file.
std::optional<std::string> FlushFolder(const fs::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) {
    return SystemError();
  }
  if (::fsync(fd.Get()) != 0 && errno != EINVAL) {
    return SystemError();
  }
  return std::nullopt;
}

}  // namespace

bool FileSink::Write(const void* data, std::size_t size) {
  if (!error_.empty()) {
    return false;
  }
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t wrote = ::write(fd_, bytes, size);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      error_ = wrote < 0 ? SystemError() : "nothing written";
      return false;
    }
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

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
  *why = SystemError(ELOOP);
  return std::nullopt;
}

fs::path ScratchName(const fs::path& target, long pid, int attempt) {
  std::string name = ".";
  name += target.filename().string();
  name += kScratchTag;
  name += std::to_string(pid);
  name += '-';
  name += std::to_string(attempt);
  return target.has_parent_path() ? target.parent_path() / name : fs::path(name);
}

std::optional<std::string> ReplaceFile(const fs::path& path, const FileContent& content) {
  std::string why;
  const std::optional<fs::path> target = FollowLinks(path, &why);
  if (!target) {
    return why;
  }
  struct stat old = {};
  const bool replacing = ::lstat(target->c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) {
    return SystemError();
  }
  if (replacing && !S_ISREG(old.st_mode)) {
    return S_ISDIR(old.st_mode) ? "is a folder" : "not a regular file";
  }
  // Renaming over a file needs only the folder's permission; a file the user may not write keeps
  // its protection all the same.
  if (replacing && ::access(target->c_str(), W_OK) != 0) {
    return SystemError();
  }
  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
  RemoveLeftovers(folder, *target);

  // Held from before a named file can exist until it is gone or in place (declared first, so
  // released last); an unnamed one needs nothing held until it is named.
  std::optional<StopSignalsHeld> held;
  held.emplace();
  NamedScratch named;
  UniqueFd fd = OpenScratch(folder, *target, &named);
  if (fd.Get() < 0) {
    return SystemError();
  }
  if (named.Path().empty()) {
    held.reset();
  }
  LockWhole(fd.Get());
  FileSink sink(fd.Get());
  if (const auto failed = content(sink)) {
    return failed;
  }
  // Giving a file away is for the privileged; anyone else's new file is theirs, as after any save.
  // The owner first, since a change of owner clears the set-id bits that the mode then restores.
  if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    [[maybe_unused]] const int given = ::fchown(fd.Get(), old.st_uid, old.st_gid);
  }
  if (::fchmod(fd.Get(), replacing ? old.st_mode & 07777 : NewFileMode()) != 0 ||
      ::fsync(fd.Get()) != 0) {
    return SystemError();
  }
  if (named.Path().empty()) {
    held.emplace();
    if (!NameScratch(fd.Get(), *target, &named)) {
      return SystemError();
    }
  }
  if (!fd.Close() || ::rename(named.Path().c_str(), target->c_str()) != 0) {
    return SystemError();
  }
  named.Placed();
  return FlushFolder(folder);
}
