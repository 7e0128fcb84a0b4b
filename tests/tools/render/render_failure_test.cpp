// vintrella-render where things go wrong: hostile pictures, failing writes, a stop signal in the
// middle of a write, memory running out. Each run is a child process of its own, so that a limit
// set for it, a hang or a crash stays there and is reported as what it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "png_file.h"
#include "render_command.h"
#include "render_options.h"
#include "render_test_folder.h"
#include "surface.h"

// Whether an address-space limit can bound a child here: the sanitizer's shadow memory defeats
// one, and under a user-mode emulator it bounds the emulator's own reservations instead.
#if defined(__SANITIZE_ADDRESS__) || defined(VINTRELLA_EMULATED)
constexpr bool kMemoryBoundable = false;
#else
constexpr bool kMemoryBoundable = true;
#endif

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr auto kChildTimeLimit = 30s;

void Report(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// What a child's run of the command gave.
struct ChildOutcome {
  bool hung = false;
  int signal = 0;  // the signal that ended it, or 0
  int status = -1;
  std::string report;  // what the child wrote back: here the error output and its own checks
};

// Runs body in a child process; its return value is the exit status and what it writes to the
// descriptor it is given comes back as the report. A child that is still running after the time
// limit is killed and counted as hung.
ChildOutcome InChild(const std::function<int(int reportFd)>& body,
                     const std::function<void(pid_t)>& whileRunning = {}) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    // The child never returns into the test program, whatever the body throws.
    close(pipeFds[0]);
    int status = 70;
    try {
      status = body(pipeFds[1]);
    } catch (const std::exception& e) {
      Report(pipeFds[1], std::string("exception: ") + e.what() + "\n");
    } catch (...) {
      Report(pipeFds[1], "exception\n");
    }
    _exit(status);
  }
  close(pipeFds[1]);
  if (whileRunning) {
    whileRunning(child);
  }
  ChildOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + kChildTimeLimit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable = {pipeFds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
      outcome.hung = true;
      kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    outcome.report.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  int wait = 0;
  waitpid(child, &wait, 0);
  outcome.signal = WIFSIGNALED(wait) ? WTERMSIG(wait) : 0;
  outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return outcome;
}

// The command in this process, its error output reported.
int RunCommand(const Args& args, int reportFd) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunRender(views, out, err);
  Report(reportFd, err.str());
  return status;
}

// The child's address space bounded to what it holds now plus room, so that a run that asks for
// gigabytes fails instead of taking them.
void BoundMemory(std::size_t room) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const rlim_t limit = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room;
  const rlimit bound = {limit, limit};
  setrlimit(RLIMIT_AS, &bound);
}

// A picture that compresses badly, so that its PNG is large.
Surface NoisyPicture(int width, int height) {
  Surface picture(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      picture.Row(y)[x] = state >> 8;
    }
  }
  return picture;
}

using RenderChildTest = RenderFolderTest;

// The crafted pictures, each the background of an 8 x 6 screen: bounded memory, one line, the
// right status and words.
struct CraftedCase {
  std::string file;
  int status;
  std::string words;
};

void PrintTo(const CraftedCase& c, std::ostream* os) {
  *os << c.file;
}

std::vector<CraftedCase> CraftedCases() {
  std::ifstream table(VINTRELLA_CRAFTED_CASES);
  std::vector<CraftedCase> cases;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream fields(line);
    CraftedCase c;
    std::string status;
    std::getline(fields, c.file, '\t');
    std::getline(fields, status, '\t');
    std::getline(fields, c.words);
    c.status = std::stoi(status);
    cases.push_back(c);
  }
  return cases;
}

class RenderCraftedTest : public RenderChildTest,
                          public testing::WithParamInterface<CraftedCase> {};

