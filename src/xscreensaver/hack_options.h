// The hack's command line: where it draws and with which settings. Portable: no X11 headers, so
// the rules are tested natively without a server.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings_rules.h"

// Where the crystals go.
enum class DrawTarget {
  OwnWindow,    // a window of our own, closed by the user's input
  GivenWindow,  // --window-id: someone else's window, such as a settings dialog's preview
  SaverWindow,  // $XSCREENSAVER_WINDOW or --root: the daemon's window, or the root itself
};

struct HackOptions {
  DrawTarget target = DrawTarget::OwnWindow;
  // GivenWindow and SaverWindow: the window's id; 0 in SaverWindow mode means the root window.
  std::uint32_t windowId = 0;
  bool fullscreen = false;  // OwnWindow: cover the screen
  std::string display;      // empty: $DISPLAY
  std::int32_t count = kCountDefault;
  std::int32_t size = kSizeDefault;
  std::int32_t speed = kSpeedDefault;
  bool blackBackground = true;
  friend bool operator==(const HackOptions&, const HackOptions&) = default;
};

// What the command line asks for: a run, the usage text, or nothing but an error.
struct CommandLine {
  enum class Action { Run, Help, Fail };
  Action action = Action::Run;
  HackOptions options;
  std::string error;  // Fail: one line, without the program name
};

inline constexpr int kCommandLineErrorStatus = 2;

// Reads the arguments after the program name. saverWindow is $XSCREENSAVER_WINDOW, or none when
// it is not set. Each option takes one or two leading dashes, and a value either as the next
// argument or after "=". A later option overrides an earlier one of the same name.
CommandLine ParseCommandLine(std::span<const std::string_view> args,
                             std::optional<std::string_view> saverWindow);

// A window id as X tools print it: decimal digits, or "0x"/"0X" and hexadecimal digits; nonzero
// and within 32 bits. Anything else (signs, spaces, a bare "0x", trailing text) gives none.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// The --help text, one option a line.
std::string UsageText();
