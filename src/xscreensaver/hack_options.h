// The hack's command line: where it draws and with which settings. Portable: no X11 headers, so
// the rules are tested natively without a server.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "setting_table.h"
#include "window_geometry.h"

// Where the crystals go.
enum class DrawTarget {
  OwnWindow,    // a window of our own: plain, or covering the screen as the saver (--fullscreen)
  GivenWindow,  // --window-id: someone else's window, such as a settings dialog's preview
  SaverWindow,  // $XSCREENSAVER_WINDOW or --root: the daemon's window, or the root itself
};

// The visual our own window takes (--visual).
struct VisualChoice {
  enum class Kind { Default, DeepestTrueColor, ById };
  Kind kind = Kind::Default;
  std::uint32_t id = 0;  // ById: the visual's id
  friend bool operator==(const VisualChoice&, const VisualChoice&) = default;
};

struct HackOptions {
  DrawTarget target = DrawTarget::OwnWindow;
  // GivenWindow and SaverWindow: the window's id; 0 in SaverWindow mode means the root window.
  std::uint32_t windowId = 0;
  // GivenWindow: $XSCREENSAVER_WINDOW is set too, as when the settings program runs its preview.
  bool daemonRuns = false;
  bool fullscreen = false;  // OwnWindow: cover the screen, and end on the saver's input rule
  std::optional<WindowGeometry> geometry;  // OwnWindow without fullscreen: place and size
  VisualChoice visual;                     // OwnWindow
  bool sync = false;                       // every request waits for the server (debugging)
  bool showFps = false;                    // the frame-rate line in the corner
  std::string display;                     // empty: $DISPLAY
  NumberValues numbers;  // --count, --size, --speed: one option for each number setting
  bool blackBackground = true;
  friend bool operator==(const HackOptions&, const HackOptions&) = default;
};

// What the command line asks for: a run, the usage text, or nothing but an error.
struct CommandLine {
  enum class Action { Run, Help, AddToList, EnableInList, RemoveFromList, Fail };
  Action action = Action::Run;
  HackOptions options;
  std::string error;  // Fail: one line, without the program name
};

inline constexpr int kCommandLineErrorStatus = 2;

// Reads the arguments after the program name. saverWindow is $XSCREENSAVER_WINDOW, or none when
// it is not set. Each option takes one or two leading dashes, and a value either as the next
// argument or after "=". A later option overrides an earlier one of the same name, and --root and
// --window override each other. --install is taken and has no effect, as a private colour map is
// never needed; --mono and --delay are refused, with the reason.
CommandLine ParseCommandLine(std::span<const std::string_view> args,
                             std::optional<std::string_view> saverWindow);

// A window id as X tools print it: decimal digits, or "0x"/"0X" and hexadecimal digits; nonzero
// and within 32 bits. Anything else (signs, spaces, a bare "0x", trailing text) gives none.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// The --help text, one option a line.
std::string UsageText();