TEST_P(RenderCraftedTest, GivesItsStatusAndWordsWithinBoundedMemory) {
  const CraftedCase& c = GetParam();
  const fs::path picture = fs::path(VINTRELLA_CRAFTED_DIR) / c.file;
  ASSERT_TRUE(fs::is_regular_file(picture)) << picture;
  const Args args = {"--width",      "8",
                     "--height",     "6",
                     "--background", picture.string(),
                     "--output",     (dir_ / "out.png").string()};
  const ChildOutcome outcome = InChild([&](int reportFd) {
    if (kMemoryBoundable) {
      BoundMemory(256 << 20);
    }
    return RunCommand(args, reportFd);
  });
  ASSERT_FALSE(outcome.hung);
  ASSERT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.status, c.status) << outcome.report;
  if (c.status == kRenderExitOk) {
    EXPECT_EQ(outcome.report, "");
    return;
  }
  const std::string expected = "vintrella-render: cannot ";
  EXPECT_TRUE(outcome.report.starts_with(expected)) << outcome.report;
  EXPECT_NE(outcome.report.find(c.words), std::string::npos) << outcome.report;
  EXPECT_EQ(outcome.report.find('\n'), outcome.report.size() - 1) << outcome.report;
  EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(Table, RenderCraftedTest, testing::ValuesIn(CraftedCases()),
                         [](const testing::TestParamInfo<CraftedCase>& info) {
                           std::string name = info.param.file.substr(0, info.param.file.find('.'));
                           for (char& ch : name) {
                             ch = ch == '_' ? 'X' : ch;
                           }
                           return name;
                         });

// A write that fails: status 1, one line, the files that were there byte for byte as they were,
// no file of the run's left behind, and with --every the ticks before the failure whole.
struct Prepared {
  Args args;
  std::vector<fs::path> kept;       // files whose bytes must not change
  std::vector<fs::path> made = {};  // files the run must make, each a whole PNG
  std::string skip = {};            // why the case cannot run here
};

struct WriteFailureCase {
  const char* name;
  // Runs in the child, before any limit: makes what the case needs and says what to check.
  Prepared (*prepare)(const fs::path& dir);
  rlim_t fileSizeLimit;  // bytes; 0 for none
  std::string error;     // the line, with the folder's path taken out
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) {
  *os << c.name;
}

// A good PNG larger than the file-size limits below, as a user's file.
constexpr int kBigWidth = 96;
constexpr int kBigHeight = 64;
constexpr rlim_t kSmallFileLimit = 4096;

fs::path UserPicture(const fs::path& path) {
  EXPECT_FALSE(WritePng(path, NoisyPicture(kBigWidth, kBigHeight)));
  EXPECT_GT(fs::file_size(path), kSmallFileLimit);
  return path;
}

// Three ticks over a noisy picture, so that each file written is larger than the limits.
Args Big(const fs::path& output, Args more = {}) {
  Args args = {"--width",  std::to_string(kBigWidth),
               "--height", std::to_string(kBigHeight),
               "--ticks",  "3",
               "--output", output.string()};
  if (std::find(more.begin(), more.end(), "--background") == more.end()) {
    const fs::path noise = output.parent_path() / "noise.png";
    if (!fs::exists(noise)) {
      UserPicture(noise);
    }
    more.insert(more.end(), {"--background", noise.string()});
  }
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Every path under the folder with its kind.
std::map<fs::path, fs::file_type> Tree(const fs::path& dir) {
  std::map<fs::path, fs::file_type> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    tree[entry.path()] = entry.symlink_status().type();
  }
  return tree;
}

class RenderWriteFailureTest : public RenderChildTest,
                               public testing::WithParamInterface<WriteFailureCase> {};

