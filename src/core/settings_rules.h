// How the stored settings become the dialog's values, and how the background is stored.
// Each load rule takes the entry as read: empty when the key is missing or not an integer.
#pragma once

#include <cstdint>
#include <optional>

#include "setting_table.h"

inline constexpr std::int32_t kCountMin = kCountSetting.min;
inline constexpr std::int32_t kCountMax = kCountSetting.max;
inline constexpr std::int32_t kCountDefault = kCountSetting.fallback;
inline constexpr std::int32_t kSizeMin = kSizeSetting.min;
inline constexpr std::int32_t kSizeMax = kSizeSetting.max;
inline constexpr std::int32_t kSizeDefault = kSizeSetting.fallback;
inline constexpr std::int32_t kSpeedMin = kSpeedSetting.min;
inline constexpr std::int32_t kSpeedMax = kSpeedSetting.max;
inline constexpr std::int32_t kSpeedDefault = kSpeedSetting.fallback;
inline constexpr std::int32_t kBackgroundBlack = 1;
inline constexpr std::int32_t kBackgroundCurrentScreen = 2;
inline constexpr std::int32_t kBackgroundDefault = kBackgroundBlack;

// Crystal count: default 50, clamped into 1 .. 500.
std::int32_t LoadedCount(std::optional<std::int32_t> stored);
// Crystal size: default 100, clamped into 5 .. 250.
std::int32_t LoadedSize(std::optional<std::int32_t> stored);
// Speed: default 25; a value outside 1 .. 25 becomes 25, not the nearer end.
std::int32_t LoadedSpeed(std::optional<std::int32_t> stored);
// Background: default 1; only 1 means black, any other value the current screen.
bool LoadedBlackBackground(std::optional<std::int32_t> stored);

// The stored background value: 1 for black, 2 for the current screen.
constexpr std::int32_t SavedBackground(bool black) {
  return black ? kBackgroundBlack : kBackgroundCurrentScreen;
}

struct LoadedSettings {
  std::int32_t count;
  std::int32_t size;
  std::int32_t speed;
  bool blackBackground;
  friend bool operator==(const LoadedSettings&, const LoadedSettings&) = default;
};

// All four load rules at once, from the entries "Vintrella", "Size", "Speed" and "Background".
LoadedSettings LoadSettingsValues(std::optional<std::int32_t> count,
                                  std::optional<std::int32_t> size,
                                  std::optional<std::int32_t> speed,
                                  std::optional<std::int32_t> background);
