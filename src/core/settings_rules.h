// Names for a few of the table's facts that the tick's settings start from, until they read the
// records themselves.
#pragma once

#include <cstdint>

#include "setting_table.h"

inline constexpr std::int32_t kCountDefault = kCountSetting.fallback;
inline constexpr std::int32_t kSizeDefault = kSizeSetting.fallback;
inline constexpr std::int32_t kSizeMin = kSizeSetting.min;
