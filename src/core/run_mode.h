// The command-line switch and the run mode it selects.
#pragma once

#include <string>
#include <string_view>

enum class RunMode {
  Saver,          // "/S": the saver window first, as the main window
  Configuration,  // "/C", no argument, or anything else: the dialog first
  EndAtOnce,      // "/A" or "/P": no window at all
};

// The first command-line argument (after the program's own name), or empty when there is none.
std::string_view FirstArgument(int argc, const char* const* argv);
std::wstring_view FirstArgument(int argc, const wchar_t* const* argv);

// The argument upper-cased as a whole, ASCII letters a to z only; the value of ModeParam.
std::string MakeModeParam(std::string_view argument);
std::wstring MakeModeParam(std::wstring_view argument);

// The run mode for ModeParam, compared as a whole: no prefix matching, no splitting at ':'.
RunMode RunModeFor(std::string_view modeParam);
RunMode RunModeFor(std::wstring_view modeParam);
