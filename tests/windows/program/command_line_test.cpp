// The entry takes its switch from the system's CommandLineToArgvW; the core's split, which the
// tools and the fuzz harness use away from Windows, must give the same arguments and so the same
// run mode, for any command line.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "command_line.h"
#include "run_mode.h"

namespace {

struct LocalFreeDeleter {
  void operator()(LPWSTR* block) const { LocalFree(block); }
};

std::vector<std::wstring> SystemSplit(const std::wstring& line) {
  int argc = 0;
  const std::unique_ptr<LPWSTR[], LocalFreeDeleter> argv(CommandLineToArgvW(line.c_str(), &argc));
  if (!argv) {
    throw std::runtime_error("CommandLineToArgvW failed");
  }
  return std::vector<std::wstring>(argv.get(), argv.get() + argc);
}

RunMode ModeOf(const std::vector<std::wstring>& arguments) {
  std::vector<const wchar_t*> argv;
  for (const std::wstring& a : arguments) {
    argv.push_back(a.c_str());
  }
  return RunModeFor(MakeModeParam(FirstArgument(static_cast<int>(argv.size()), argv.data())));
}

// Lines made mostly of what the split treats specially: blanks, quotes, backslashes, and the
// letters of the switches.
std::wstring RandomLine(std::mt19937& random) {
  static const std::wstring kAlphabet = L"  \t\"\"\"\\\\\\//sSpPaAcC:09-x\u0405\u0422\u00A0\n\r\v";
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::wstring line;
  for (int n = length(random); n > 0; --n) {
    line += kAlphabet[pick(random)];
  }
  return line;
}

TEST(CommandLineTest, CoreSplitAgreesWithTheSystem) {
  std::mt19937 random(11);
  int mismatches = 0;
  for (int i = 0; i < 50000 && mismatches < 10; ++i) {
    const std::wstring line = RandomLine(random);
    std::vector<std::wstring> system = SystemSplit(line);
    std::vector<std::wstring> core = SplitCommandLine(line);
    if (line.empty()) {
      core[0] = system.at(0);  // the system names the module there
    }
    if (system != core || ModeOf(system) != ModeOf(core)) {
      ++mismatches;
      ADD_FAILURE() << "line " << ::testing::PrintToString(line) << "\n  system "
                    << ::testing::PrintToString(system) << "\n  core   "
                    << ::testing::PrintToString(core);
    }
  }
}

}  // namespace
