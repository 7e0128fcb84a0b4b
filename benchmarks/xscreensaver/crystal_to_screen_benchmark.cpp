// The largest crystal a tick can draw, from the core to the screen: drawn into the hack's
// image, its rectangle put on a 1920 x 1080 window and the server's work waited for. Needs an X
// display; benchmarks/xscreensaver/run runs it on private Xvfb servers with and without MIT-SHM.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "crystal.h"
#include "crystal_screen.h"
#include "largest_crystal.h"
#include "setting_table.h"
#include "surface_canvas.h"
#include "x_error_trap.h"
#include "x_image.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

constexpr CrystalParams kWorstCase = [] {
  CrystalParams c = kLargestCrystal;
  c.X = kWidth / 2;
  c.Y = kHeight / 2;
  return c;
}();

// The same crystal into a surface of the screen's size, with no server: the core's share.
void BM_WorstCaseCrystalIntoSurface(benchmark::State& state) {
  Surface surface(kWidth, kHeight);
  for (auto _ : state) {
    SurfaceCanvas canvas(surface);
    std::uint32_t seed = 0;
    DrawCrystal(canvas, seed, kWorstCase);
    benchmark::DoNotOptimize(canvas.Changed());
  }
}
BENCHMARK(BM_WorstCaseCrystalIntoSurface)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// A mapped window of the screen's size and the hack's image for it, on the default display, for
// the time of body(display, window, gc, image); the benchmark fails when there is no display.
template <typename Body>
void OnScreenWindow(benchmark::State& state, Body body) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  {
    XErrorTrap trap(display);
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSync(display, False);
    ColourConverter colours(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                            DefaultColormap(display, screen));
    ImageBuffer image(display, colours, kWidth, kHeight, trap);
    body(display, window, gc, image);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
  }
  XCloseDisplay(display);
}

void BM_WorstCaseCrystalToScreen(benchmark::State& state) {
  OnScreenWindow(state, [&](Display* display, Window window, GC gc, ImageBuffer& image) {
    state.SetLabel(image.Shared() ? "MIT-SHM" : "through the connection");
    PixelRect changed;
    for (auto _ : state) {
      SurfaceCanvas canvas(image.Pixels());
      std::uint32_t seed = 0;
      DrawCrystal(canvas, seed, kWorstCase);
      changed = canvas.Changed();
      image.Put(window, gc, changed);
      // The server has taken the pixels and drawn them once it answers.
      XSync(display, False);
    }
    state.counters["rect_pixels"] = changed.Width() * changed.Height();
  });
}

BENCHMARK(BM_WorstCaseCrystalToScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// A wipe at the default settings, shown two ways: the whole screen put again, as the hack did, or
// what the wipe reports as changed (the crystals' rectangles drawn since the last wipe, the rest
// being the background still), put as the hack puts a frame.
// arg 0: whole screen; 1: the wipe's changed rectangles.
void BM_WipeShown(benchmark::State& state) {
  OnScreenWindow(state, [&](Display* display, Window window, GC gc, ImageBuffer& image) {
    const Surface none(0, 0);
    CrystalScreen crystals(image.Pixels(), none, true);
    const TickSettings settings{.count = kCountSetting.fallback,
                                .size = kSizeSetting.fallback,
                                .sizeMinimum = kSizeSetting.min,
                                .blackBackground = true};
    // The crystals of one full screen, then its wipe.
    TickResult result;
    do {
      result = crystals.Tick(settings);
    } while (!result.wiped);
    const std::vector<PixelRect> changed(result.changed.begin(), result.changed.end());
    const bool whole = state.range(0) == 0;
    state.SetLabel(whole ? "whole screen" : "changed rectangles");
    std::int64_t pixels = 0;
    for (const PixelRect& rect : changed) {
      pixels += rect.Area();
    }
    for (auto _ : state) {
      if (whole) {
        image.Put(window, gc, image.Pixels().Bounds());
      } else {
        image.PutParts(window, gc, changed);
      }
      XSync(display, False);
    }
    state.counters["rectangles"] = whole ? 1 : static_cast<double>(changed.size());
    state.counters["pixels"] =
        whole ? static_cast<double>(kWidth) * kHeight : static_cast<double>(pixels);
  });
}

BENCHMARK(BM_WipeShown)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
