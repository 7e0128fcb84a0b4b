// Integer text as the settings file and the numeric fields read it. Portable: no platform headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Which forms of integer text a reader takes. Every one takes decimal digits after an optional
// "-"; the whole text must be consumed and the value must fit in 32 signed bits.
struct IntegerSyntax {
  bool plus = false;         // a leading "+" as well
  bool hexadecimal = false;  // after the sign, "$", "0x" or "0X" followed by hexadecimal digits
};

// The settings file and the numeric fields: either sign, decimal or hexadecimal.
inline constexpr IntegerSyntax kSettingsTextSyntax{.plus = true, .hexadecimal = true};

// The integer the text holds in that syntax; anything else (empty text, "12abc", a bare "0x",
// spaces, an overflow) gives nullopt.
std::optional<std::int32_t> ParseInteger(std::wstring_view text,
                                         IntegerSyntax syntax = kSettingsTextSyntax);
std::optional<std::int32_t> ParseInteger(std::string_view text,
                                         IntegerSyntax syntax = kSettingsTextSyntax);

// The signed decimal text of a value, as the settings file and the numeric fields show it. Our own,
// so that the Windows program does not carry the C library's whole formatter for it.
std::wstring IntegerText(std::int32_t value);
