// A command line split into arguments as the system's CommandLineToArgvW splits it, for the tools
// and tests that need the program's view of a command line away from Windows. Portable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments, the program's name first. The name runs to the next space or tab, or, when the
// line starts with a quote, to the next quote, with no escapes. After it, spaces and tabs outside
// quotes separate arguments; 2n backslashes before a quote give n and the quote opens or closes a
// quoted part, 2n + 1 give n and a literal quote; in a run of quotes every third is a literal one
// and the run ends outside quotes when it closed them. Other backslashes are kept as they are.
// An empty line gives one empty name (the system puts the module's path there).
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);
