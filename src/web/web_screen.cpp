#include "web_screen.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "dismissal.h"
#include "int_text.h"
#include "setting_table.h"
#include "tick_rules.h"

// The module's memory is little-endian, as WebAssembly's always is.
static_assert(std::endian::native == std::endian::little);

namespace {

// rgba must hold width * height * 4 bytes. Alpha is dropped: 0x12, 0x34, 0x56, 0xFF becomes
// 0x00123456.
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

// A null text and one that ParseInteger rejects both give nullopt, so the loading rules treat them
// alike.
std::optional<std::int32_t> EntryValue(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return ParseInteger(std::string_view(text));
}

}  // namespace

std::unique_ptr<WebScreen> WebScreen::Create(int width, int height, const TickSettings& settings,
                                             const std::uint8_t* picture) {
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxScreenPixels) {
    return nullptr;
  }
  // The module is built without exceptions, so a failed allocation would end it: ask for the
  // screen's memory first (the pixels, their RGBA copy, the picture), and refuse if it is not
  // there.
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  void* room = std::malloc(pixels * (picture != nullptr ? 12 : 8));
  if (room == nullptr) {
    return nullptr;
  }
  std::free(room);
  return std::make_unique<WebScreen>(
      width, height, settings,
      picture != nullptr ? PictureFromRgba(picture, width, height) : Surface(0, 0));
}

WebScreen::WebScreen(int width, int height, const TickSettings& settings, Surface picture)
    : settings_(settings),
      pixels_(width, height),
      picture_(std::move(picture)),
      screen_(pixels_, picture_, settings.blackBackground),
      rgba_(static_cast<std::size_t>(width) * height * 4) {
  const PixelRect whole = pixels_.Bounds();
  Show({&whole, 1});
}

void WebScreen::Tick() {
  Show(screen_.Tick(settings_).changed);
}

// The page puts each part, which the copy holds up to date.
void WebScreen::Show(std::span<const PixelRect> parts) {
  changed_.assign(1, 0);
  for (const PixelRect& part : parts) {
    const PixelRect clipped = part.Intersected(pixels_.Bounds());
    if (clipped.right > clipped.left && clipped.bottom > clipped.top) {
      CopyOut(clipped);
      changed_.insert(changed_.end(), {clipped.left, clipped.top, clipped.right, clipped.bottom});
      ++changed_[0];
    }
  }
}

// The canvas's bytes are R, G, B, A; the surface's pixels 0x00RRGGBB. clipped: inside the screen.
void WebScreen::CopyOut(const PixelRect& clipped) {
  const Surface& shown = pixels_;
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const std::uint32_t* row = shown.Row(y);
    std::uint8_t* out =
        rgba_.data() + (static_cast<std::size_t>(y) * shown.Width() + clipped.left) * 4;
    for (int x = clipped.left; x < clipped.right; ++x, out += 4) {
      // One word a pixel, whose bytes in memory are R, G, B, A.
      const std::uint32_t pixel = row[x];
      const std::uint32_t word =
          0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
      std::memcpy(out, &word, sizeof word);
    }
  }
}

std::int32_t ReadWebSetting(const NumberSetting& setting, const char* text) {
  return setting.Loaded(EntryValue(text));
}

bool EndsSaver(const WebInput& input, ScreenPoint start) {
  // A key needs no further detail, so the initial event already serves that case.
  InputEvent event{.kind = InputKind::Key};
  switch (input.kind) {
    case WebInputKind::Key:
      break;
    case WebInputKind::Button:
      event = {.kind = InputKind::Button,
               .button = input.button == 0   ? MouseButton::Left
                         : input.button == 1 ? MouseButton::Middle
                         : input.button == 2 ? MouseButton::Right
                                             : MouseButton::Other};
      break;
    case WebInputKind::PointerMove:
      event = {.kind = InputKind::PointerMove, .position = input.at};
      break;
    default:
      return false;
  }
  // Hiding the cursor or ignoring the input both count as not ending the saver.
  return FilterDecision(event, start) == InputAction::Dismiss;
}
