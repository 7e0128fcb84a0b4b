// The page's saver screen: the core's screen over pixels of the canvas's device size, and beside
// them the canvas's copy of what it shows as RGBA bytes, which the page hands to putImageData as
// they are.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "crystal_screen.h"
#include "dismissal.h"
#include "setting_table.h"
#include "surface.h"
#include "tick_rules.h"

// The largest canvas a screen is made for, in pixels (an 8K display is 33 million): its three
// copies of the screen then stay well inside the 2 GB that the module may grow to.
inline constexpr std::int64_t kMaxScreenPixels = 40'000'000;

class WebScreen {
 public:
  // picture: width x height RGBA bytes, the user's picture already scaled to the canvas, or null
  // for none (black). Empty for a size of nothing or above kMaxScreenPixels, and when the module's
  // memory cannot hold the screen (the module then goes on as it was).
  static std::unique_ptr<WebScreen> Create(int width, int height, const TickSettings& settings,
                                           const std::uint8_t* picture);
  // Of a size that Create accepts; picture: the scaled picture as a surface, or empty.
  WebScreen(int width, int height, const TickSettings& settings, Surface picture);
  WebScreen(const WebScreen&) = delete;
  WebScreen& operator=(const WebScreen&) = delete;

  // One tick of the saver's timer; its changed rectangles are then in Changed() and in Rgba().
  void Tick();
  // What the last tick (or the start: the whole screen) changed: the number of rectangles, then
  // left, top, right, bottom of each, inside the screen and none empty.
  const std::int32_t* Changed() const { return changed_.data(); }
  const std::uint8_t* Rgba() const { return rgba_.data(); }

 private:
  void Show(std::span<const PixelRect> parts);
  void CopyOut(const PixelRect& clipped);

  TickSettings settings_;
  Surface pixels_;
  Surface picture_;
  CrystalScreen screen_;
  std::vector<std::uint8_t> rgba_;
  std::vector<std::int32_t> changed_;
};

// A number setting of the page from the text of its address, its field or the browser's store:
// read as the settings file reads an integer (null: missing), then brought into range by the
// dialog's rule for that setting.
std::int32_t ReadWebSetting(const NumberSetting& setting, const char* text);

// The input the page sees in full screen, as the browser gives it, for the saver's dismissal rule.
enum class WebInputKind : std::int32_t { Key = 0, Button = 1, PointerMove = 2 };
struct WebInput {
  WebInputKind kind;
  std::int32_t button = 0;  // Button: the DOM's number, 0 main (or a touch), 1 middle, 2 right
  ScreenPoint at{};         // PointerMove: on the screen, in device pixels
};
bool EndsSaver(const WebInput& input, ScreenPoint start);
