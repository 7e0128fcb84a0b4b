// The C++ runtime's per-thread parts, for a program that runs on one thread. The runtime keeps
// its exception state per thread through emulated thread-local storage, and guards the first use
// of each function-local static with locks; both bring winpthread's threads, conditions and the
// TLS emulation into the binary. Linked in their place, these do the same on the one thread.
#include <cxxabi.h>
#include <cstdlib>

namespace __cxxabiv1 {

// The runtime's exception state: the exceptions being handled and how many are in flight.
struct __cxa_eh_globals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

namespace {
__cxa_eh_globals exceptionState;
}  // namespace

extern "C" {

__cxa_eh_globals* __cxa_get_globals() noexcept {
  return &exceptionState;
}

__cxa_eh_globals* __cxa_get_globals_fast() noexcept {
  return &exceptionState;
}

// A static's guard: its first byte says the static is made, the second that it is being made.
// A static whose making uses itself is a fault, as the runtime's own guard treats it.
int __cxa_guard_acquire(__guard* guard) {
  auto* bytes = reinterpret_cast<unsigned char*>(guard);
  if (bytes[0] != 0) {
    return 0;
  }
  if (bytes[1] != 0) {
    std::abort();
  }
  bytes[1] = 1;
  return 1;
}

void __cxa_guard_release(__guard* guard) noexcept {
  auto* bytes = reinterpret_cast<unsigned char*>(guard);
  bytes[0] = 1;
  bytes[1] = 0;
}

void __cxa_guard_abort(__guard* guard) noexcept {
  reinterpret_cast<unsigned char*>(guard)[1] = 0;
}

}  // extern "C"
}  // namespace __cxxabiv1
