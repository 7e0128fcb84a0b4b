// The largest crystal the scheduler can draw: its geometry alone, with no drawing behind it, and
// geometry plus raster, drawn into a surface of a full screen.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "crystal.h"
#include "random_source.h"
#include "surface.h"
#include "surface_canvas.h"

namespace {

class CountingCanvas : public CrystalCanvas {
 public:
  void SetPenColor(std::uint32_t colour) override { colour_ = colour; }
  void MoveTo(int x, int y) override { pen_ += x ^ y; }
  void LineTo(int x, int y) override {
    pen_ += x ^ y;
    ++lines;
  }
  std::int64_t lines = 0;

 private:
  std::uint32_t colour_ = 0;
  int pen_ = 0;
};

constexpr CrystalParams kWorstCase = [] {
  CrystalParams c = kLargestCrystal;
  c.X = 640;
  c.Y = 512;
  return c;
}();

void BM_WorstCaseCrystal(benchmark::State& state) {
  CountingCanvas canvas;
  for (auto _ : state) {
    DrawCrystal(canvas, kWorstCase);
    benchmark::DoNotOptimize(canvas);
  }
  state.counters["segments"] = benchmark::Counter(static_cast<double>(canvas.lines) /
                                                  static_cast<double>(state.iterations()));
  state.SetItemsProcessed(canvas.lines);
}
BENCHMARK(BM_WorstCaseCrystal)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The same crystal drawn into a 1280 x 1024 surface, as the saver draws it into its copy (from
// the same random seed each time).
void BM_WorstCaseCrystalOnSurface(benchmark::State& state) {
  Surface screen(1280, 1024);
  std::int64_t pixels = 0;
  for (auto _ : state) {
    RandomSeed = 0;
    SurfaceCanvas canvas(screen);
    DrawCrystal(canvas, kWorstCase);
    benchmark::DoNotOptimize(screen.Row(512));
    benchmark::ClobberMemory();
    pixels += canvas.Changed().Width();
  }
  benchmark::DoNotOptimize(pixels);
}
BENCHMARK(BM_WorstCaseCrystalOnSurface)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
