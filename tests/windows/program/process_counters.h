// What a process holds, for the leak checks and the soak: its kernel handles and its working set.
#pragma once

#include <cstddef>

namespace program_test {

// The process's open kernel handles. Wine's GetProcessHandleCount answers 0, so they are counted
// from the system's handle list, NtQuerySystemInformation(SystemHandleInformation), when it does.
long KernelHandleCount();

// The process's working set in bytes (GetProcessMemoryInfo).
std::size_t WorkingSetBytes();

}  // namespace program_test
