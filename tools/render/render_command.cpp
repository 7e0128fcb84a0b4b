/*
 * Carries a command line through to PNG files and an exit status. RunRender answers help and bad
 * arguments itself and hands a render request to Render, which loads the background, makes the
 * folder for --every and writes pictures from the callback it gives RenderScreens. The progress
 * bar shares err with the messages, so it is ended before an error that comes up during rendering
 * is printed.
 */
#include "render_command.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "png_file.h"
#include "render_options.h"
#include "render_progress.h"
#include "render_screen.h"

namespace {

constexpr std::string_view kProgram = "vintrella-render: ";

// The file of tick n in an --every folder: 0000.png for the start.
std::filesystem::path TickFile(const std::filesystem::path& folder, std::int32_t tick) {
  // Zeros pad the number to four digits, so names sort in tick order up to 9999: tick 7 gives
  // 0007.png.
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", static_cast<int>(tick));
  return folder / name;
}

int Render(const RenderOptions& o, std::ostream& err, RenderProgress& progress) {
  std::optional<Surface> picture;
  // An empty path stands for black. The picture is read before the folder is made, so a bad
  // picture leaves no new folder behind.
  if (!o.picture.empty()) {
    PngReadResult read = ReadPng(o.picture, {o.width, o.height, kRenderSideMax});
    if (!read.surface) {
      err << kProgram << read.error << '\n';
      return kRenderExitBadInput;
    }
    picture = std::move(read.surface);
  }
  const std::filesystem::path output(o.output);
  if (o.every) {
    std::error_code fault;
    std::filesystem::create_directories(output, fault);
    if (fault) {
      err << kProgram << "cannot make the folder " << o.output << ": " << fault.message() << '\n';
      return kRenderExitWriteFailed;
    }
  }
  std::optional<std::string> failure;
  std::int32_t written = 0;
  RenderScreens(o.width, o.height, o.Screen(), picture ? &*picture : nullptr, o.ticks,
                [&](std::int32_t tick, const Surface& screen) {
                  if (o.every) {
                    failure = WritePng(TickFile(output, tick), screen);
                    written += failure ? 0 : 1;
                  } else if (tick == o.ticks) {
                    failure = WritePng(output, screen);
                  }
                  // A tick counts as reached once its file, if it has one, is in place.
                  if (!failure) {
                    progress.Reached(tick);
                  }
                  return !failure;
                });
  if (failure) {
    progress.End();
    err << kProgram << *failure;
    if (o.every) {
      // Tick 0 has a file too, hence the + 1: with --ticks 3, a failure at tick 2 reports 2 of 4.
      err << " (" << written << " of " << o.ticks + 1 << " files written, each complete)";
    }
    err << '\n';
    return kRenderExitWriteFailed;
  }
  return kRenderExitOk;
}

}  // namespace

int RunRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
  const RenderCommand command = ParseRenderArgs(args);
  if (command.action == RenderCommand::Action::Help) {
    out << RenderUsage();
    return kRenderExitOk;
  }
  if (command.action == RenderCommand::Action::Fail) {
    err << kProgram << command.error << " (see --help)\n";
    return kRenderExitBadInput;
  }
  const RenderOptions& o = command.options;
  // Declared outside the try so that the handler can still end the bar.
  RenderProgress progress(err, o.ticks, errIsTerminal && !o.quiet);
  try {
    return Render(o, err, progress);
  } catch (const std::bad_alloc&) {
    progress.End();
    err << kProgram << "out of memory for a screen of " << o.width << "×" << o.height << '\n';
    return kRenderExitWriteFailed;
  }
}
