// The settings-value rules on entries as the settings file may hold them: four lines of any text,
// for "Vintrella", "Size", "Speed" and "Background", each read by ParseInteger.
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "int_text.h"
#include "settings_rules.h"

namespace {

// A value inside min .. max stays; outside it, the rule's own choice.
void CheckClamped(std::optional<std::int32_t> stored, std::int32_t loaded, std::int32_t min,
                  std::int32_t max, std::int32_t fallback) {
  FUZZ_CHECK(loaded >= min && loaded <= max);
  if (!stored) {
    FUZZ_CHECK(loaded == fallback);
  } else if (*stored < min) {
    FUZZ_CHECK(loaded == min);
  } else if (*stored > max) {
    FUZZ_CHECK(loaded == max);
  } else {
    FUZZ_CHECK(loaded == *stored);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::optional<std::int32_t> entries[4];
  for (auto& entry : entries) {
    const std::size_t end = rest.find('\n');
    entry = ParseInteger(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  const auto [count, size_, speed, background] = entries;

  const LoadedSettings loaded = LoadSettingsValues(count, size_, speed, background);
  CheckClamped(count, loaded.count, kCountMin, kCountMax, kCountDefault);
  CheckClamped(size_, loaded.size, kSizeMin, kSizeMax, kSizeDefault);

  // A speed outside 1 .. 25 becomes 25, not the nearer end.
  FUZZ_CHECK(loaded.speed >= kSpeedMin && loaded.speed <= kSpeedMax);
  const bool speedInRange = speed && *speed >= kSpeedMin && *speed <= kSpeedMax;
  FUZZ_CHECK(loaded.speed == (speedInRange ? *speed : kSpeedMax));

  // Only 1, or no entry, is black.
  FUZZ_CHECK(loaded.blackBackground == (!background || *background == kBackgroundBlack));
  const std::int32_t saved = SavedBackground(loaded.blackBackground);
  FUZZ_CHECK(saved == kBackgroundBlack || saved == kBackgroundCurrentScreen);
  FUZZ_CHECK(LoadedBlackBackground(saved) == loaded.blackBackground);

  // The settings saved from the loaded values load as they are.
  const LoadedSettings again = LoadSettingsValues(loaded.count, loaded.size, loaded.speed, saved);
  FUZZ_CHECK(again == loaded);
  return 0;
}
