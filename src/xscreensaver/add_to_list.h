// vintrella --add-to-list: the hack into the daemon's list in the user's ~/.xscreensaver.
#pragma once

#include <string>

// Where the daemon's own defaults are, from which it takes the list when the user's file has none.
inline constexpr const char* kSystemDefaultsPath = "/etc/X11/app-defaults/XScreenSaver";

// Adds the hack to the list in home's .xscreensaver (following a link to the file it names),
// making the file when there is none; says on stdout what it did, or in one line on stderr why
// it could not. The file is replaced whole (ReplaceFile), never left half-written. Returns the exit
// status: 0 done or already listed, 1 failed.
int AddToList(const std::string& home, const char* systemDefaultsPath = kSystemDefaultsPath);
