#include "add_to_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "program_list.h"
#include "replace_file.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vintrella: %s\n", message.c_str());
  return 1;
}

std::string Reason(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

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

}  // namespace

int AddToList(const std::string& home, const char* systemDefaultsPath) {
  if (home.empty()) {
    return Fail("cannot add to the list: HOME is not set");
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
    if ((info.st_mode & S_IWUSR) == 0) {
      return Fail(path + " is read-only; not changed");
    }
    current = ReadAll(path);
    if (!current) {
      return Fail("cannot read " + Reason(path));
    }
  }
  const std::string defaults = ReadAll(systemDefaultsPath).value_or("");

  const ProgramListEdit edit = AddToProgramList(current, defaults);
  if (!edit.changed) {
    std::printf("vintrella: already in the programs list of %s\n", path.c_str());
    return 0;
  }
  if (const auto failure = ReplaceFile(path, [&edit](FileSink& sink) -> std::optional<std::string> {
        if (!sink.Write(edit.text)) {
          return sink.Error();
        }
        return std::nullopt;
      })) {
    return Fail("cannot write " + path + ": " + *failure);
  }
  std::printf("vintrella: added \"%s\" to the programs list of %s\n",
              std::string(kListedCommand).c_str(), path.c_str());
  return 0;
}
