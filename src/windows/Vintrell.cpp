// The program's entry: picks the run mode from the command-line switch, keeps a second copy from
// running, creates both forms in the order the mode needs and runs the message loop.
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>

#include "SSUCfg.h"
#include "SSUMain.h"
#include "run_mode.h"

namespace {

// The system-wide marker that one copy runs; also the application's title.
constexpr char kInstanceName[] = "Vintrella Screen Saver";
constexpr wchar_t kTitle[] = L"Vintrella Screen Saver";

// Owns a kernel handle that may be zero (creation failed).
class KernelHandle {
 public:
  KernelHandle() = default;
  explicit KernelHandle(HANDLE handle) : handle_(handle) {}
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;
  KernelHandle& operator=(KernelHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  ~KernelHandle() { Close(); }

  explicit operator bool() const { return handle_ != nullptr; }
  void Close() {
    if (handle_ != nullptr) {
      CloseHandle(handle_);
      handle_ = nullptr;
    }
  }

 private:
  HANDLE handle_ = nullptr;
};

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
// Zero when the marker could not be created: the guard is then skipped. Closed when the loop
// ends; on the early ends it goes with the process.
KernelHandle InstanceMapping;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ModeParam = MakeModeParam(FirstCommandLineArgument());

  // Never written or read: only its existence tells a second copy that one runs.
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, kInstanceName);
  const DWORD error = GetLastError();
  InstanceMapping = KernelHandle(mapping);
  if (InstanceMapping && error == ERROR_ALREADY_EXISTS) {
    return 0;
  }

  // The form created first becomes the main window; the other one stays hidden.
  switch (RunModeFor(ModeParam)) {
    case RunMode::EndAtOnce:
      return 0;
    case RunMode::Saver:
      forms::Application.CreateForm(ScreenSaverForm);
      forms::Application.CreateForm(ConfigForm);
      break;
    case RunMode::Configuration:
      forms::Application.CreateForm(ConfigForm);
      forms::Application.CreateForm(ScreenSaverForm);
      break;
  }
  forms::Application.SetTitle(kTitle);
  forms::Application.Run();

  InstanceMapping.Close();
  return 0;
}
