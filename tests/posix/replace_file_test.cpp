// Replacing a file whole, on both of its paths: the unnamed scratch file, and the named one that
// file systems without O_TMPFILE get (the fault shim preloaded under these tests refuses
// O_TMPFILE, shortens writes and fails flushes on request).
#include "replace_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kChildWaitMs = 30000;

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that no loop repeating or dropping a piece would still give.
std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// The content as one piece of the given sizes after another, the last piece what is left.
FileContent InPieces(const std::string& bytes, std::vector<std::size_t> sizes = {}) {
  return [bytes, sizes](FileSink& sink) -> std::optional<std::string> {
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
      const std::size_t size = i < sizes.size() ? sizes[i] : bytes.size() - at;
      if (!sink.Write(bytes.data() + at, std::min(size, bytes.size() - at))) {
        return sink.Error();
      }
      at += size;
    }
    return std::nullopt;
  };
}

// The shim's faults asked for while the object lives.
class Faults {
 public:
  explicit Faults(std::map<std::string, std::string> faults) : faults_(std::move(faults)) {
    for (const auto& [name, value] : faults_) {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~Faults() {
    for (const auto& [name, value] : faults_) {
      unsetenv(name.c_str());
    }
  }
  Faults(const Faults&) = delete;
  Faults& operator=(const Faults&) = delete;

 private:
  std::map<std::string, std::string> faults_;
};

long ShortWrites() {
  const auto* count = static_cast<const long*>(dlsym(RTLD_DEFAULT, "vintrella_fault_short_writes"));
  return count != nullptr ? *count : -1;
}

// The two ways a scratch file is made.
enum class Scratch { kUnnamed, kNamed };

std::map<std::string, std::string> On(Scratch scratch,
                                      std::map<std::string, std::string> faults = {}) {
  if (scratch == Scratch::kNamed) {
    faults["VINTRELLA_FAULT_NO_TMPFILE"] = "1";
  }
  return faults;
}

std::string NameOf(Scratch scratch) {
  return scratch == Scratch::kNamed ? "Named" : "Unnamed";
}

// A pid that no process has now: a child's, once it is reaped.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) {
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  return child;
}

class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(ShortWrites(), 0) << "the fault shim is not preloaded; run this test through ctest";
    std::string pattern = (fs::temp_directory_path() / "vintrella-replace-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    target_ = dir_ / "good.png";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
  fs::path target_;
};

class ReplaceFileByScratchTest : public ReplaceFileTest,
                                 public testing::WithParamInterface<Scratch> {};

// A new file's mode is rw for all less the umask; a replaced one keeps its own.
TEST_P(ReplaceFileByScratchTest, GivesTheModeOfTheUmaskOrOfTheOldFile) {
  struct ModeCase {
    std::optional<mode_t> old;  // the file there before, if any
    mode_t umask;
    mode_t expected;
  };
  const ModeCase cases[] = {
      {std::nullopt, 0022, 0644}, {std::nullopt, 0027, 0640}, {std::nullopt, 0077, 0600},
      {std::nullopt, 0, 0666},    {std::nullopt, 0226, 0440}, {0640, 0, 0640},
      {0604, 0077, 0604},         {0755, 0022, 0755},         {02750, 0022, 02750},
  };
  const Faults faults(On(GetParam()));
  for (const ModeCase& c : cases) {
    fs::remove(target_);
    if (c.old) {
      WriteBytes(target_, "old");
      ASSERT_EQ(chmod(target_.c_str(), *c.old), 0);
    }
    const mode_t before = umask(c.umask);
    const auto failure = ReplaceFile(target_, InPieces("new"));
    umask(before);
    ASSERT_FALSE(failure) << *failure;
    struct stat status = {};
    ASSERT_EQ(stat(target_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected)
        << std::oct << "old " << c.old.value_or(0) << ", umask " << c.umask;
    EXPECT_EQ(FileBytes(target_), "new");
  }
}

// Whatever the system takes at a time, the file gets each byte once, in order.
TEST_P(ReplaceFileByScratchTest, ShortWritesGiveEveryByteOnce) {
  const std::string bytes = Noise(50000, 7);
  for (const char* most : {"1", "7", "4096"}) {
    WriteBytes(target_, "old");
    const long before = ShortWrites();
    {
      const Faults faults(On(GetParam(), {{"VINTRELLA_FAULT_WRITE_MAX", most}}));
      const auto failure = ReplaceFile(target_, InPieces(bytes, {1, 3, 10000, 5, 20000}));
      ASSERT_FALSE(failure) << *failure;
    }
    EXPECT_GT(ShortWrites(), before) << "no write was shortened at " << most;
    EXPECT_TRUE(FileBytes(target_) == bytes) << "at most " << most << " bytes a write";
    EXPECT_EQ(Names(), std::set<std::string>{"good.png"});
  }
}

// A write, a flush or the close that fails: the reason, the old file, nothing beside it.
TEST_P(ReplaceFileByScratchTest, AFailureKeepsTheOldFileAndLeavesNothing) {
  struct FailureCase {
    const char* name;
    std::map<std::string, std::string> faults;
    std::string reason;
  };
  const FailureCase cases[] = {
      {"write fails halfway", {{"VINTRELLA_FAULT_WRITE_FAIL", "20000"}}, "No space left on device"},
      {"the first write fails", {{"VINTRELLA_FAULT_WRITE_FAIL", "0"}}, "No space left on device"},
      {"short writes, then full",
       {{"VINTRELLA_FAULT_WRITE_FAIL", "30000"}, {"VINTRELLA_FAULT_WRITE_MAX", "999"}},
       "No space left on device"},
      {"the flush fails", {{"VINTRELLA_FAULT_FSYNC", "1"}}, "Input/output error"},
      {"the close fails at the last flush",
       {{"VINTRELLA_FAULT_CLOSE", "1"}},
       "No space left on device"},
  };
  const std::string old = Noise(1000, 1);
  for (const FailureCase& c : cases) {
    WriteBytes(target_, old);
    std::optional<std::string> failure;
    {
      const Faults faults(On(GetParam(), c.faults));
      failure = ReplaceFile(target_, InPieces(Noise(50000, 2), {10000}));
    }
    EXPECT_EQ(failure.value_or("replaced"), c.reason) << c.name;
    EXPECT_TRUE(FileBytes(target_) == old) << c.name << ": the old file was lost";
    EXPECT_EQ(Names(), std::set<std::string>{"good.png"}) << c.name;
  }
  // The content's own refusal, as a full encoder gives it.
  {
    const Faults faults(On(GetParam()));
    EXPECT_EQ(ReplaceFile(target_,
                          [](FileSink& sink) -> std::optional<std::string> {
                            EXPECT_TRUE(sink.Write("part"));
                            return "the encoder gave up";
                          })
                  .value_or("replaced"),
              "the encoder gave up");
  }
  EXPECT_TRUE(FileBytes(target_) == old);
  EXPECT_EQ(Names(), std::set<std::string>{"good.png"});
}

INSTANTIATE_TEST_SUITE_P(Scratch, ReplaceFileByScratchTest,
                         testing::Values(Scratch::kUnnamed, Scratch::kNamed),
                         [](const testing::TestParamInfo<Scratch>& info) {
                           return NameOf(info.param);
                         });

// Waits for one byte on fd; false when none came in time.
bool AwaitByte(int fd) {
  pollfd readable = {fd, POLLIN, 0};
  char byte = 0;
  return poll(&readable, 1, kChildWaitMs) == 1 && read(fd, &byte, 1) == 1;
}

// A child that replaces target with the named scratch file, and stops in the middle of the
// content until it is told to go on (or for good, when never told).
struct PausedWriter {
  pid_t pid;
  int toChild;  // a byte here lets it go on
};

std::optional<PausedWriter> StartPausedWriter(const fs::path& target, const std::string& bytes) {
  int ready[2];
  int go[2];
  if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    setenv("VINTRELLA_FAULT_NO_TMPFILE", "1", 1);
    ReplaceFile(target, [&](FileSink& sink) -> std::optional<std::string> {
      sink.Write(bytes.substr(0, bytes.size() / 2));
      [[maybe_unused]] const ssize_t told = write(ready[1], "r", 1);
      AwaitByte(go[0]);
      sink.Write(bytes.substr(bytes.size() / 2));
      return std::nullopt;
    });
    _exit(0);
  }
  close(ready[1]);
  close(go[0]);
  const bool paused = AwaitByte(ready[0]);
  close(ready[0]);
  if (!paused) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(go[1]);
    return std::nullopt;
  }
  return PausedWriter{child, go[1]};
}

// A stop while the scratch file has a name comes once the new file is in place: the process
// dies of it, with the target whole and nothing beside it.
TEST_F(ReplaceFileTest, AStopWhileTheScratchIsNamedComesOnceTheFileIsInPlace) {
  signal(SIGPIPE, SIG_IGN);
  const std::string bytes = Noise(20000, 3);
  for (const int stop : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    WriteBytes(target_, "old");
    const std::optional<PausedWriter> writer = StartPausedWriter(target_, bytes);
    ASSERT_TRUE(writer) << "the writer did not start";
    EXPECT_TRUE(fs::exists(ScratchName(target_, writer->pid, 0)));
    kill(writer->pid, stop);
    [[maybe_unused]] const ssize_t told = write(writer->toChild, "g", 1);
    close(writer->toChild);
    int status = 0;
    ASSERT_EQ(waitpid(writer->pid, &status, 0), writer->pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stop)
        << strsignal(stop) << ": status " << status;
    EXPECT_TRUE(FileBytes(target_) == bytes) << strsignal(stop);
    EXPECT_EQ(Names(), std::set<std::string>{"good.png"}) << strsignal(stop);
  }
}

// A run killed outright leaves its named scratch file; the next replacement of that target
// removes it, and only what is surely a dead run's.
TEST_F(ReplaceFileTest, TheNextRunRemovesWhatAKilledRunLeft) {
  WriteBytes(target_, "old");
  const std::optional<PausedWriter> writer = StartPausedWriter(target_, Noise(20000, 4));
  ASSERT_TRUE(writer) << "the writer did not start";
  kill(writer->pid, SIGKILL);
  waitpid(writer->pid, nullptr, 0);
  close(writer->toChild);
  const std::string left = ScratchName(target_, writer->pid, 0).filename().string();
  ASSERT_EQ(Names(), (std::set<std::string>{"good.png", left}));
  EXPECT_EQ(FileBytes(target_), "old");

  // Names like it that are not a dead run's scratch file of this target, which stay.
  const pid_t dead = DeadPid();
  const std::string deadPid = std::to_string(dead);
  const std::set<std::string> kept = {
      ScratchName(target_, getpid(), 0).filename().string(),  // a live run's
      ScratchName(target_, 1, 3).filename().string(),         // another live one's
      ScratchName(dir_ / "other.png", dead, 0).filename().string(),
      ".good.png.vintrella-" + deadPid + "-x",
      ".good.png.vintrella-" + deadPid,
      "good.png.vintrella-" + deadPid + "-0",
      ".good.png." + deadPid + "-0",
      ".good.png.vintrella--0",
  };
  for (const std::string& name : kept) {
    WriteBytes(dir_ / name, "not ours to remove");
  }
  // A dead run's file of another user's, which the privileged could remove but must not.
  std::set<std::string> othersKept;
  if (geteuid() == 0) {
    const std::string others = ScratchName(target_, dead, 7).filename().string();
    WriteBytes(dir_ / others, "another user's");
    ASSERT_EQ(chown((dir_ / others).c_str(), 65534, 65534), 0);
    othersKept.insert(others);
  }
  // A dead pid's file that a live process holds locked: a run on another machine, say.
  const std::string locked = ScratchName(target_, dead, 5).filename().string();
  WriteBytes(dir_ / locked, "in use");
  const int lockedFd = open((dir_ / locked).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(lockedFd, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(lockedFd, F_OFD_SETLK, &lock), 0);
  // And a second leftover of a dead run, of another attempt.
  const std::string second = ScratchName(target_, dead, 12).filename().string();
  WriteBytes(dir_ / second, "left");

  for (const Scratch scratch : {Scratch::kUnnamed, Scratch::kNamed}) {
    const Faults faults(On(scratch));
    const auto failure = ReplaceFile(target_, InPieces("new"));
    ASSERT_FALSE(failure) << *failure;
    std::set<std::string> expected = kept;
    expected.insert({"good.png", locked});
    expected.insert(othersKept.begin(), othersKept.end());
    EXPECT_EQ(Names(), expected) << NameOf(scratch);
    EXPECT_EQ(FileBytes(target_), "new");
  }
  close(lockedFd);
}

// A symbolic link stays and its file gets the bytes; a hard link's other name keeps the old ones.
TEST_F(ReplaceFileTest, LinksAreFollowedOrKept) {
  fs::create_directory(dir_ / "real");
  WriteBytes(dir_ / "real" / "file", "old");
  fs::create_symlink("real/file", dir_ / "link");
  fs::create_hard_link(dir_ / "real" / "file", dir_ / "hard");
  ASSERT_FALSE(ReplaceFile(dir_ / "link", InPieces("new")));
  EXPECT_EQ(fs::read_symlink(dir_ / "link"), "real/file");
  EXPECT_EQ(FileBytes(dir_ / "real" / "file"), "new");
  EXPECT_EQ(FileBytes(dir_ / "hard"), "old");
  EXPECT_EQ(Names(), (std::set<std::string>{"real", "link", "hard"}));
}

}  // namespace
