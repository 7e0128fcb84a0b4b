// Each of the saver's settings stated once: its name on every surface, its texts, its range, its
// default and what a stored value out of range becomes. The hosts walk these records; none types
// a name, a range or a caption of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>

// What a stored value outside a number setting's range becomes. A command line refuses it.
enum class OutOfRange {
  Clamp,     // the nearer end of the range
  Fallback,  // the default
};

struct NumberSetting {
  // "--" + name on a command line; also its id in vintrella.xml and its key in the page's fragment.
  std::string_view name;
  std::int32_t min;
  std::int32_t max;
  std::int32_t fallback = 0;   // the default
  std::string_view label{};    // what an English settings program shows beside it
  std::wstring_view iniKey{};  // its entry in the settings file
  // What the Windows dialog shows beside it, without the range ("&" marks the accelerator).
  std::wstring_view caption{};
  OutOfRange outOfRange = OutOfRange::Clamp;
  // Whether it changes the pixels; one that sets only the pace means nothing to a picture.
  bool drawn = true;

  constexpr bool Holds(std::int32_t value) const { return value >= min && value <= max; }

  // The value that the settings file's entry gives: stored is empty when the entry is missing or
  // is not an integer.
  constexpr std::int32_t Loaded(std::optional<std::int32_t> stored) const {
    const std::int32_t value = stored.value_or(fallback);
    if (Holds(value)) {
      return value;
    }
    if (outOfRange == OutOfRange::Fallback) {
      return fallback;
    }
    return value < min ? min : max;
  }
};

inline constexpr NumberSetting kNumberSettings[] = {
    {.name = "count",
     .min = 1,
     .max = 500,
     .fallback = 50,
     .label = "Crystals before the screen is wiped",
     .iniKey = L"Vintrella",
     .caption = L"Число снежинок"},
    {.name = "size",
     .min = 5,
     .max = 250,
     .fallback = 100,
     .label = "Crystal size",
     .iniKey = L"Size",
     .caption = L"Размер снежинок"},
    {.name = "speed",
     .min = 1,
     .max = 25,
     .fallback = 25,
     .label = "Speed",
     .iniKey = L"Speed",
     .caption = L"С&корость",
     .outOfRange = OutOfRange::Fallback,
     .drawn = false},
};

inline constexpr const NumberSetting& kCountSetting = kNumberSettings[0];
inline constexpr const NumberSetting& kSizeSetting = kNumberSettings[1];
inline constexpr const NumberSetting& kSpeedSetting = kNumberSettings[2];

// The background: black, or the screen as it was when the saver started. Stored as a number, of
// which only one value means black.
struct BackgroundSetting {
  std::string_view name;  // as NumberSetting::name
  std::wstring_view iniKey;
  std::int32_t black;          // stored for black, and the only stored value that means it
  std::int32_t currentScreen;  // stored for the current screen
  std::wstring_view caption;   // the Windows dialog's texts: the group, and each choice
  std::wstring_view blackCaption;
  std::wstring_view currentScreenCaption;

  // Black when the entry is missing, not an integer, or holds black's value.
  constexpr bool LoadedBlack(std::optional<std::int32_t> stored) const {
    return stored.value_or(black) == black;
  }
  constexpr std::int32_t Saved(bool isBlack) const { return isBlack ? black : currentScreen; }
};

inline constexpr BackgroundSetting kBackgroundSetting{.name = "background",
                                                      .iniKey = L"Background",
                                                      .black = 1,
                                                      .currentScreen = 2,
                                                      .caption = L" &Фон ",
                                                      .blackCaption = L"черный экран",
                                                      .currentScreenCaption = L"текущий экран"};

// One value for each number setting, each starting at its default: what a command line gives.
class NumberValues {
 public:
  constexpr NumberValues() {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      values_[i] = kNumberSettings[i].fallback;
    }
  }
  constexpr std::int32_t operator[](const NumberSetting& setting) const {
    return values_[IndexOf(setting)];
  }
  constexpr std::int32_t& operator[](const NumberSetting& setting) {
    return values_[IndexOf(setting)];
  }
  friend bool operator==(const NumberValues&, const NumberValues&) = default;

 private:
  // Found by name, so that a copy of a record finds its value too; a record that is not in the
  // table is a programming error.
  static constexpr std::size_t IndexOf(const NumberSetting& setting) {
    for (std::size_t i = 0; i < std::size(kNumberSettings); ++i) {
      if (kNumberSettings[i].name == setting.name) {
        return i;
      }
    }
    std::abort();
  }
  std::array<std::int32_t, std::size(kNumberSettings)> values_{};
};
