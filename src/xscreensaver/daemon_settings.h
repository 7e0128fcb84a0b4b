// What the XScreenSaver daemon's own settings say to its hacks, read as the daemon reads them:
// the user's ~/.xscreensaver first, then the system's defaults. Portable: no X11 headers.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The value of a true-or-false setting in the text of one settings file ("name: value" lines
// in ~/.xscreensaver, "*name: value" in the defaults), or none when the file does not give it.
std::optional<bool> FindFlag(std::string_view text, std::string_view name);

// The daemon's "Grab Desktop Images", the user's switch for whether hacks may show the desktop:
// from userFile, else defaultsFile, else off, as a missing setting is not a permission.
bool DesktopGrabAllowed(const std::filesystem::path& userFile,
                        const std::filesystem::path& defaultsFile);
