/*
 * Turns the stored entries into usable settings: an empty entry takes its default first and then
 * passes the same test as a stored one, so count, size and speed leave here within their limits.
 */
#include "settings_rules.h"

#include <algorithm>

std::int32_t LoadedCount(std::optional<std::int32_t> stored) {
  return std::clamp(stored.value_or(kCountDefault), kCountMin, kCountMax);
}

std::int32_t LoadedSize(std::optional<std::int32_t> stored) {
  return std::clamp(stored.value_or(kSizeDefault), kSizeMin, kSizeMax);
}

std::int32_t LoadedSpeed(std::optional<std::int32_t> stored) {
  const std::int32_t v = stored.value_or(kSpeedDefault);
  // Unlike a clamp, a stored 0 gives 25 here, not 1.
  return v < kSpeedMin || v > kSpeedMax ? kSpeedMax : v;
}

bool LoadedBlackBackground(std::optional<std::int32_t> stored) {
  return stored.value_or(kBackgroundDefault) == kBackgroundBlack;
}

LoadedSettings LoadSettingsValues(std::optional<std::int32_t> count,
                                  std::optional<std::int32_t> size,
                                  std::optional<std::int32_t> speed,
                                  std::optional<std::int32_t> background) {
  return {LoadedCount(count), LoadedSize(size), LoadedSpeed(speed),
          LoadedBlackBackground(background)};
}
