/*
 * Turns command-line arguments into an action with its options, or into an error text. One pass
 * reads the arguments in order and stops at the first bad one. The drawing target is settled only
 * after that pass, because a window id, the daemon's window and the root option have a fixed
 * precedence whatever order they came in. The numeric settings come from one table, which also
 * supplies the range errors and their lines in the help.
 */
#include "hack_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "int_text.h"

namespace {

// Decimal digits with an optional sign, as a shell user writes them.
constexpr IntegerSyntax kNumberSyntax{.plus = true};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string RangeError(const NumberSetting& setting) {
  return "--" + std::string(setting.name) + " takes a whole number from " +
         std::to_string(setting.min) + " to " + std::to_string(setting.max);
}

// Names match in any letter case, so "truecolor" works too. Other text is tried as an id under the
// window id rules, which also means that 0 is refused.
std::optional<VisualChoice> ParseVisual(std::string_view text) {
  const auto named = [text](std::string_view name) {
    return text.size() == name.size() &&
           std::equal(text.begin(), text.end(), name.begin(), [](char a, char b) {
             // tolower is undefined for negative values other than EOF, which a plain char can
             // hold, hence the casts.
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  if (named("default")) {
    return VisualChoice{};
  }
  if (named("TrueColor")) {
    return VisualChoice{.kind = VisualChoice::Kind::DeepestTrueColor};
  }
  if (const auto id = ParseWindowId(text)) {
    return VisualChoice{.kind = VisualChoice::Kind::ById, .id = *id};
  }
  return std::nullopt;
}

// Starts from a fresh result, so options read before the error are not handed on.
CommandLine Failure(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::Fail;
  result.error = std::move(error);
  return result;
}

}  // namespace

// Takes the whole text or nothing: "0x1a" gives 26, while "12z", "0" and 4294967296, which
// overflows 32 bits, give none.
std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  // from_chars does not skip a 0x prefix itself, so it is removed here. A bare "0x" is too short
  // to count as prefixed, stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars takes no sign for unsigned types, but check the first character anyway: it would
  // accept nothing else that we refuse.
  if (text.empty() || text.front() == '+' || text.front() == '-') {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc() || stop != end || value == 0) {
    return std::nullopt;
  }
  return value;
}

CommandLine ParseCommandLine(std::span<const std::string_view> args,
                             std::optional<std::string_view> saverWindow) {
  CommandLine result;
  HackOptions& options = result.options;
  bool root = false;
  std::optional<CommandLine::Action> listJob;
  std::optional<std::uint32_t> givenWindow;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') {
      return Failure("unexpected argument " + Quoted(arg) + "; see --help");
    }
    // One dash or two mean the same, so "-root" and "--root" are one option. A bare "--" leaves an
    // empty name.
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::optional<std::string_view> inlineValue;
    // Only the first equals sign splits, so a value may contain others. "--display=" still counts
    // as having a value, an empty one.
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      inlineValue = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    // The value of an option that takes one: after "=", or the next argument.
    const auto value = [&]() -> std::optional<std::string_view> {
      if (inlineValue) {
        return inlineValue;
      }
      if (i + 1 < args.size()) {
        // Moves the loop's own index on, so the value is not read again as an option; call this at
        // most once per option. The next argument is taken even if it starts with a dash:
        // "--background --root" fails as a bad background.
        return args[++i];
      }
      return std::nullopt;
    };
    // Sets the target only when no value was attached; even an empty one, as in "--root=", is
    // refused.
    const auto flag = [&](bool& target) {
      if (inlineValue) {
        return false;
      }
      target = true;
      return true;
    };

    // Help returns at once, so arguments after it are never checked, though a bad one before it
    // has already failed.
    if (name == "help" || name == "h") {
      result.action = CommandLine::Action::Help;
      return result;
    }
    if (name == "root" || name == "window") {
      bool given = false;
      if (!flag(given)) {
        return Failure("--" + std::string(name) + " takes no value");
      }
      // The last of the two options decides.
      root = name == "root";
      continue;
    }
    if (name == "install" || name == "sync" || name == "fps" || name == "add-to-list" ||
        name == "enable-in-list" || name == "remove-from-list") {
      bool given = false;
      if (!flag(given)) {
        return Failure("--" + std::string(name) + " takes no value");
      }
      if (name == "sync") {
        options.sync = true;
      } else if (name == "fps") {
        options.showFps = true;
      } else if (name == "add-to-list") {
        listJob = CommandLine::Action::AddToList;
      } else if (name == "enable-in-list") {
        listJob = CommandLine::Action::EnableInList;
      } else if (name == "remove-from-list") {
        listJob = CommandLine::Action::RemoveFromList;
      }
      continue;
    }
    if (name == "mono") {
      return Failure("--mono is not offered: the crystals keep their colours on every display");
    }
    if (name == "delay") {
      return Failure("--delay is not offered: --speed sets the pace of the crystals");
    }
    if (name == "visual") {
      const auto text = value();
      // A missing value and an unreadable one both end as no choice, so one message covers them.
      const auto choice = text ? ParseVisual(*text) : std::nullopt;
      if (!choice) {
        return Failure("--visual takes default, TrueColor or a visual id");
      }
      options.visual = *choice;
      continue;
    }
    if (name == "geometry") {
      const auto text = value();
      options.geometry = text ? ParseGeometry(*text) : std::nullopt;
      if (!options.geometry) {
        return Failure("--geometry takes WIDTHxHEIGHT, +X+Y or both, such as 640x480+0+0");
      }
      continue;
    }
    if (name == "fullscreen") {
      if (!flag(options.fullscreen)) {
        return Failure("--fullscreen takes no value");
      }
      continue;
    }
    if (name == "window-id") {
      const auto text = value();
      givenWindow = text ? ParseWindowId(*text) : std::nullopt;
      if (!givenWindow) {
        return Failure("--window-id takes a window id, decimal or hexadecimal with 0x");
      }
      continue;
    }
    if (name == "display") {
      const auto text = value();
      // An empty name is refused because RunHack takes an empty string to mean the default
      // display.
      if (!text || text->empty()) {
        return Failure("--display takes a display name, such as :0");
      }
      options.display = std::string(*text);
      continue;
    }
    if (name == "background") {
      const auto text = value();
      // A missing value equals neither word and so falls through to the error.
      if (text == "black") {
        options.blackBackground = true;
      } else if (text == "desktop") {
        options.blackBackground = false;
      } else {
        return Failure("--background takes black or desktop");
      }
      continue;
    }
    bool known = false;
    // The table is searched after the fixed names, so a setting that shared one of those names
    // would never be reached.
    for (const NumberSetting& setting : kNumberSettings) {
      if (name != setting.name) {
        continue;
      }
      const auto text = value();
      const auto number = text ? ParseInteger(*text, kNumberSyntax) : std::nullopt;
      if (!number || !setting.Holds(*number)) {
        return Failure(RangeError(setting));
      }
      // Stored only once the number has been read and accepted by the setting, so a repeated
      // option replaces the earlier value.
      options.numbers[setting] = *number;
      known = true;
      break;
    }
    if (!known) {
      return Failure("unknown option " + Quoted(arg) + "; see --help");
    }
  }

