// The switch-to-mode table fed from any command line, split as the system splits it: the input is
// the command line as 16-bit units.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "fuzz_check.h"
#include "run_mode.h"

namespace {

bool NeedsQuotes(const std::wstring& argument) {
  return argument.empty() || argument.find_first_of(L" \t\"") != std::wstring::npos;
}

// Quotes an argument so that the split gives it back whole: backslashes are doubled only where a
// quote follows them.
std::wstring Quoted(const std::wstring& argument) {
  if (!NeedsQuotes(argument)) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L'"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A command line ends at its first NUL, as the system hands it over.
  std::wstring line = fuzz::WideUnits(data, size);
  line.resize(std::min(line.size(), line.find(L'\0')));
  const std::vector<std::wstring> arguments = SplitCommandLine(line);
  FUZZ_CHECK(!arguments.empty());
  std::size_t characters = 0;
  for (const std::wstring& a : arguments) {
    characters += a.size();
  }
  FUZZ_CHECK(characters <= line.size());

  std::vector<const wchar_t*> argv;
  for (const std::wstring& a : arguments) {
    argv.push_back(a.c_str());
  }
  const std::wstring_view first = FirstArgument(static_cast<int>(argv.size()), argv.data());
  FUZZ_CHECK(first == (arguments.size() > 1 ? std::wstring_view(arguments[1]) : L""));

  // ModeParam: the argument with a .. z upper-cased and nothing else changed.
  const std::wstring modeParam = MakeModeParam(first);
  FUZZ_CHECK(modeParam.size() == first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    const wchar_t c = first[i];
    FUZZ_CHECK(modeParam[i] == (c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c));
  }

  // The table compares the whole text.
  const RunMode mode = RunModeFor(modeParam);
  const RunMode expected = modeParam == L"/S"                         ? RunMode::Saver
                           : modeParam == L"/P" || modeParam == L"/A" ? RunMode::EndAtOnce
                                                                      : RunMode::Configuration;
  FUZZ_CHECK(mode == expected);

  // Pure ASCII reads the same through the narrow forms.
  bool ascii = true;
  std::string narrow;
  for (wchar_t c : first) {
    ascii = ascii && c < 0x80;
    narrow += static_cast<char>(c);
  }
  if (ascii) {
    const std::string narrowParam = MakeModeParam(std::string_view(narrow));
    FUZZ_CHECK(narrowParam.size() == modeParam.size());
    FUZZ_CHECK(RunModeFor(narrowParam) == mode);
  }

  // Quoting the arguments again and splitting the result gives them back.
  std::wstring rebuilt = L"Vintrell.scr";
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    rebuilt += L' ' + Quoted(arguments[i]);
  }
  std::vector<std::wstring> again = SplitCommandLine(rebuilt);
  again[0] = arguments[0];
  FUZZ_CHECK(again == arguments);
  return 0;
}
