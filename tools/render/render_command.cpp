#include "render_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "png_file.h"
#include "render_options.h"
#include "render_screen.h"

namespace {

constexpr std::string_view kProgram = "vintrella-render: ";

// The file of tick n in an --every folder: 0000.png for the start.
std::filesystem::path TickFile(const std::filesystem::path& folder, std::int32_t tick) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", static_cast<int>(tick));
  return folder / name;
}

}  // namespace

int RunRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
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
  std::optional<Surface> picture;
  if (!o.picture.empty()) {
    PngReadResult read = ReadPng(o.picture, o.width, o.height);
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
  RenderScreens(o.width, o.height, o.Screen(), picture ? &*picture : nullptr, o.ticks,
                [&](std::int32_t tick, const Surface& screen) {
                  if (o.every) {
                    failure = WritePng(TickFile(output, tick), screen);
                  } else if (tick == o.ticks) {
                    failure = WritePng(output, screen);
                  }
                  return !failure;
                });
  if (failure) {
    err << kProgram << *failure << '\n';
    return kRenderExitWriteFailed;
  }
  return kRenderExitOk;
}
