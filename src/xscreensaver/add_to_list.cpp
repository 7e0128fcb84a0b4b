/*
 * Puts the program's entry into the user's settings file without ever leaving a half-written one.
 * AddToList finds the real file behind the name, reads it with the system defaults, lets
 * AddToProgramList work out the new text, and writes that to a temporary file which is then
 * renamed over the old one. Failures before the rename leave the old file as it was, and
 * TemporaryFile's destructor removes the leftover.
 */
#include "add_to_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "program_list.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vintrella: %s\n", message.c_str());
  return 1;
}

std::string Reason(const std::string& path) {
  // Reads errno, so it has to be called before anything else that could change it.
  return path + ": " + std::strerror(errno);
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file sets the fail bit on text, not on file, so it gives an empty string rather than
  // none.
  text << file.rdbuf();
  if (file.bad()) {
    return std::nullopt;
  }
  return std::move(text).str();
}

// Owns a descriptor, with a negative number for none. Close gives up the number before closing it,
// so the destructor cannot close it again when it may already belong to another file.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int Get() const { return fd_; }
  // Closes now, for the error a close can report.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// A temporary file of ours, removed unless it was put in place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern)
      : path_(std::move(pattern)), fd_(::mkstemp(path_.data())) {
    if (fd_.Get() < 0) {
      path_.clear();
    }
  }
  ~TemporaryFile() {
    if (!path_.empty()) {
      ::unlink(path_.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Made() const { return !path_.empty(); }
  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }
  bool Close() { return fd_.Close(); }
  void Kept() { path_.clear(); }

 private:
  // Declared before fd_, because mkstemp writes the chosen name into path_ while fd_ is being
  // initialised. Empty means there is nothing to remove.
  std::string path_;
  UniqueFd fd_;
};

// A write may take only part of the text: if 4 of 10 bytes go out, the next round offers the other
// 6. An interrupted call is repeated, and a result of 0 counts as failure so that the loop cannot
// spin forever.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// "/home/a/file" gives "/home/a", "/file" gives "/" and "file" gives ".".
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int AddToList(const std::string& home, const char* systemDefaultsPath) {
  if (home.empty()) {
    return Fail("cannot add to the list: HOME is not set");
  }
  const std::string named = home + "/.xscreensaver";
  std::string path = named;
  struct stat info {};
  bool exists = true;
  // lstat sees a link itself rather than its target. Only ENOENT here means that the file is still
  // to be made; a link to a missing file fails in realpath below.
  if (::lstat(named.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      return Fail(Reason(named));
    }
    exists = false;
  } else if (S_ISLNK(info.st_mode)) {
    // The link stays; the file it names gets the new text.
    char target[PATH_MAX];
    if (::realpath(named.c_str(), target) == nullptr) {
      return Fail(Reason(named));
    }
    path = target;
    if (::stat(path.c_str(), &info) != 0) {
      return Fail(Reason(path));
    }
  }
  std::optional<std::string> current;
  mode_t mode = 0666;
  if (exists) {
    if (!S_ISREG(info.st_mode)) {
      return Fail(path + " is not a regular file; not changed");
    }
    // A rename needs write permission on the folder, not on the file, so without this check a
    // read-only file would be replaced all the same.
    if ((info.st_mode & S_IWUSR) == 0) {
      return Fail(path + " is read-only; not changed");
    }
    current = ReadAll(path);
    if (!current) {
      return Fail("cannot read " + Reason(path));
    }
    mode = info.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. fchmod does not apply
    // it, hence the step by hand: a mask of 022 turns 0666 into 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  const std::string defaults = ReadAll(systemDefaultsPath).value_or("");

  const ProgramListEdit edit = AddToProgramList(current, defaults);
  if (!edit.changed) {
    std::printf("vintrella: already in the programs list of %s\n", path.c_str());
    return 0;
  }
  // In the same folder, and so on the same file system, as rename requires.
  TemporaryFile temporary(path + ".XXXXXX");
  if (!temporary.Made()) {
    return Fail("cannot write beside " + Reason(path));
  }
  // mkstemp makes the file private to its owner, so the mode is set here. The data must be on disk
  // before the rename, or a crash could leave the new name on an incomplete file.
  if (!WriteAll(temporary.Fd(), edit.text) || ::fchmod(temporary.Fd(), mode) != 0 ||
      ::fsync(temporary.Fd()) != 0 || !temporary.Close()) {
    return Fail("cannot write " + Reason(temporary.Path()));
  }
  if (::rename(temporary.Path().c_str(), path.c_str()) != 0) {
    return Fail("cannot replace " + Reason(path));
  }
  temporary.Kept();
  // The rename itself on disk, so that a crash now leaves the new file rather than none.
  const UniqueFd folder(::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY));
  // The list is already in place, so a folder that cannot be opened does not turn the result into
  // a failure.
  if (folder.Get() >= 0) {
    ::fsync(folder.Get());
  }
  std::printf("vintrella: added \"%s\" to the programs list of %s\n",
              std::string(kListedCommand).c_str(), path.c_str());
  return 0;
}
