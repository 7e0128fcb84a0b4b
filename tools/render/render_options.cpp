/*
 * Turns the argument list into a RenderCommand and composes the help text. The parser looks for
 * --help first, then walks the arguments once, resolving each name to a number's field, a text
 * value or a flag, and checks what depends on several options after the walk, so their order does
 * not matter. Parser and help both go through kNumberSettings and take its drawn entries, so an
 * entry added there gets its option and its help line with no change here.
 */
#include "render_options.h"

#include <cctype>
#include <optional>
#include <set>

#include "int_text.h"

namespace {

// The command's own numbers, each bound to its field. The saver's settings that change the
// pixels come from the table and go to RenderOptions::numbers.
struct NumberOption {
  NumberSetting setting;
  // A function rather than a pointer, so that the table can be constant while the options it
  // reaches into are made anew by each parse.
  std::int32_t& (*field)(RenderOptions&);
};

constexpr NumberOption kOwnNumberOptions[] = {
    {{.name = "width", .min = kRenderSideMin, .max = kRenderSideMax},
     [](RenderOptions& o) -> std::int32_t& { return o.width; }},
    {{.name = "height", .min = kRenderSideMin, .max = kRenderSideMax},
     [](RenderOptions& o) -> std::int32_t& { return o.height; }},
    {{.name = "ticks", .min = 0, .max = kRenderTicksMax},
     [](RenderOptions& o) -> std::int32_t& { return o.ticks; }},
};

// The option's number setting and where its value goes, or none when it takes no number.
struct NumberTarget {
  // Both pointers are set or both are null; value points into the options passed to
  // NumberOptionNamed and lives no longer than they do.
  const NumberSetting* setting = nullptr;
  std::int32_t* value = nullptr;
};

NumberTarget NumberOptionNamed(std::string_view name, RenderOptions& options) {
  if (!name.starts_with("--")) {
    return {};
  }
  name.remove_prefix(2);
  for (const NumberOption& option : kOwnNumberOptions) {
    if (name == option.setting.name) {
      return {&option.setting, &option.field(options)};
    }
  }
  for (const NumberSetting& setting : kNumberSettings) {
    // A setting that is not drawn is passed over, so its name ends up reported as an unknown
    // option.
    if (setting.drawn && name == setting.name) {
      return {&setting, &options.numbers[setting]};
    }
  }
  return {};
}

// Decimal digits, with a minus sign at most.
constexpr IntegerSyntax kNumberSyntax{};

// The action stays at its default, which has to be Fail for RunRender to print the error.
RenderCommand Fail(std::string error) {
  RenderCommand command;
  command.error = std::move(error);
  return command;
}

}  // namespace

RenderCommand ParseRenderArgs(std::span<const std::string_view> args) {
  // Help wins wherever it stands, even beside bad arguments or in the place of a value, as in
  // --output --help.
  for (const std::string_view arg : args) {
    if (arg == "--help") {
      RenderCommand command;
      command.action = RenderCommand::Action::Help;
      return command;
    }
  }
  RenderOptions options;
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    const NumberTarget number = NumberOptionNamed(name, options);
    const bool takesValue =
        number.setting != nullptr || name == "--background" || name == "--output";
    if (!takesValue && name != "--every" && name != "--quiet") {
      return Fail(name.starts_with("-") ? "unknown option " + std::string(name)
                                        : "unexpected argument '" + std::string(name) + "'");
    }
    // Names are recorded as they are met, before their values are read; the check for required
    // options below relies on the same set.
    if (!seen.insert(name).second) {
      return Fail(std::string(name) + " is given twice");
    }
    if (!takesValue) {
      (name == "--every" ? options.every : options.quiet) = true;
      continue;
    }
    if (i + 1 == args.size()) {
      return Fail(std::string(name) + " needs a value");
    }
    // The next argument is taken as the value whatever it looks like: --output --every names a
    // path "--every" and does not set the flag.
    const std::string_view value = args[++i];
    if (number.setting != nullptr) {
      const NumberSetting& setting = *number.setting;
      const auto parsed = ParseInteger(value, kNumberSyntax);
      if (!parsed || !setting.Holds(*parsed)) {
        return Fail(std::string(name) + " takes a whole number from " +
                    std::to_string(setting.min) + " to " + std::to_string(setting.max) + ", not '" +
                    std::string(value) + "'");
      }
      *number.value = *parsed;
    } else if (value.empty()) {
      return Fail(std::string(name) +
                  (name == "--output" ? " needs a path" : " takes black or a PNG file"));
    } else if (name == "--background") {
      // Black is stored as the empty path, which Render takes as no picture; that is why an empty
      // value is refused above. A file really called black can be given as ./black.
      options.picture = value == "black" ? "" : std::string(value);
    } else {
      options.output = value;
    }
  }
  for (const std::string_view required : {"--width", "--height", "--output"}) {
    if (!seen.contains(required)) {
      return Fail(std::string(required) + " is missing");
    }
  }
  // Checked after the loop because --ticks may come before or after --every. The bound keeps the
  // names from TickFile at four digits.
  if (options.every && options.ticks > kRenderEveryTicksMax) {
    return Fail("with --every, --ticks goes up to " + std::to_string(kRenderEveryTicksMax) +
                ", not " + std::to_string(options.ticks));
  }
  RenderCommand command;
  command.action = RenderCommand::Action::Render;
  command.options = std::move(options);
  return command;
}

