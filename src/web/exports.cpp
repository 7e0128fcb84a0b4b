// The module's C interface, which the page's script calls. A screen is the page's to delete.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <iterator>

#include "setting_table.h"
#include "settings_rules.h"
#include "tick_rules.h"
#include "web_screen.h"

extern "C" {

// A new screen of width x height device pixels, count and size brought into range; picture: RGBA
// bytes of that size, or null for black. Null when the size is nothing or too large.
EMSCRIPTEN_KEEPALIVE WebScreen* VintrellaScreenNew(int width, int height, int count, int size,
                                                   int black, const std::uint8_t* picture) {
  const TickSettings settings{
      .count = LoadedCount(count), .size = LoadedSize(size), .blackBackground = black != 0};
  return WebScreen::Create(width, height, settings, black != 0 ? nullptr : picture).release();
}

EMSCRIPTEN_KEEPALIVE void VintrellaScreenDelete(WebScreen* screen) {
  const std::unique_ptr<WebScreen> owned(screen);
}

// One tick; returns left, top, right, bottom of the part of the pixels it changed.
EMSCRIPTEN_KEEPALIVE const std::int32_t* VintrellaScreenTick(WebScreen* screen) {
  screen->Tick();
  return screen->Changed().data();
}

// The whole screen as RGBA bytes, rows top-down; the same address for the screen's life.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* VintrellaScreenPixels(WebScreen* screen) {
  return screen->Rgba();
}

// count, size, speed from their texts (null: missing), into out[0..2].
EMSCRIPTEN_KEEPALIVE void VintrellaSettings(const char* count, const char* size, const char* speed,
                                            std::int32_t* out) {
  const WebSettings settings = ReadWebSettings(count, size, speed);
  out[0] = settings.count;
  out[1] = settings.size;
  out[2] = settings.speed;
}

// The number settings as the core states them: for 0 the count, 1 the size, 2 the speed, its
// least, greatest and default value into out[0..2]; 0 for any other index.
EMSCRIPTEN_KEEPALIVE int VintrellaNumberSetting(int index, std::int32_t* out) {
  if (index < 0 || index >= static_cast<int>(std::size(kNumberSettings))) {
    return 0;
  }
  const NumberSetting& setting = kNumberSettings[index];
  out[0] = setting.min;
  out[1] = setting.max;
  out[2] = setting.fallback;
  return 1;
}

// Milliseconds between ticks at this speed, as every host with a clock of its own paces them.
EMSCRIPTEN_KEEPALIVE int VintrellaTickInterval(int speed) {
  return PacedTickInterval(speed);
}

// Whether this input ends the saver in full screen: kind as WebInputKind, button as the DOM numbers
// it, positions on the screen in device pixels.
EMSCRIPTEN_KEEPALIVE int VintrellaEndsSaver(int kind, int button, int x, int y, int startX,
                                            int startY) {
  const WebInput input{
      .kind = static_cast<WebInputKind>(kind), .button = button, .at = ScreenPoint{x, y}};
  return EndsSaver(input, ScreenPoint{startX, startY});
}
}
