// The largest crystal a tick can draw: its geometry alone, with no drawing behind it;
// geometry plus raster, drawn into a surface of a full screen; and beside it its floor, the same
// lines with their ends worked out beforehand, drawn into the same surface.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "crystal.h"
#include "largest_crystal.h"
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
    std::uint32_t seed = 0;
    DrawCrystal(canvas, seed, kWorstCase);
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
    std::uint32_t seed = 0;
    SurfaceCanvas canvas(screen);
    DrawCrystal(canvas, seed, kWorstCase);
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

// One line of a crystal, as the canvas saw it.
struct RecordedLine {
  std::uint32_t pixel;
  int x0;
  int y0;
  int x1;
  int y1;
};

class RecordingCanvas : public CrystalCanvas {
 public:
  void SetPenColor(std::uint32_t colour) override { pixel_ = PixelFromColour(colour); }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void LineTo(int x, int y) override {
    lines.push_back({pixel_, x_, y_, x, y});
    x_ = x;
    y_ = y;
  }
  std::vector<RecordedLine> lines;

 private:
  std::uint32_t pixel_ = 0;
  int x_ = 0;
  int y_ = 0;
};

// The floor of the one above: its raster and its rectangle without the geometry.
void BM_WorstCaseLinesPrecomputedOnSurface(benchmark::State& state) {
  std::uint32_t seed = 0;
  RecordingCanvas recorded;
  DrawCrystal(recorded, seed, kWorstCase);
  Surface screen(1280, 1024);
  std::int64_t pixels = 0;
  for (auto _ : state) {
    PixelBounds changed;
    for (const RecordedLine& l : recorded.lines) {
      DrawLine(screen, l.x0, l.y0, l.x1, l.y1, l.pixel, changed);
    }
    benchmark::DoNotOptimize(screen.Row(512));
    benchmark::ClobberMemory();
    pixels += changed.Rect().Width();
  }
  benchmark::DoNotOptimize(pixels);
}
BENCHMARK(BM_WorstCaseLinesPrecomputedOnSurface)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
