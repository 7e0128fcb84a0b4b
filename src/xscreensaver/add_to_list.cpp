/*
 * Edits the programs list in a home's .xscreensaver and turns the outcome into one message and an
 * exit status. EditProgramList finds and checks the file, has program_list.h work out the new text
 * in memory, and writes only when that text differs. Before writing it searches /proc for a
 * settings program on the same home, using the small helpers above it. Each refusal returns before
 * ReplaceFile is called, so the checks must stay ahead of it.
 */
#include "add_to_list.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "program_list.h"
#include "replace_file.h"

namespace {

// Returns the exit status 1, so a caller can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vintrella: %s\n", message.c_str());
  return 1;
}

// Reads errno, so call it before anything else can overwrite the failed call's value.
std::string Reason(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

// An empty file gives an empty string; none means that it could not be opened or read.
std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    return std::nullopt;
  }
  return std::move(text).str();
}

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsSettingsProgram(std::string_view path) {
  const std::string_view name = BaseName(path);
  return name == "xscreensaver-settings" || name == "xscreensaver-demo";
}

// The value of name in a process's environment, as /proc gives it.
std::optional<std::string> EnvironmentValue(const std::string& process, std::string_view name) {
  const std::optional<std::string> environment = ReadAll(process + "/environ");
  if (!environment) {
    return std::nullopt;
  }
  std::string_view rest = *environment;
  while (!rest.empty()) {
    const std::string_view entry = rest.substr(0, rest.find('\0'));
    // The size test keeps the index in range, and the '=' test stops HOME from matching
    // HOMEPAGE=x.
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string(entry.substr(name.size() + 1));
    }
    // Steps over the entry and its NUL: 7 characters for HOME=/u. The minimum covers a last entry
    // without a NUL.
    rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
  }
  return std::nullopt;
}

// Compares device and inode, so two spellings of a path, or a link and its target, count as one
// folder. A path that stat cannot reach matches nothing.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat first = {};
  struct stat second = {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether this user runs the settings program on this home's file: it keeps the whole list in
// memory and writes it back on its next save, over whatever was written meanwhile. One whose home
// cannot be read counts, since it may be this one.
bool SettingsProgramRunsOn(const std::string& home) {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) {
    return false;
  }
  bool found = false;
  while (const dirent* entry = ::readdir(processes)) {
    const std::string_view pid = entry->d_name;
    if (found || pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) {
      continue;
    }
    const std::string process = "/proc/" + std::string(pid);
    struct stat owner = {};
    // A process that ended since readdir fails here and is passed over, like another user's.
    if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != ::getuid()) {
      continue;
    }
    const std::string commandLine = ReadAll(process + "/cmdline").value_or("");
    std::error_code fault;
    const std::string program = std::filesystem::read_symlink(process + "/exe", fault).string();
    // argv[0] is whatever the starter passed, so the exe link is checked too; an unreadable link
    // gives an empty name, which matches neither program.
    if (!IsSettingsProgram(commandLine.substr(0, commandLine.find('\0'))) &&
        !IsSettingsProgram(program)) {
      continue;
    }
    const std::optional<std::string> itsHome = EnvironmentValue(process, "HOME");
    // An environment that was read but has no HOME counts as well.
    found = !itsHome || SameFolder(*itsHome, home);
  }
  ::closedir(processes);
  return found;
}

}  // namespace

int EditProgramList(ListJob job, const std::string& home, const char* systemDefaultsPath) {
  if (home.empty()) {
    return Fail("cannot change the list: HOME is not set");
  }
  const std::string named = home + "/.xscreensaver";
  std::string why;
  const std::optional<std::filesystem::path> followed = FollowLinks(named, &why);
  if (!followed) {
    return Fail(named + ": " + why);
  }
  // The link stays; the file it names gets the new text.
  const std::string path = followed->string();
  struct stat info {};
  bool exists = true;
  // Only ENOENT means that there is no file yet; after any other error its contents are unknown,
  // so nothing is written.
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      return Fail(Reason(path));
    }
    exists = false;
  }
  std::optional<std::string> current;
  if (exists) {
    if (!S_ISREG(info.st_mode)) {
      return Fail(path + " is not a regular file; not changed");
    }
    // Tests the mode bit itself: 0444 is refused even for a user whom the system would let write.
    if ((info.st_mode & S_IWUSR) == 0) {
      return Fail(path + " is read-only; not changed");
    }
    current = ReadAll(path);
    if (!current) {
      return Fail("cannot read " + Reason(path));
    }
  }
  const ProgramListEdit edit =
      job == ListJob::kRemove ? RemoveFromProgramList(current)
                              : AddToProgramList(current, ReadAll(systemDefaultsPath).value_or(""),
                                                 job == ListJob::kEnable);
  // Nothing to write, yet a switched-off entry fails a plain add, because the daemon would still
  // not run it.
  if (!edit.changed) {
    if (job == ListJob::kRemove) {
      std::printf("vintrella: not in the programs list of %s\n", path.c_str());
      return 0;
    }
    if (edit.before == Listed::kOff) {
      return Fail("in the programs list of " + path +
                  " but switched off; switch it on with vintrella --enable-in-list");
    }
    std::printf("vintrella: already in the programs list of %s\n", path.c_str());
    return 0;
  }
  // Asked only once a change is due, so a job already done succeeds even while the settings
  // program is open.
  if (SettingsProgramRunsOn(home)) {
    return Fail("close xscreensaver-settings first: it would write its own list over this one");
  }
  // An empty result means success, both from the lambda and from ReplaceFile.
  if (const auto failure = ReplaceFile(path, [&edit](FileSink& sink) -> std::optional<std::string> {
        if (!sink.Write(edit.text)) {
          return sink.Error();
        }
        return std::nullopt;
      })) {
    return Fail("cannot write " + path + ": " + *failure);
  }
  if (job == ListJob::kRemove) {
    std::printf("vintrella: took vintrella out of the programs list of %s\n", path.c_str());
  } else if (edit.before == Listed::kOff) {
    std::printf("vintrella: switched on vintrella in the programs list of %s\n", path.c_str());
  } else {
    std::printf("vintrella: added \"%s\" to the programs list of %s\n",
                std::string(kListedCommand).c_str(), path.c_str());
  }
  return 0;
}
