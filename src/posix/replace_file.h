// Replacing a file whole: the path holds either its old bytes or the whole new content, whatever
// happens to the writing process or the system.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The new content's bytes as they are written to the scratch file.
class FileSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // Writes every byte, however few the system takes at a time. On failure returns false and
  // keeps the reason for the caller; later writes then fail too.
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Why the last write failed, one line.
  const std::string& Error() const { return error_; }

 private:
  int fd_;
  std::string error_;
};

// Writes the whole new content to the sink; returns the reason when it cannot (for a failed
// write, the sink's Error()).
using FileContent = std::function<std::optional<std::string>(FileSink&)>;

// Where a path's bytes live: its symbolic links followed, as a write through them would go.
// Returns the path of the file itself (which may not exist yet), or sets *why.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path, std::string* why);

// Replaces path by the content, so that it holds its old bytes or the whole new file. The content
// goes to a scratch file in the same folder, unnamed where the file system allows; it is flushed,
// renamed over the target, and the folder is flushed so that the rename itself lasts. While the
// scratch file has a name, the signals that stop a program (SIGTERM, SIGINT, SIGHUP, SIGQUIT) are
// held back, so a stop comes once the target is whole and nothing is left beside it. A symbolic
// link is followed and stays; a hard link's other names keep the old bytes. A replaced file keeps
// its mode and, where the system allows, its owner; a new file gets rw for all less the umask. A
// target that exists and is not a regular file, or that the user may not write, is refused.
// Scratch files left by a run that died (killed outright) beside this target are removed first.
// Returns the reason, one line, when the file could not be replaced; it never removes a file it
// did not make.
std::optional<std::string> ReplaceFile(const std::filesystem::path& path,
                                       const FileContent& content);

// The name of a scratch file beside target while it has one, for the process pid: hidden, and
// distinct from anything else a user keeps there, so that a dead run's can be told apart.
std::filesystem::path ScratchName(const std::filesystem::path& target, long pid, int attempt);
