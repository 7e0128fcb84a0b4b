// The settings-value rules on entries as the settings file may hold them: one line of any text for
// each number setting and one for the background, each read by ParseInteger.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "int_text.h"
#include "setting_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto nextEntry = [&rest] {
    const std::size_t end = rest.find('\n');
    const std::optional<std::int32_t> entry = ParseInteger(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return entry;
  };

  for (const NumberSetting& setting : kNumberSettings) {
    const std::optional<std::int32_t> stored = nextEntry();
    const std::int32_t loaded = setting.Loaded(stored);
    FUZZ_CHECK(setting.Holds(loaded));
    // A value in range stays; outside it, the setting's own rule.
    if (!stored) {
      FUZZ_CHECK(loaded == setting.fallback);
    } else if (setting.Holds(*stored)) {
      FUZZ_CHECK(loaded == *stored);
    } else if (setting.outOfRange == OutOfRange::Fallback) {
      FUZZ_CHECK(loaded == setting.fallback);
    } else {
      FUZZ_CHECK(loaded == (*stored < setting.min ? setting.min : setting.max));
    }
    // The value saved from the loaded one loads as it is.
    FUZZ_CHECK(setting.Loaded(loaded) == loaded);
  }

  // Only 1, or no entry, is black; either choice saved loads back.
  const std::optional<std::int32_t> background = nextEntry();
  const bool black = kBackgroundSetting.LoadedBlack(background);
  FUZZ_CHECK(black == (!background || *background == 1));
  const std::int32_t saved = kBackgroundSetting.Saved(black);
  FUZZ_CHECK(saved == 1 || saved == 2);
  FUZZ_CHECK(kBackgroundSetting.LoadedBlack(saved) == black);
  return 0;
}
