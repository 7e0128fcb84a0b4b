// The daemon's list of hacks in ~/.xscreensaver, and adding vintrella to it. Plain text in and
// out, so the rules are tested without a file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The line the list gets: the hack on the daemon's window.
inline constexpr std::string_view kListedCommand = "vintrella --root";

struct ProgramListEdit {
  std::string text;  // the whole new file
  bool changed = false;
};

// The file with vintrella in its programs list. `current` is the file's text, or none when there
// is no file; `systemDefaults` is the daemon's resource file, where the programs list comes from
// when the file has none of its own (empty when there is no such file). Already listed (also
// switched off with "-"): the text as it is. Otherwise every byte stays as it was, and the list
// gains one entry at its end, so the indices of the entries before it (the daemon's "selected")
// still name the same hacks.
ProgramListEdit AddToProgramList(const std::optional<std::string>& current,
                                 std::string_view systemDefaults);