  // The list jobs draw nothing, so they leave before the target is settled, and a malformed window
  // id in the environment cannot stop them. The other arguments have still been checked.
  if (listJob) {
    result.action = *listJob;
    return result;
  }
  // The daemon names its window in the environment, whether or not it also passes --root.
  if (givenWindow) {
    // A window id on the command line outranks the environment's. The environment's value is then
    // not parsed; its presence alone tells that the daemon runs the hack.
    options.target = DrawTarget::GivenWindow;
    options.windowId = *givenWindow;
    options.daemonRuns = saverWindow.has_value();
  } else if (saverWindow) {
    const auto id = ParseWindowId(*saverWindow);
    if (!id) {
      return Failure("XSCREENSAVER_WINDOW is not a window id: " + Quoted(*saverWindow));
    }
    options.target = DrawTarget::SaverWindow;
    options.windowId = *id;
  } else if (root) {
    options.target = DrawTarget::SaverWindow;
    // Parsing never yields 0, so this value cannot be mistaken for a window named by the
    // environment.
    options.windowId = 0;
  }
  return result;
}

std::string UsageText() {
  std::string text =
      "Usage: vintrella [options]\n"
      "Pale grey-blue crystals pile up on the screen, one a tick, until the screen is wiped.\n"
      "\n"
      "Where it draws:\n"
      "  --root                draw on the root window, or on $XSCREENSAVER_WINDOW when set\n"
      "  --window-id ID        draw on an existing window (decimal, or hexadecimal with 0x)\n"
      "  --window              in a window of our own (the default); it ends when closed, or\n"
      "                        on q or Escape\n"
      "  --fullscreen          our own window covering the screen, as the saver: it ends on a\n"
      "                        key, a mouse button, or a mouse move of more than 5 pixels\n"
      "  --geometry WxH+X+Y    our own window's size and place (default 800x600+0+0)\n"
      "  --visual V            our own window's visual: default, TrueColor or a visual id\n"
      "  --display NAME        the X display (default: $DISPLAY)\n"
      "  --fps                 show the frame rate in the corner\n"
      "  --sync                wait for the server after every request (to debug)\n"
      "  --install             taken, and without effect\n"
      "\n"
      "What it draws:\n";
  for (const NumberSetting& setting : kNumberSettings) {
    std::string line = "  --" + std::string(setting.name) + " N";
    // Pads to column 24, where the descriptions in the fixed text begin. resize also cuts, so a
    // setting name longer than 18 characters would lose the end of its line.
    line.resize(24, ' ');
    line += std::to_string(setting.min) + " .. " + std::to_string(setting.max);
    text += line;
    text += " (default " + std::to_string(setting.fallback) + ")\n";
  }
  text +=
      "  --background B        black, or desktop: a still picture of the screen at the start;\n"
      "                        when XScreenSaver runs it, the desktop or one of your images\n"
      "                        as its Advanced settings allow, else black (default black)\n"
      "\n"
      "Setting it up:\n"
      "  --add-to-list         add \"vintrella --root\" to the programs list of ~/.xscreensaver\n"
      "  --enable-in-list      the same, and switch on an entry that is switched off\n"
      "  --remove-from-list    take every vintrella entry out of that list\n"
      "\n"
      "A tick comes every 1001 - 40 x speed milliseconds, and never sooner than 10 ms after\n"
      "the last, as on Windows; a screen holds count + 1 crystals.\n"
      "--mono and --delay are not offered: the crystals keep their colours, and --speed sets\n"
      "the pace.\n";
  return text;
}
