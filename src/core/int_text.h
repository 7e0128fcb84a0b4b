// Integer text as the settings file and the numeric fields read it. Portable: no platform headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An optional sign, then decimal digits, or "$", "0x" or "0X" followed by hexadecimal digits; the
// whole text must be consumed and the value must fit in 32 signed bits. Anything else (empty text,
// "12abc", a bare "0x", spaces, an overflow) gives nullopt.
std::optional<std::int32_t> ParseInteger(std::wstring_view text);
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The signed decimal text of a value, as the settings file and the numeric fields show it. Our own,
// so that the Windows program does not carry the C library's whole formatter for it.
std::wstring IntegerText(std::int32_t value);
