// The command line of vintrella-render, as a pure function from the arguments to what to do.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "setting_table.h"
#include "tick_rules.h"

// Screen sides the command accepts, in pixels.
inline constexpr std::int32_t kRenderSideMin = 1;
inline constexpr std::int32_t kRenderSideMax = 16384;
// Ticks: any number up to a million; with --every at most 9999, so that every file name has the
// four digits of 0000.png and the names sort in tick order.
inline constexpr std::int32_t kRenderTicksMax = 1000000;
inline constexpr std::int32_t kRenderEveryTicksMax = 9999;

struct RenderOptions {
  std::int32_t width = 0;
  std::int32_t height = 0;
  NumberValues numbers;  // the saver's settings that change the pixels: --count, --size
  std::string picture;   // the background picture's file; empty for black
  std::int32_t ticks = 1;
  bool every = false;  // output is a folder with one PNG per tick, from tick 0
  std::string output;
  bool quiet = false;  // no progress bar, even on a terminal

  TickSettings Screen() const {
    return {.count = numbers[kCountSetting],
            .size = numbers[kSizeSetting],
            .sizeMinimum = kSizeSetting.min,
            .blackBackground = picture.empty()};
  }
  friend bool operator==(const RenderOptions&, const RenderOptions&) = default;
};

struct RenderCommand {
  enum class Action { Render, Help, Fail };
  Action action = Action::Fail;
  RenderOptions options;  // for Render
  std::string error;      // for Fail: one line, without the program's name
};

// Reads the arguments after the program's name. --help anywhere asks for the usage.
RenderCommand ParseRenderArgs(std::span<const std::string_view> args);

// The usage that --help prints.
std::string RenderUsage();
