// vintrella --add-to-list, --enable-in-list and --remove-from-list: the hack into or out of the
// daemon's list in the user's ~/.xscreensaver.
#pragma once

#include <string>

// Where the daemon's own defaults are, from which it takes the list when the user's file has none.
inline constexpr const char* kSystemDefaultsPath = "/etc/X11/app-defaults/XScreenSaver";

enum class ListJob {
  kAdd,     // listed afterwards; a switched-off entry is reported, and stays off
  kEnable,  // listed and switched on afterwards
  kRemove,  // no vintrella entry afterwards
};

// Does the job on home's .xscreensaver (following a link to the file it names), making the file
// when there is none; says on stdout what it did, or in one line on stderr why it did nothing.
// Refuses while the user's settings program runs, which would write its own list over the file
// on its next save. The file is replaced whole (ReplaceFile), never left half-written. Returns the
// exit status: 0 when the list the daemon reads is as asked (done, or it was so already), 1 when
// it is not and the file is unchanged.
int EditProgramList(ListJob job, const std::string& home,
                    const char* systemDefaultsPath = kSystemDefaultsPath);
