// The wipe's restore at the default settings on a 1920 x 1080 screen: the rectangles drawn since
// the last wipe put back to black or to the picture, beside the whole screen put back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "crystal_screen.h"
#include "surface.h"
#include "tick_rules.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// What the first wipe of a screen at the defaults restores: the crystals' rectangles.
std::vector<PixelRect> RectanglesOfAFullScreen() {
  Surface screen(kWidth, kHeight);
  const Surface none(0, 0);
  CrystalScreen crystals(screen, none, true);
  const TickSettings settings;
  TickResult result;
  do {
    result = crystals.Tick(settings);
  } while (!result.wiped);
  // The last of them is the crystal drawn after the wipe.
  return {result.changed.begin(), result.changed.end() - 1};
}

// arg 0: to black; 1: to a picture of the screen's size.
void BM_WipeRestoresDrawnRectangles(benchmark::State& state) {
  const std::vector<PixelRect> rectangles = RectanglesOfAFullScreen();
  const bool black = state.range(0) == 0;
  Surface screen(kWidth, kHeight);
  Surface picture(kWidth, kHeight);
  picture.Fill(0x00336699);
  std::int64_t pixels = 0;
  for (const PixelRect& rect : rectangles) {
    pixels += rect.Area();
  }
  for (auto _ : state) {
    for (const PixelRect& rect : rectangles) {
      DrawBackground(screen, picture, black, rect);
    }
    benchmark::DoNotOptimize(screen.Row(kHeight / 2));
    benchmark::ClobberMemory();
  }
  state.SetLabel(black ? "black" : "picture");
  state.counters["rectangles"] = static_cast<double>(rectangles.size());
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_WipeRestoresDrawnRectangles)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The same wipe over the whole screen, as when the crystals covered as much as it.
void BM_WipeRestoresWholeScreen(benchmark::State& state) {
  const bool black = state.range(0) == 0;
  Surface screen(kWidth, kHeight);
  Surface picture(kWidth, kHeight);
  picture.Fill(0x00336699);
  for (auto _ : state) {
    DrawBackground(screen, picture, black);
    benchmark::DoNotOptimize(screen.Row(kHeight / 2));
    benchmark::ClobberMemory();
  }
  state.SetLabel(black ? "black" : "picture");
}
BENCHMARK(BM_WipeRestoresWholeScreen)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
