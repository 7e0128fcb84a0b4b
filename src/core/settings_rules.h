// Names that files outside the settings code still use for a few of the table's facts, until they
// read the records themselves.
#pragma once

#include <cstdint>
#include <optional>

#include "setting_table.h"

// The tick's settings start at these.
inline constexpr std::int32_t kCountDefault = kCountSetting.fallback;
inline constexpr std::int32_t kSizeDefault = kSizeSetting.fallback;
inline constexpr std::int32_t kSizeMin = kSizeSetting.min;

// The page's reading of its stored values: each setting's own rule, as NumberSetting::Loaded.
std::int32_t LoadedCount(std::optional<std::int32_t> stored);
std::int32_t LoadedSize(std::optional<std::int32_t> stored);
std::int32_t LoadedSpeed(std::optional<std::int32_t> stored);
