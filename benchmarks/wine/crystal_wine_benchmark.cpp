// Times the largest crystal the saver can draw (9 arms, Length 258, Steps 21, FirstStep 1,
// Period 2, StepDivisor 2: 20 178 segments) on the running, full-screen saver window, two ways in
// the same run, taking turns: the saver's own path (the engine draws into the window's copy, then
// one BitBlt puts the crystal's box on the window) and one GDI MoveToEx and LineTo a segment
// straight onto the window. Prints the medians of N runs each in milliseconds, their ratio, and
// whether both left the same pixels on the window. Run it under Wine with a display:
//   export VINTRELLA_WINE_STATE=$PWD/build/windows/wine
//   scripts/wine-env start
//   scripts/wine-run build/windows/benchmarks/wine/crystal_wine_benchmark.exe [N]
//   scripts/wine-env stop
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SSUMain.h"
#include "crystal.h"
#include "gdi_crystal_canvas.h"
#include "largest_crystal.h"
#include "started_saver.h"
#include "surface_canvas.h"

namespace {

constexpr CrystalParams kWorstCase = kLargestCrystal;

class CountingCanvas final : public CrystalCanvas {
 public:
  void SetPenColor(std::uint32_t) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { ++Segments; }
  long Segments = 0;
};

class Clock {
 public:
  Clock() { QueryPerformanceFrequency(&frequency_); }
  LARGE_INTEGER Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
  }
  double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) const {
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency_.QuadPart);
  }

 private:
  LARGE_INTEGER frequency_;
};

struct Summary {
  double median, min, max;
};

Summary Summarize(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  return {median, times.front(), times.back()};
}

// The window's client area as it is now.
forms::TDibSection ReadWindow(HDC window, int width, int height) {
  forms::TDibSection pixels(width, height);
  BitBlt(pixels.DC(), 0, 0, width, height, window, 0, 0, SRCCOPY);
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  SetProcessDPIAware();

  CountingCanvas counter;
  std::uint32_t seed = 0;
  DrawCrystal(counter, seed, kWorstCase);

  const StartedSaver saver = StartSaver();
  forms::TDibSection& copy = saver.copy;
  const HDC window = saver.window;
  const int width = copy.Width(), height = copy.Height();
  CrystalParams crystal = kWorstCase;
  crystal.X = width / 2;
  crystal.Y = height / 2;
  // Before each run the copy and the window are black again.
  const auto clear = [&] {
    copy.Pixels().Fill(kBlackPixel);
    copy.CopyTo(window);
    GdiFlush();
    forms::Application.ProcessMessages();
  };

  const Clock clock;
  std::vector<double> engineTimes, drawTimes, gdiTimes;
  bool samePixels = true;
  for (int run = 0; run < runs; ++run) {
    clear();
    std::uint32_t seed = 0;
    const LARGE_INTEGER start = clock.Now();
    SurfaceCanvas canvas(copy.Pixels());
    DrawCrystal(canvas, seed, crystal);
    const LARGE_INTEGER drawn = clock.Now();
    copy.CopyTo(window, canvas.Changed());
    GdiFlush();
    const LARGE_INTEGER shown = clock.Now();
    engineTimes.push_back(clock.Milliseconds(start, shown));
    drawTimes.push_back(clock.Milliseconds(start, drawn));
    const forms::TDibSection engineResult =
        run == 0 ? ReadWindow(window, width, height) : forms::TDibSection(0, 0);

    clear();
    seed = 0;
    const LARGE_INTEGER gdiStart = clock.Now();
    {
      GdiCrystalCanvas gdi(window);
      DrawCrystal(gdi, seed, crystal);
    }
    GdiFlush();
    const LARGE_INTEGER gdiEnd = clock.Now();
    gdiTimes.push_back(clock.Milliseconds(gdiStart, gdiEnd));
    if (run == 0) {
      samePixels = ReadWindow(window, width, height).Pixels().SamePixels(engineResult.Pixels());
    }
  }
  ScreenSaverForm->Hide();
  forms::Application.DestroyForms();

  const Summary engine = Summarize(engineTimes), draw = Summarize(drawTimes),
                gdi = Summarize(gdiTimes);
  std::printf("worst-case crystal: %ld segments on a %dx%d saver window, %d runs each\n",
              counter.Segments, width, height, runs);
  std::printf(
      "engine + BitBlt:   median %6.2f ms  min %6.2f ms  max %6.2f ms  (engine alone %.2f)\n",
      engine.median, engine.min, engine.max, draw.median);
  std::printf("GDI per segment:   median %6.2f ms  min %6.2f ms  max %6.2f ms\n", gdi.median,
              gdi.min, gdi.max);
  std::printf("GDI / engine: %.1fx; same pixels on the window: %s\n", gdi.median / engine.median,
              samePixels ? "yes" : "NO");
  return samePixels ? 0 : 1;
}
