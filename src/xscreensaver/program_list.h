// The daemon's list of hacks in ~/.xscreensaver, read by the daemon's own rules, and vintrella
// put into it or taken out. Plain text in and out, so the rules are tested without a file system.
//
// The rules, as XScreenSaver 6 reads its file: a line that ends in a backslash goes on on the next
// line (a comment too, whatever stands before the backslash); a line whose first non-blank is "!"
// or "#" is a comment; a resource is a key, after blanks, up to the colon, compared without regard
// to case and with nothing else on it ("programs:" and "Programs:" are read, "*programs:",
// "xscreensaver.programs:" and "programs :" are not); of several, the last counts; an empty list
// counts as none, and then the daemon's own defaults give the list. Entries are separated by "\n";
// each may start with "-" (switched off), a visual ("GL:") and a quoted name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The line the list gets: the hack on the daemon's window.
inline constexpr std::string_view kListedCommand = "vintrella --root";

// How vintrella stands in the list the daemon reads.
enum class Listed { kNo, kOn, kOff };

struct ProgramListEdit {
  std::string text;  // the whole new file; the old one when unchanged
  bool changed = false;
  Listed before = Listed::kNo;  // in the list the daemon read before the edit
};

// The file with vintrella in the list the daemon reads. `current` is the file's text, or none when
// there is no file; `systemDefaults` is the daemon's resource file, where the list comes from when
// the file has none that counts (empty when there is no such file). Listed already, on or off: the
// text as it is, unless switchOn asks for a switched-off entry to be switched on. Otherwise every
// byte stays as it was and the list gains one entry at its end, so the indices of the entries
// before it (the daemon's "selected") still name the same hacks; with no list that counts, the
// file gains the list the daemon read, with the entry at its end.
ProgramListEdit AddToProgramList(const std::optional<std::string>& current,
                                 std::string_view systemDefaults, bool switchOn = false);

// The file with every vintrella entry taken out of the list the daemon reads, each with the line
// it stood on when it had one of its own; every other byte stays.
ProgramListEdit RemoveFromProgramList(const std::optional<std::string>& current);
