// The program's entry: picks the run mode from the command-line switch, keeps a second copy from
// running, creates both forms in the order the mode needs and runs the message loop.
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>

#include "Startup.h"
#include "forms/Application.h"
#include "forms/Win32Util.h"
#include "run_mode.h"

namespace {

// The system-wide marker that one copy runs.
constexpr char kInstanceName[] = "Vintrella Screen Saver";

struct LocalFreeDeleter {
  void operator()(LPWSTR* block) const { LocalFree(block); }
};

// The first argument after the program's own name, as the system splits the command line.
std::wstring FirstCommandLineArgument() {
  int argc = 0;
  const std::unique_ptr<LPWSTR[], LocalFreeDeleter> argv(
      CommandLineToArgvW(GetCommandLineW(), &argc));
  if (!argv) {
    return {};
  }
  return std::wstring(FirstArgument(argc, argv.get()));
}

}  // namespace

// The switch, upper-cased; compared as a whole.
std::wstring ModeParam;
// Empty when the marker could not be created: the guard is then skipped. Closed when the loop
// ends; on the early ends it goes with the process.
forms::UniqueHandle InstanceMapping;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ModeParam = MakeModeParam(FirstCommandLineArgument());

  // Never written or read: only its existence tells a second copy that one runs.
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, kInstanceName);
  const DWORD error = GetLastError();
  InstanceMapping = forms::UniqueHandle(mapping);
  if (InstanceMapping && error == ERROR_ALREADY_EXISTS) {
    return 0;
  }

  // The form created first becomes the main window; the other one stays hidden.
  if (!CreateForms(RunModeFor(ModeParam))) {
    return 0;
  }
  forms::Application.Run();

  InstanceMapping.Reset();
  return 0;
}
