// vintrella-render: the saver's screen after some ticks, as PNG files. See --help.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "render_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunRender(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
