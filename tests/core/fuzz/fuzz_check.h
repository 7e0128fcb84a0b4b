// What the fuzz harnesses share: a broken rule is reported and ends the run as a crash, so that
// libFuzzer keeps the input that showed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                           \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: broken rule: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (false)

namespace fuzz {

// The input as 16-bit units, little-endian, the way Windows holds wide text; an odd last byte
// counts as a unit of its own.
inline std::wstring WideUnits(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  text.reserve(size / 2 + 1);
  for (std::size_t i = 0; i < size; i += 2) {
    const unsigned low = data[i];
    const unsigned high = i + 1 < size ? data[i + 1] : 0u;
    text += static_cast<wchar_t>(low | (high << 8));
  }
  return text;
}

}  // namespace fuzz
