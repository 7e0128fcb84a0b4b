// The module's C interface, which the page's script calls. A screen is the page's to delete.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "setting_table.h"
#include "tick_rules.h"
#include "web_screen.h"

namespace {

// A JSON string of plain text: quotes and backslashes escaped, control characters as \u00XX.
std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A dialog caption as UTF-8 (the module's wide characters are whole code points), without the
// '&' that marks the Windows dialog's access key.
std::string CaptionText(std::wstring_view caption) {
  std::string out;
  for (const wchar_t c : caption) {
    const auto code = static_cast<std::uint32_t>(c);
    if (c == L'&') {
      continue;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace

extern "C" {

// A new screen of width x height device pixels, count and size brought into range; picture: RGBA
// bytes of that size, or null for black. Null when the size is nothing or too large.
EMSCRIPTEN_KEEPALIVE WebScreen* VintrellaScreenNew(int width, int height, int count, int size,
                                                   int black, const std::uint8_t* picture) {
  const TickSettings settings{.count = kCountSetting.Loaded(count),
                              .size = kSizeSetting.Loaded(size),
                              .blackBackground = black != 0};
  return WebScreen::Create(width, height, settings, black != 0 ? nullptr : picture).release();
}

EMSCRIPTEN_KEEPALIVE void VintrellaScreenDelete(WebScreen* screen) {
  const std::unique_ptr<WebScreen> owned(screen);
}

// One tick; returns the number of rectangles of the pixels it changed, then left, top, right,
// bottom of each (valid until the next tick).
EMSCRIPTEN_KEEPALIVE const std::int32_t* VintrellaScreenTick(WebScreen* screen) {
  screen->Tick();
  return screen->Changed();
}

// The whole screen as RGBA bytes, rows top-down; the same address for the screen's life.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* VintrellaScreenPixels(WebScreen* screen) {
  return screen->Rgba();
}

// The number settings as the core states them, as JSON text for the page to build its panel,
// its fragment and its store from: [{"name", "min", "max", "default", "label", "caption"}, ...],
// the caption being the dialog's Russian one. Writes at most capacity bytes and a terminating zero
// into out; returns the length of the whole text, so that a call with capacity 0 tells how much
// room to give.
EMSCRIPTEN_KEEPALIVE int VintrellaDescribeSettings(char* out, int capacity) {
  std::string text = "[";
  for (const NumberSetting& setting : kNumberSettings) {
    if (text.size() > 1) {
      text += ',';
    }
    text += "{\"name\":" + JsonText(setting.name) + ",\"min\":" + std::to_string(setting.min) +
            ",\"max\":" + std::to_string(setting.max) +
            ",\"default\":" + std::to_string(setting.fallback) +
            ",\"label\":" + JsonText(setting.label) +
            ",\"caption\":" + JsonText(CaptionText(setting.caption)) + "}";
  }
  text += "]";
  if (capacity > 0) {
    const std::size_t written = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(out, text.data(), written);
    out[written] = '\0';
  }
  return static_cast<int>(text.size());
}

// The setting at index in that description, from its text (null: missing), by the dialog's rule
// for it; the setting's default for an index out of the table.
EMSCRIPTEN_KEEPALIVE int VintrellaReadSetting(int index, const char* text) {
  if (index < 0 || index >= static_cast<int>(std::size(kNumberSettings))) {
    return 0;
  }
  return ReadWebSetting(kNumberSettings[index], text);
}

// The most pixels a screen may have; a picture above it is refused as too large too.
EMSCRIPTEN_KEEPALIVE double VintrellaMaxScreenPixels() {
  return static_cast<double>(kMaxScreenPixels);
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
