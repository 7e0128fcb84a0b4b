// The largest crystal the scheduler can draw, from the core to the screen: drawn into the hack's
// image, its rectangle put on a 1920 x 1080 window and the server's work waited for. Needs an X
// display; benchmarks/xscreensaver/run runs it on private Xvfb servers with and without MIT-SHM.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include "crystal.h"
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
    DrawCrystal(canvas, kWorstCase);
    benchmark::DoNotOptimize(canvas.Changed());
  }
}
BENCHMARK(BM_WorstCaseCrystalIntoSurface)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_WorstCaseCrystalToScreen(benchmark::State& state) {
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
    state.SetLabel(image.Shared() ? "MIT-SHM" : "through the connection");
    PixelRect changed;
    for (auto _ : state) {
      SurfaceCanvas canvas(image.Pixels());
      DrawCrystal(canvas, kWorstCase);
      changed = canvas.Changed();
      image.Put(window, gc, changed);
      // The server has taken the pixels and drawn them once it answers.
      XSync(display, False);
    }
    state.counters["rect_pixels"] = changed.Width() * changed.Height();
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
  }
  XCloseDisplay(display);
}

BENCHMARK(BM_WorstCaseCrystalToScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
