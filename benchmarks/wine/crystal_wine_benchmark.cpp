// Times the largest crystal the saver can draw (9 arms, Length 258, Steps 21, FirstStep 1,
// Period 2, StepDivisor 2: 20 178 segments) on the running, full-screen saver window, and prints
// the median of N runs in milliseconds. Run it under Wine with a display:
//   export VINTRELLA_WINE_STATE=$PWD/build/windows/wine
//   scripts/wine-env start
//   scripts/wine-run build/windows/benchmarks/wine/crystal_wine_benchmark.exe [N]
//   scripts/wine-env stop
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SSUCfg.h"
#include "SSUMain.h"
#include "crystal.h"
#include "random_source.h"

namespace {

constexpr std::int32_t kArms = 9, kBaseAngle = 0, kSpread = 30, kLength = 258, kSteps = 21,
                       kFirstStep = 1, kPeriod = 2, kLengthBase = 2, kStepDivisor = 2,
                       kSpikeLength = 5, kJitter = 2;
constexpr double kLengthFactor = 1.0;

class CountingCanvas final : public CrystalCanvas {
 public:
  void SetPenColor(std::uint32_t) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { ++Segments; }
  long Segments = 0;
};

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  SetProcessDPIAware();

  CountingCanvas counter;
  DrawCrystal(counter, 0, 0, kArms, kBaseAngle, kSpread, kLength, kSteps, kFirstStep, kPeriod,
              kLengthBase, kStepDivisor, kSpikeLength, kLengthFactor, kJitter);

  forms::Application.CreateForm(ConfigForm);
  forms::Application.CreateForm(ScreenSaverForm);
  ScreenSaverForm->Show();
  ScreenSaverForm->PaintTimerTimer();  // the start, without waiting for its timer
  ScreenSaverForm->TickTimer.SetEnabled(false);
  forms::Application.ProcessMessages();
  const int width = ScreenSaverForm->ClientWidth(), height = ScreenSaverForm->ClientHeight();
  const int x = width / 2, y = height / 2;

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    ScreenSaverForm->Repaint();
    forms::Application.ProcessMessages();
    RandomSeed = 0;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    DrawCrystal(*ScreenSaverForm, x, y, kArms, kBaseAngle, kSpread, kLength, kSteps, kFirstStep,
                kPeriod, kLengthBase, kStepDivisor, kSpikeLength, kLengthFactor, kJitter);
    GdiFlush();
    QueryPerformanceCounter(&end);
    times.push_back(Milliseconds(start, end, frequency));
  }
  ScreenSaverForm->Hide();
  forms::Application.DestroyForms();

  std::sort(times.begin(), times.end());
  const double median = runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
  std::printf("worst-case crystal: %ld segments on a %dx%d saver window\n", counter.Segments, width,
              height);
  std::printf("runs %d  median %.2f ms  min %.2f ms  max %.2f ms\n", runs, median, times.front(),
              times.back());
  return 0;
}