TEST_P(RenderWriteFailureTest, SaysSoInOneLineAndLosesNothing) {
  const WriteFailureCase& c = GetParam();
  const fs::path dir = dir_;
  // Everything runs in the child, which may have a file system of its own.
  const ChildOutcome outcome = InChild([&](int reportFd) {
    const Prepared prepared = c.prepare(dir);
    if (!prepared.skip.empty()) {
      Report(reportFd, "skip: " + prepared.skip);
      return 77;
    }
    std::map<fs::path, std::string> bytes;
    for (const fs::path& path : prepared.kept) {
      bytes[path] = FileBytes(path);
    }
    auto tree = Tree(dir);
    for (const fs::path& path : prepared.made) {
      tree[path] = fs::file_type::regular;
    }
    if (c.fileSizeLimit != 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {c.fileSizeLimit, c.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const int status = RunCommand(prepared.args, reportFd);
    const rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &none);
    for (const auto& [path, old] : bytes) {
      if (FileBytes(path) != old) {
        Report(reportFd, "changed: " + path.string() + "\n");
      }
    }
    if (Tree(dir) != tree) {
      Report(reportFd, "files made or removed\n");
    }
    for (const fs::path& path : prepared.made) {
      if (!ReadPng(path, {kBigWidth, kBigHeight, kRenderSideMax}).surface) {
        Report(reportFd, "not whole: " + path.string() + "\n");
      }
    }
    return status;
  });
  if (outcome.status == 77) {
    GTEST_SKIP() << outcome.report;
  }
  ASSERT_FALSE(outcome.hung) << "the command hung";
  ASSERT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.status, kRenderExitWriteFailed);
  EXPECT_EQ(Relative(outcome.report), "vintrella-render: " + c.error + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderWriteFailureTest,
    testing::Values(
        WriteFailureCase{"FileSizeLimitOverAGoodFile",
                         [](const fs::path& dir) -> Prepared {
                           const fs::path good = UserPicture(dir / "good.png");
                           return {Big(good), {good}};
                         },
                         kSmallFileLimit, "cannot write good.png: File too large"},
        WriteFailureCase{"FileSizeLimitOverItsOwnBackground",
                         [](const fs::path& dir) -> Prepared {
                           const fs::path picture = UserPicture(dir / "picture.png");
                           return {Big(picture, {"--background", picture.string()}), {picture}};
                         },
                         kSmallFileLimit, "cannot write picture.png: File too large"},
        WriteFailureCase{"FileSizeLimitThroughASymbolicLink",
                         [](const fs::path& dir) -> Prepared {
                           const fs::path user = UserPicture(dir / "user.png");
                           fs::create_symlink("user.png", dir / "link.png");
                           return {Big(dir / "link.png"), {user}};
                         },
                         kSmallFileLimit, "cannot write link.png: File too large"},
        WriteFailureCase{"FileSizeLimitThroughAHardLink",
                         [](const fs::path& dir) -> Prepared {
                           const fs::path user = UserPicture(dir / "user.png");
                           fs::create_hard_link(user, dir / "other.png");
                           return {Big(dir / "other.png"), {user, dir / "other.png"}};
                         },
                         kSmallFileLimit, "cannot write other.png: File too large"},
        WriteFailureCase{"FileSizeLimitOnAnEveryTick",
                         [](const fs::path& dir) -> Prepared {
                           fs::create_directory(dir / "frames");
                           return {Big(dir / "frames", {"--every"}), {}};
                         },
                         kSmallFileLimit,
                         "cannot write frames/0000.png: File too large (0 of 4 files written, "
                         "each complete)"},
        // Renaming over a file needs only the folder's permission: a read-only file is still
        // refused. Root may write anything, so the child gives up root first where it has it.
        WriteFailureCase{"OutputIsReadOnly",
                         [](const fs::path& dir) -> Prepared {
                           fs::create_directory(dir / "open");
                           fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec);
                           fs::permissions(dir / "open", fs::perms::all);
                           const fs::path user = UserPicture(dir / "open" / "user.png");
                           fs::permissions(user, fs::perms::owner_read | fs::perms::group_read |
                                                     fs::perms::others_read);
                           Prepared prepared = {Big(user), {user}};
                           constexpr uid_t kNobody = 65534;
                           if (geteuid() == 0 && (setresgid(kNobody, kNobody, kNobody) != 0 ||
                                                  setresuid(kNobody, kNobody, kNobody) != 0)) {
                             prepared.skip = "cannot give up root";
                           }
                           return prepared;
                         },
                         0, "cannot write open/user.png: Permission denied"},
        WriteFailureCase{"OutputIsAFifo",
                         [](const fs::path& dir) -> Prepared {
                           mkfifo((dir / "out.png").c_str(), 0600);
                           return {Big(dir / "out.png"), {}};
                         },
                         0, "cannot write out.png: not a regular file"},
        // A node of the device that is always full, as /dev/full, made here where it may be.
        WriteFailureCase{"OutputIsADeviceThatFailsOnFlush",
                         [](const fs::path& dir) -> Prepared {
                           const fs::path node = dir / "full.png";
                           if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
                             return {{}, {}, {}, "no device node can be made here"};
                           }
                           return {Big(node), {}};
                         },
                         0, "cannot write full.png: not a regular file"},
        WriteFailureCase{"OutputLinksToADevice",
                         [](const fs::path& dir) -> Prepared {
                           fs::create_symlink("/dev/null", dir / "null.png");
                           return {Big(dir / "null.png"), {}};
                         },
                         0, "cannot write null.png: not a regular file"},
        WriteFailureCase{"EveryTickNameTakenByAFolder",
                         [](const fs::path& dir) -> Prepared {
                           fs::create_directories(dir / "frames" / "0002.png");
                           return {Big(dir / "frames", {"--every"}),
                                   {},
                                   {dir / "frames" / "0000.png", dir / "frames" / "0001.png"}};
                         },
                         0,
                         "cannot write frames/0002.png: is a folder (2 of 4 files written, "
                         "each complete)"},
        // A small file system of its own filled up, where the system lets a child have one.
        WriteFailureCase{
            "DiskFullOverAGoodFile",
            [](const fs::path& dir) -> Prepared {
              const fs::path disk = dir / "disk";
              fs::create_directory(disk);
              if (unshare(CLONE_NEWNS) != 0 ||
                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                  mount("vintrella-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
                return {{}, {}, {}, "no file system can be mounted here"};
              }
              const fs::path good = UserPicture(disk / "good.png");
              std::ofstream filler(disk / "filler", std::ios::binary);
              const std::string block(1024, 'x');
              while (filler.write(block.data(), block.size()) && filler.flush()) {
              }
              const fs::path noise = UserPicture(dir / "noise.png");
              return {Big(good, {"--background", noise.string()}), {good, disk / "filler"}};
            },
            0, "cannot write disk/good.png: No space left on device"}),
    [](const testing::TestParamInfo<WriteFailureCase>& info) {
      return std::string(info.param.name);
    });

