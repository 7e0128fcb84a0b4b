#include "web_screen.h"

#include <algorithm>
#include <string_view>

#include "dismissal.h"
#include "int_text.h"
#include "settings_rules.h"
#include "tick_scheduler.h"

namespace {

Surface PictureFromRgba(const std::uint8_t* rgba, int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = picture.Row(y);
    const std::uint8_t* in = rgba + static_cast<std::ptrdiff_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, in += 4) {
      row[x] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    }
  }
  return picture;
}

std::optional<std::int32_t> EntryValue(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return ParseInteger(std::string_view(text));
}

}  // namespace

std::unique_ptr<WebScreen> WebScreen::Create(int width, int height, const ScreenSettings& settings,
                                             const std::uint8_t* picture) {
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxScreenPixels) {
    return nullptr;
  }
  if (picture == nullptr) {
    return std::make_unique<WebScreen>(width, height, settings, nullptr);
  }
  const Surface scaled = PictureFromRgba(picture, width, height);
  return std::make_unique<WebScreen>(width, height, settings, &scaled);
}

WebScreen::WebScreen(int width, int height, const ScreenSettings& settings, const Surface* picture)
    : screen_(width, height, settings, picture),
      rgba_(static_cast<std::size_t>(width) * height * 4) {
  CopyOut(screen_.Shown().Bounds());
}

void WebScreen::Tick() {
  CopyOut(screen_.Tick());
}

// The canvas's bytes are R, G, B, A; the surface's pixels 0x00RRGGBB.
void WebScreen::CopyOut(const PixelRect& rect) {
  const Surface& shown = screen_.Shown();
  const PixelRect clipped{std::max(rect.left, 0), std::max(rect.top, 0),
                          std::min(rect.right, shown.Width()),
                          std::min(rect.bottom, shown.Height())};
  changed_ = {clipped.left, clipped.top, clipped.right, clipped.bottom};
  if (clipped.Empty()) {
    changed_ = {};
    return;
  }
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const std::uint32_t* row = shown.Row(y);
    std::uint8_t* out =
        rgba_.data() + (static_cast<std::size_t>(y) * shown.Width() + clipped.left) * 4;
    for (int x = clipped.left; x < clipped.right; ++x, out += 4) {
      const std::uint32_t pixel = row[x];
      out[0] = static_cast<std::uint8_t>(pixel >> 16);
      out[1] = static_cast<std::uint8_t>(pixel >> 8);
      out[2] = static_cast<std::uint8_t>(pixel);
      out[3] = 0xFF;
    }
  }
}

WebSettings ReadWebSettings(const char* count, const char* size, const char* speed) {
  return {LoadedCount(EntryValue(count)), LoadedSize(EntryValue(size)),
          LoadedSpeed(EntryValue(speed))};
}

bool EndsSaver(WebInput input, CursorPoint at, CursorPoint start) {
  switch (input) {
    case WebInput::Key:
      return FilterDecision(kWmKeyDown, 0, 0, start) == FilterAction::Dismiss;
    case WebInput::Button:
      return FilterDecision(kWmLButtonDown, 0, 0, start) == FilterAction::Dismiss;
    case WebInput::PointerMove: {
      // The move's position as a mouse message carries it: x in the low 16 bits, y in the high.
      const auto position =
          static_cast<std::intptr_t>((static_cast<std::uint32_t>(at.x) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(at.y) & 0xFFFFu) << 16));
      return FilterDecision(kWmMouseMove, 0, position, start) == FilterAction::Dismiss;
    }
  }
  return false;
}
