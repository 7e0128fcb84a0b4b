/*
 * Turns the argument list into a RenderCommand that asks for help, carries an error or holds
 * complete options. ParseRenderArgs looks for --help first, then walks the arguments once from
 * left to right, using a table that ties each numeric option to its range and field. Checks that
 * need the whole command line, for required options and for the tick limit with --every, come
 * after the walk. The first problem found ends the parse.
 */
#include "render_options.h"

#include <optional>
#include <set>

#include "int_text.h"
#include "setting_table.h"

namespace {

// The numbers the command takes, each bound to its field: the saver's settings, and the
// command's own.
struct NumberOption {
  NumberSetting setting;
  // Gives the field to write in a given RenderOptions; lambdas without captures convert to this
  // pointer, which lets the table be constexpr.
  std::int32_t& (*field)(RenderOptions&);
};

constexpr NumberOption kNumberOptions[] = {
    {{.name = "width", .min = kRenderSideMin, .max = kRenderSideMax},
     [](RenderOptions& o) -> std::int32_t& { return o.width; }},
    {{.name = "height", .min = kRenderSideMin, .max = kRenderSideMax},
     [](RenderOptions& o) -> std::int32_t& { return o.height; }},
    {kCountSetting, [](RenderOptions& o) -> std::int32_t& { return o.count; }},
    {kSizeSetting, [](RenderOptions& o) -> std::int32_t& { return o.size; }},
    {{.name = "ticks", .min = 0, .max = kRenderTicksMax},
     [](RenderOptions& o) -> std::int32_t& { return o.ticks; }},
};

// Decimal digits, with a minus sign at most.
constexpr IntegerSyntax kNumberSyntax{};

// Sets only the error: the action stays at RenderCommand's default, which must be Fail for
// RunRender to print the message.
RenderCommand Fail(std::string error) {
  RenderCommand command;
  command.error = std::move(error);
  return command;
}

}  // namespace

RenderCommand ParseRenderArgs(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    // Help wins over any mistake elsewhere, and even where a value is expected: "--width abc
    // --help" and "--output --help" both give the usage.
    if (arg == "--help") {
      RenderCommand command;
      command.action = RenderCommand::Action::Help;
      return command;
    }
  }
  RenderOptions options;
  // Names as typed, dashes included; serves both the duplicate check and the search for required
  // options.
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    const NumberOption* number = nullptr;
    for (const NumberOption& option : kNumberOptions) {
      // The prefix test must come first, since substr(2) throws on a name shorter than two
      // characters. The rest must match whole, so "--width=640" is an unknown option.
      number = name.starts_with("--") && name.substr(2) == option.setting.name ? &option : number;
    }
    const bool takesValue = number != nullptr || name == "--background" || name == "--output";
    if (!takesValue && name != "--every") {
      return Fail(name.starts_with("-") ? "unknown option " + std::string(name)
                                        : "unexpected argument '" + std::string(name) + "'");
    }
    // A repeat is refused even with the same value, so no option silently overrides an earlier
    // one.
    if (!seen.insert(name).second) {
      return Fail(std::string(name) + " is given twice");
    }
    if (!takesValue) {
      options.every = true;
      continue;
    }
    if (i + 1 == args.size()) {
      return Fail(std::string(name) + " needs a value");
    }
    // Taken as it stands, even if it looks like an option: "--output --every" writes to a path
    // called "--every" and does not switch on every.
    const std::string_view value = args[++i];
    if (number != nullptr) {
      const NumberSetting& setting = number->setting;
      const auto parsed = ParseInteger(value, kNumberSyntax);
      if (!parsed || !setting.Holds(*parsed)) {
        return Fail(std::string(name) + " takes a whole number from " +
                    std::to_string(setting.min) + " to " + std::to_string(setting.max) + ", not '" +
                    std::string(value) + "'");
      }
      number->field(options) = *parsed;
    } else if (value.empty()) {
      // An empty background has to be refused here because Render takes an empty picture path to
      // mean black.
      return Fail(std::string(name) +
                  (name == "--output" ? " needs a path" : " takes black or a PNG file"));
    } else if (name == "--background") {
      // A file that is itself called black can be given as "./black".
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
  // Waits until the loop is done because --every and --ticks may come in either order.
  if (options.every && options.ticks > kRenderEveryTicksMax) {
    return Fail("with --every, --ticks goes up to " + std::to_string(kRenderEveryTicksMax) +
                ", not " + std::to_string(options.ticks));
  }
  RenderCommand command;
  command.action = RenderCommand::Action::Render;
  command.options = std::move(options);
  return command;
}

// The ranges and defaults in this text are typed by hand, so a change to the limits or to a
// default must be repeated here.
std::string_view RenderUsage() {
  return R"(Usage: vintrella-render --width W --height H [--count N] [--size S]
                       [--background black|PICTURE.png] [--ticks K] [--every] --output PATH

Renders the Vintrella screen saver's screen as a fresh run of the saver shows it, pixel for pixel,
on a screen of W x H pixels with these settings.

  --width W, --height H   the screen's size in pixels, 1 to 16384
  --count N               crystals before the screen is wiped (a screen holds N + 1): 1 to 500,
                          default 50
  --size S                the crystal size setting: 5 to 250, default 100
  --background B          black (the default), or a PNG picture of W x H pixels that the saver
                          starts from and wipes back to, as it does with the desktop
  --ticks K               how many ticks to run, 0 to 1000000, default 1; tick 0 is the start,
                          each tick adds one crystal (wiping first when the screen is full)
  --every                 PATH is a folder (made if missing) that receives 0000.png, the start,
                          and one PNG after every tick up to K (K at most 9999)
  --output PATH           the PNG to write (8-bit RGB), or the folder with --every
  --help                  this text

The saver's speed sets only the time between ticks, never the pixels: it has no option here.
Exit status: 0 when the pictures are written, 2 for a bad argument or an unreadable picture,
1 when an output cannot be written.
)";
}