// A stop signal while the PNG is being written: the file that was there stays as it was, and
// nothing is left beside it.
TEST_F(RenderChildTest, StopDuringAWriteLeavesTheOldFile) {
  constexpr int kSide = 3000;
  fs::create_directories(dir_ / "in");
  fs::create_directories(dir_ / "out");
  const fs::path picture = dir_ / "in" / "picture.png";
  ASSERT_FALSE(WritePng(picture, NoisyPicture(kSide, kSide)));
  const fs::path good = dir_ / "out" / "good.png";
  ASSERT_FALSE(WritePng(good, NoisyPicture(64, 48)));
  const std::string old = FileBytes(good);
  const Args args = {
      "--width",      std::to_string(kSide), "--height", std::to_string(kSide), "--ticks", "0",
      "--background", picture.string(),      "--output", good.string()};
  bool sawTheWrite = false;
  const ChildOutcome outcome =
      InChild([&](int reportFd) { return RunCommand(args, reportFd); },
              [&](pid_t child) {
                // Stops the child as soon as it holds a file in the output folder open.
                const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
                const std::string out = (dir_ / "out").string() + "/";
                for (const auto until = std::chrono::steady_clock::now() + 20s;
                     !sawTheWrite && std::chrono::steady_clock::now() < until;) {
                  std::error_code fault;
                  for (const fs::directory_entry& fd : fs::directory_iterator(fds, fault)) {
                    sawTheWrite =
                        sawTheWrite || fs::read_symlink(fd.path(), fault).string().starts_with(out);
                  }
                  if (!sawTheWrite) {
                    std::this_thread::sleep_for(1ms);
                  }
                }
                kill(child, SIGTERM);
              });
  ASSERT_TRUE(sawTheWrite) << "the write was not seen";
  ASSERT_FALSE(outcome.hung);
  EXPECT_EQ(outcome.signal, SIGTERM) << "status " << outcome.status << ": " << outcome.report;
  EXPECT_TRUE(FileBytes(good) == old) << "the old file was lost";
  std::vector<fs::path> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "out")) {
    left.push_back(entry.path().filename());
  }
  EXPECT_EQ(left, std::vector<fs::path>{"good.png"});
}

