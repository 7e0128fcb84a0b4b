#include "hack_options.h"

#include <array>
#include <charconv>

#include "int_text.h"

namespace {

// The number settings, each bound to its field.
struct NumberOption {
  const NumberSetting& setting;
  std::int32_t HackOptions::*value;
};

constexpr std::array kNumberOptions{
    NumberOption{kCountSetting, &HackOptions::count},
    NumberOption{kSizeSetting, &HackOptions::size},
    NumberOption{kSpeedSetting, &HackOptions::speed},
};

// Decimal digits with an optional sign, as a shell user writes them.
constexpr IntegerSyntax kNumberSyntax{.plus = true};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string RangeError(const NumberSetting& setting) {
  return "--" + std::string(setting.name) + " takes a whole number from " +
         std::to_string(setting.min) + " to " + std::to_string(setting.max);
}

CommandLine Failure(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::Fail;
  result.error = std::move(error);
  return result;
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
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
  std::optional<std::uint32_t> givenWindow;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') {
      return Failure("unexpected argument " + Quoted(arg) + "; see --help");
    }
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::optional<std::string_view> inlineValue;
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
        return args[++i];
      }
      return std::nullopt;
    };
    const auto flag = [&](bool& target) {
      if (inlineValue) {
        return false;
      }
      target = true;
      return true;
    };

    if (name == "help" || name == "h") {
      result.action = CommandLine::Action::Help;
      return result;
    }
    if (name == "root") {
      if (!flag(root)) {
        return Failure("--root takes no value");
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
      if (!text || text->empty()) {
        return Failure("--display takes a display name, such as :0");
      }
      options.display = std::string(*text);
      continue;
    }
    if (name == "background") {
      const auto text = value();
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
    for (const NumberOption& option : kNumberOptions) {
      if (name != option.setting.name) {
        continue;
      }
      const auto text = value();
      const auto number = text ? ParseInteger(*text, kNumberSyntax) : std::nullopt;
      if (!number || !option.setting.Holds(*number)) {
        return Failure(RangeError(option.setting));
      }
      options.*option.value = *number;
      known = true;
      break;
    }
    if (!known) {
      return Failure("unknown option " + Quoted(arg) + "; see --help");
    }
  }

  // The daemon names its window in the environment, whether or not it also passes --root.
  if (givenWindow) {
    options.target = DrawTarget::GivenWindow;
    options.windowId = *givenWindow;
  } else if (saverWindow) {
    const auto id = ParseWindowId(*saverWindow);
    if (!id) {
      return Failure("XSCREENSAVER_WINDOW is not a window id: " + Quoted(*saverWindow));
    }
    options.target = DrawTarget::SaverWindow;
    options.windowId = *id;
  } else if (root) {
    options.target = DrawTarget::SaverWindow;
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
      "  --fullscreen          without either, make our own window cover the screen\n"
      "  --display NAME        the X display (default: $DISPLAY)\n"
      "\n"
      "What it draws:\n";
  for (const NumberOption& option : kNumberOptions) {
    std::string line = "  --" + std::string(option.setting.name) + " N";
    line.resize(24, ' ');
    line += std::to_string(option.setting.min) + " .. " + std::to_string(option.setting.max);
    text += line;
    text += " (default " + std::to_string(option.setting.fallback) + ")\n";
  }
  text +=
      "  --background B        black, or desktop: a still picture of the screen at the start\n"
      "                        (default black)\n"
      "\n"
      "A tick comes every 1001 - 40 x speed milliseconds; a screen holds count + 1 crystals.\n"
      "In its own window it ends on a key, a mouse button, or a mouse move of more than 5 "
      "pixels.\n";
  return text;
}