std::string RenderUsage() {
  constexpr std::size_t kUsageIndent = 26;  // where an option's text starts
  constexpr std::size_t kUsageWidth = 99;   // as the rest of the text
  std::string synopsis;
  std::string settings;
  for (const NumberSetting& setting : kNumberSettings) {
    if (!setting.drawn) {
      continue;
    }
    const std::string option = "--" + std::string(setting.name) + " N";
    synopsis += " [" + option + "]";
    std::string line = "  " + option;
    // Pads the option to the text column, but would cut a longer one: a name may have 19
    // characters at most to keep a blank before the text.
    line.resize(kUsageIndent, ' ');
    std::string label(setting.label);
    if (!label.empty()) {
      // The cast matters because tolower is undefined for a negative char other than EOF.
      label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
    }
    std::string text = label + ": " + std::to_string(setting.min) + " to " +
                       std::to_string(setting.max) + ", default " +
                       std::to_string(setting.fallback);
    // Continued under the first line's text when it runs past the width.
    while (line.size() + text.size() > kUsageWidth) {
      // With 26 columns taken, 73 are left for text. The search starts at index 73, since a space
      // there ends a piece of exactly 73 characters and is itself dropped by the erase below.
      const std::size_t space = text.rfind(' ', kUsageWidth - line.size());
      // With no space to break at, the rest goes out on one overlong line; going on would never
      // shorten the text.
      if (space == std::string::npos || space == 0) {
        break;
      }
      settings += line + text.substr(0, space) + "\n";
      text.erase(0, space + 1);
      line.assign(kUsageIndent, ' ');
    }
    settings += line + text + "\n";
  }
  // The limits and defaults in this fixed text are written by hand, unlike those of the settings
  // above, so a change to the constants behind --width, --height or --ticks must be repeated here.
  return "Usage: vintrella-render --width W --height H" + synopsis + R"(
                       [--background black|PICTURE.png] [--ticks K] [--every] [--quiet]
                       --output PATH

Renders the Vintrella screen saver's screen as a fresh run of the saver shows it, pixel for pixel,
on a screen of W x H pixels with these settings.

  --width W, --height H   the screen's size in pixels, 1 to 16384
)" + settings +
         R"(  --background B          black (the default), or a PNG picture of W x H pixels that the saver
                          starts from and wipes back to, as it does with the desktop
  --ticks K               how many ticks to run, 0 to 1000000, default 1; tick 0 is the start,
                          each tick adds one crystal (wiping first when the screen is full)
  --every                 PATH is a folder (made if missing) that receives 0000.png, the start,
                          and one PNG after every tick up to K (K at most 9999)
  --output PATH           the PNG to write (8-bit RGB), or the folder with --every; a file
                          there is replaced whole or left as it was, never half-written
  --quiet                 no progress bar (one is drawn only when the error output is a terminal)
  --help                  this text

A screen holds count + 1 crystals. The saver's speed sets only the time between ticks, never the
pixels: it has no option here.
Exit status: 0 when the pictures are written, 2 for a bad argument or an unreadable picture,
1 when an output cannot be written or memory runs out.
)";
}
