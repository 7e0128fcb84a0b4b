// vintrella-render as a whole: the arguments in, the PNG files out, the exit status back.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

inline constexpr int kRenderExitOk = 0;
inline constexpr int kRenderExitWriteFailed = 1;  // also when memory runs out
inline constexpr int kRenderExitBadInput = 2;     // a bad argument or an unreadable picture

// Runs the command on the arguments after the program's name: the usage goes to out, a one-line
// error to err. When err is a terminal, a progress bar is drawn there too, unless --quiet.
int RunRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
              bool errIsTerminal = false);
