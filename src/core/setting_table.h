// Each of the saver's number settings stated once: the name the command lines and the settings
// descriptions give it, its range, its default and its label. Each host keeps its own rule for a
// value out of range (the settings file clamps; a command line refuses).
#pragma once

#include <cstdint>
#include <string_view>

struct NumberSetting {
  std::string_view name;  // "--" + name on a command line; the id in vintrella.xml
  std::int32_t min;
  std::int32_t max;
  std::int32_t fallback = 0;  // the default
  std::string_view label{};   // what a settings program shows beside it
  constexpr bool Holds(std::int32_t value) const { return value >= min && value <= max; }
};

inline constexpr NumberSetting kCountSetting{.name = "count",
                                             .min = 1,
                                             .max = 500,
                                             .fallback = 50,
                                             .label = "Crystals before the screen is wiped"};
inline constexpr NumberSetting kSizeSetting{
    .name = "size", .min = 5, .max = 250, .fallback = 100, .label = "Crystal size"};
inline constexpr NumberSetting kSpeedSetting{
    .name = "speed", .min = 1, .max = 25, .fallback = 25, .label = "Speed"};

inline constexpr NumberSetting kNumberSettings[] = {kCountSetting, kSizeSetting, kSpeedSetting};
