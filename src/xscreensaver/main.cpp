// vintrella: the Linux XScreenSaver hack. The same crystals as the Windows saver on a screen of
// the same size, drawn by the same core.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "add_to_list.h"
#include "hack.h"
#include "hack_options.h"
#include "stop_signals.h"
#include "x_error_trap.h"

namespace {

int Run(int argc, char** argv, StopSignals& stopSignals) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::optional<std::string_view> saverWindow;
  if (const char* value = std::getenv("XSCREENSAVER_WINDOW")) {
    saverWindow = value;
  }
  const CommandLine commandLine = ParseCommandLine(args, saverWindow);
  switch (commandLine.action) {
    case CommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::AddToList:
    case CommandLine::Action::EnableInList:
    case CommandLine::Action::RemoveFromList: {
      // A job of its own, which draws nothing.
      const char* home = std::getenv("HOME");
      const passwd* user = home == nullptr ? getpwuid(getuid()) : nullptr;
      const ListJob job = commandLine.action == CommandLine::Action::AddToList ? ListJob::kAdd
                          : commandLine.action == CommandLine::Action::EnableInList
                              ? ListJob::kEnable
                              : ListJob::kRemove;
      return EditProgramList(job, home != nullptr ? home : user != nullptr ? user->pw_dir : "");
    }
    case CommandLine::Action::Fail:
      std::fprintf(stderr, "vintrella: %s\n", commandLine.error.c_str());
      return kCommandLineErrorStatus;
    case CommandLine::Action::Run:
      break;
  }
  const HackEnd end = RunHack(commandLine.options, stopSignals);
  if (end.signal != 0) {
    stopSignals.DieOf(end.signal);
  }
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  // First, so that a stop that comes while we start up waits for the event loop.
  StopSignals stopSignals;
  // Before any display is opened and until the last is closed: a server that goes at any moment
  // gets our one line, never Xlib's.
  const LostConnectionHandler lostConnection;
  try {
    return Run(argc, argv, stopSignals);
  } catch (const std::bad_alloc&) {
    // Everything of ours is freed on the way here.
    std::fputs("vintrella: out of memory\n", stderr);
    return 1;
  }
}
