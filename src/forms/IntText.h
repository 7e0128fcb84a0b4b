// Integer text in the Delphi StrToInt manner. Portable: no platform headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace forms {

// An optional sign, then decimal digits, or "$", "0x" or "0X" followed by hexadecimal digits; the
// whole text must be consumed and the value must fit in 32 signed bits. Anything else (empty text,
// "12abc", a bare "0x", spaces, an overflow) gives nullopt.
std::optional<std::int32_t> ParseInteger(std::wstring_view text);
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace forms
