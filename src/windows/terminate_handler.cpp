// The program's terminate handler. The C++ runtime's default one prints the demangled type of an
// escaping exception to standard error, which a windowed program does not have, and brings the
// whole demangler into the binary for it. This one, linked in its place, ends the process the same
// way without a word: the form layer wraps every handler call, so nothing is meant to escape.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx
