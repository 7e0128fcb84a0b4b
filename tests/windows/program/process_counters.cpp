/*
 * Measures the current process through the system's own counters and throws when a query fails.
 * The handle count first asks the documented call and falls back to walking the system-wide handle
 * list, keeping the entries owned by this process. Nothing is cached, so two calls can be compared
 * to see growth.
 */
#include "process_counters.h"

#include <windows.h>

#include <psapi.h>

#include <stdexcept>
#include <vector>

namespace program_test {

namespace {

// One entry of the SystemHandleInformation list (class 16), as the 32-bit system lays it out.
struct HandleEntry {
  ULONG ProcessId;
  UCHAR ObjectType;
  UCHAR Flags;
  USHORT Handle;
  PVOID Object;
  ACCESS_MASK Access;
};
struct HandleList {
  ULONG Count;
  // Declared with one element, but Count entries follow in the buffer.
  HandleEntry Entries[1];
};

constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

long CountFromSystemList() {
  const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) {
    throw std::runtime_error("ntdll has no NtQuerySystemInformation");
  }
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ULONG needed = 0;
    const LONG status =
        query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    // The list's size is not known beforehand and can change between calls, so the buffer doubles
    // from 64 KB until the list fits.
    if (status == kStatusInfoLengthMismatch) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) {
      throw std::runtime_error("NtQuerySystemInformation(SystemHandleInformation) failed");
    }
    break;
  }
  const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
  // The owner's id is 32 bits under Wine; the low 16 bits of it on Windows.
  const ULONG self = GetCurrentProcessId();
  long count = 0;
  for (ULONG i = 0; i < list->Count; ++i) {
    const ULONG owner = list->Entries[i].ProcessId;
    // Either form of the id counts: process 0x12345 matches an owner of 0x12345 or 0x2345.
    count += owner == self || (owner & 0xFFFF) == (self & 0xFFFF);
  }
  return count;
}

}  // namespace

long KernelHandleCount() {
  DWORD count = 0;
  // A running process has open handles, so 0 means the call gave no real answer.
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) {
    return static_cast<long>(count);
  }
  return CountFromSystemList();
}

std::size_t WorkingSetBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
    throw std::runtime_error("GetProcessMemoryInfo failed");
  }
  return counters.WorkingSetSize;
}

}  // namespace program_test