// An 8 x 6 PNG whose one IDAT carries, after the rows, compressed zeros: each gigabyte of them
// a thousand blocks of about a kilobyte, repeated, since after a full flush no block refers back.
std::string PngWithTrailingZeros(int gigabytes) {
  z_stream z = {};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  const auto deflated = [&z](const std::string& in, int flush) {
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char buffer[1 << 16];
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    return out;
  };
  std::string rows;
  for (int y = 0; y < 6; ++y) {
    rows += '\0';
    for (int x = 0; x < 8 * 3; ++x) {
      rows += static_cast<char>(x * 10 + y * 40);
    }
  }
  std::string data = deflated(rows, Z_FULL_FLUSH);
  const std::string block = deflated(std::string(1 << 20, '\0'), Z_FULL_FLUSH);
  for (int i = 0; i < gigabytes * 1024; ++i) {
    data += block;
  }
  data += deflated("", Z_FINISH);
  deflateEnd(&z);
  const auto chunk = [](std::string_view type, const std::string& body) {
    std::string bytes;
    for (const int shift : {24, 16, 8, 0}) {
      bytes += static_cast<char>(body.size() >> shift);
    }
    const std::string typed = std::string(type) + body;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    bytes += typed;
    for (const int shift : {24, 16, 8, 0}) {
      bytes += static_cast<char>(crc >> shift);
    }
    return bytes;
  };
  const std::string header = {0, 0, 0, 8, 0, 0, 0, 6, 8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) +
         chunk("IEND", "");
}

// Once the rows are in, what follows them in the IDAT is never decompressed, however much it
// would give, yet the file's structure after them is still checked. Sixteen megabytes of
// trailing zeros would inflate to sixteen gigabytes: reading them costs a CPU bound that is a
// hundred times what the read needs.
TEST_F(RenderChildTest, TrailingCompressedDataIsNotDecompressed) {
  const std::string whole = PngWithTrailingZeros(8);
  std::string badCrc = whole;
  badCrc[badCrc.size() - 12 - 1] ^= 0x55;  // the IDAT's CRC, before the IEND chunk
  struct TrailingCase {
    const char* name;
    std::string bytes;
    int status;
    std::string words;
  };
  const TrailingCase cases[] = {
      {"whole", whole, kRenderExitOk, ""},
      {"cut before the end chunk", whole.substr(0, whole.size() - 12), kRenderExitBadInput,
       "truncated"},
      {"a bad CRC after the rows", badCrc, kRenderExitBadInput, "bad CRC in IDAT"},
  };
  for (const TrailingCase& c : cases) {
    const fs::path picture = dir_ / "trailing.png";
    std::ofstream(picture, std::ios::binary) << c.bytes;
    const Args args = {"--width",      "8",
                       "--height",     "6",
                       "--background", picture.string(),
                       "--output",     (dir_ / "out.png").string()};
    const ChildOutcome outcome = InChild([&](int reportFd) {
      constexpr rlim_t kCpuSeconds = 10;
      const rlimit bound = {kCpuSeconds, kCpuSeconds + 1};
      setrlimit(RLIMIT_CPU, &bound);
      return RunCommand(args, reportFd);
    });
    ASSERT_FALSE(outcome.hung) << c.name;
    EXPECT_EQ(outcome.signal, 0) << c.name << ": " << strsignal(outcome.signal);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.report;
    EXPECT_NE(outcome.report.find(c.words), std::string::npos) << c.name << ": " << outcome.report;
    fs::remove(dir_ / "out.png");
  }
}

// A screen too large for the memory there is: one line and status 1, not an abort.
TEST_F(RenderChildTest, OutOfMemoryIsOneLine) {
  if (!kMemoryBoundable) {
    GTEST_SKIP() << "an address-space limit cannot bound the child here";
  }
  const Args args = {"--width", "16384", "--height", "16384",
                     "--ticks", "0",     "--output", (dir_ / "huge.png").string()};
  const ChildOutcome outcome = InChild([&](int reportFd) {
    BoundMemory(256 << 20);
    return RunCommand(args, reportFd);
  });
  ASSERT_FALSE(outcome.hung);
  ASSERT_EQ(outcome.signal, 0) << outcome.report;
  EXPECT_EQ(outcome.status, kRenderExitWriteFailed);
  EXPECT_EQ(outcome.report, "vintrella-render: out of memory for a screen of 16384×16384\n");
  EXPECT_FALSE(fs::exists(dir_ / "huge.png"));
}

}  // namespace
