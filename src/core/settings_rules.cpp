/*
 * Hands each optional stored number to its own setting's record, whose Loaded decides the value
 * returned.
 */
#include "settings_rules.h"

std::int32_t LoadedCount(std::optional<std::int32_t> stored) {
  return kCountSetting.Loaded(stored);
}

std::int32_t LoadedSize(std::optional<std::int32_t> stored) {
  return kSizeSetting.Loaded(stored);
}

std::int32_t LoadedSpeed(std::optional<std::int32_t> stored) {
  return kSpeedSetting.Loaded(stored);
}
