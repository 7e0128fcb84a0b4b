#include "daemon_image.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "desktop_picture.h"
#include "x_capture.h"

namespace {

// The daemon puts its programs' folder on its hacks' PATH; the settings program and a hack run
// by hand may not, and Debian keeps the loader there.
constexpr const char* kLoaderName = "xscreensaver-getimage";
constexpr const char* kDebianPrograms = "/usr/libexec/xscreensaver";
constexpr const char* kDebianLoader = "/usr/libexec/xscreensaver/xscreensaver-getimage";
// Loading a large picture from a slow folder takes a second or two; beyond this the saver starts
// over black rather than keep the screen waiting.
constexpr std::chrono::seconds kLoaderLimit{10};

// The loader's property on the window: what it loaded ("desktop", or the file's path), absent
// after colour bars; and where in the pixmap it put a file's picture.
constexpr const char* kFileNameProperty = "_SCREENSAVER_IMAGE_FILENAME";
constexpr const char* kGeometryProperty = "_SCREENSAVER_IMAGE_GEOMETRY";

std::optional<std::string> StringProperty(Display* display, Window window, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(display, window, name, 0, 1024, False, XA_STRING, &type,
                                      &format, &items, &remaining, &data);
  std::optional<std::string> text;
  if (read == Success && type == XA_STRING && format == 8) {
    text.emplace(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return text;
}

// The child, running or not, that ends with this object: stopped and reaped on every path.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pidfd_ >= 0) {
      close(pidfd_);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the program with the default signal mask and dispositions, whatever ours hold back
  // for the stop signals, and stdout on stderr: what it says goes to the daemon's log.
  int Spawn(const char* program, std::vector<std::string> args) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);
    // The loader runs its helpers (the file chooser) by PATH: Debian's folder goes last, where
    // nobody put it first.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "PATH=", 5) != 0) {
        environment.emplace_back(*entry);
      }
    }
    const char* path = std::getenv("PATH");
    environment.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin") + ":" +
                          kDebianPrograms);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int failed =
        program[0] == '/'
            ? posix_spawn(&pid_, program, &files, &attributes, argv.data(), envp.data())
            : posix_spawnp(&pid_, program, &files, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
      pid_ = 0;
      return failed;
    }
    // By its number: not every C library's header declares the call for C++.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    return pidfd_ < 0 ? errno : 0;
  }

  // How a wait ended: the child's wait status, the time ran out, or a stop signal came.
  struct WaitEnd {
    std::optional<int> status;
    bool stopped = false;
  };

  WaitEnd Wait(int stopDescriptor, std::chrono::steady_clock::time_point until) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return {};
      }
      pollfd fds[2] = {{pidfd_, POLLIN, 0}, {stopDescriptor, POLLIN, 0}};
      if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        return {};
      }
      if ((fds[1].revents & POLLIN) != 0) {
        return {.status = std::nullopt, .stopped = true};
      }
      if ((fds[0].revents & POLLIN) != 0) {
        int status = 0;
        if (waitpid(std::exchange(pid_, 0), &status, 0) < 0) {
          return {};
        }
        return {.status = status, .stopped = false};
      }
    }
  }

 private:
  pid_t pid_ = 0;
  int pidfd_ = -1;
};

std::optional<int> ParseNumber(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool Skip(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) {
    return false;
  }
  text.remove_prefix(1);
  return true;
}

DaemonImage Failure(std::string detail) {
  return {.source = DaemonImageSource::Failed, .picture = Surface(0, 0), .detail = detail};
}

}  // namespace

std::optional<PixelRect> ParseImageGeometry(std::string_view text) {
  const auto width = ParseNumber(text);
  if (!width || !Skip(text, 'x')) {
    return std::nullopt;
  }
  const auto height = ParseNumber(text);
  if (!height || !Skip(text, '+')) {
    return std::nullopt;
  }
  const auto x = ParseNumber(text);
  if (!x || !Skip(text, '+')) {
    return std::nullopt;
  }
  const auto y = ParseNumber(text);
  if (!y || !text.empty() || *width <= 0 || *height <= 0 || *x < 0 || *y < 0) {
    return std::nullopt;
  }
  return PixelRect{*x, *y, *x + *width, *y + *height};
}

DaemonImage LoadDaemonImage(const TargetWindow& target, int stopDescriptor, XErrorTrap& trap) {
  Display* display = target.GetDisplay();
  const Window window = target.Id();
  const int width = target.Width();
  const int height = target.Height();
  const Atom fileName = XInternAtom(display, kFileNameProperty, False);
  const Atom geometry = XInternAtom(display, kGeometryProperty, False);
  // Black until the loader draws: whatever it fails to draw shows as the saver's black, never as
  // the pixmap's undefined contents. The last run's note on the window goes first.
  const PixmapHandle pixmap(
      display, XCreatePixmap(display, window, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), static_cast<unsigned>(target.Depth())));
  GcHandle gc(display, XCreateGC(display, pixmap.Get(), 0, nullptr));
  XSetForeground(display, gc.Get(), target.Colours().PixelOf(0));
  XFillRectangle(display, pixmap.Get(), gc.Get(), 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  XDeleteProperty(display, window, fileName);
  XSync(display, False);

  // Video grabs are left out: the saver shows a still picture, and a camera frame is neither the
  // desktop nor the user's images.
  std::vector<std::string> args = {kLoaderName,  "--display",   DisplayString(display),
                                   "--no-video", HexId(window), HexId(pixmap.Get())};
  Child::WaitEnd end;
  {
    Child child;
    int failed = child.Spawn(kLoaderName, args);
    if (failed == ENOENT) {
      failed = child.Spawn(kDebianLoader, args);
    }
    if (failed != 0) {
      return Failure(std::string("cannot run ") + kLoaderName + ": " + std::strerror(failed));
    }
    end = child.Wait(stopDescriptor, std::chrono::steady_clock::now() + kLoaderLimit);
  }
  if (end.stopped) {
    return {.source = DaemonImageSource::Stopped, .picture = Surface(0, 0), .detail = {}};
  }
  const std::optional<int> status = end.status;
  if (!status) {
    return Failure(std::string(kLoaderName) + " gave no picture in time");
  }
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return Failure(
        std::string(kLoaderName) + " failed (status " +
        std::to_string(WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status)) + ")");
  }
  const auto loaded = StringProperty(display, window, fileName);
  if (!loaded) {
    return {.source = DaemonImageSource::NoSource, .picture = Surface(0, 0), .detail = {}};
  }
  auto picture = CaptureDrawable(display, pixmap.Get(), width, height, target.Colours(), trap);
  if (!picture) {
    return Failure(std::string("cannot read the picture of ") + kLoaderName);
  }
  // The window's part of the daemon's screenshot fills the window; a file's picture sits in the
  // part the loader names, and is scaled to cover the window as the page covers its screen.
  const DaemonImageSource source =
      *loaded == "desktop" ? DaemonImageSource::Desktop : DaemonImageSource::File;
  const PixelRect whole = picture->Bounds();
  PixelRect part = whole;
  if (const auto text = StringProperty(display, window, geometry)) {
    if (const auto placed = ParseImageGeometry(*text)) {
      part = {placed->left, placed->top, std::min(placed->right, whole.right),
              std::min(placed->bottom, whole.bottom)};
    }
  }
  return {.source = source,
          .picture = CoveringPicture(*picture, part.Empty() ? whole : part, width, height),
          .detail = {}};
}
