// Times the ways a tick's changed rectangles can reach the running, full-screen saver window under
// Wine, on the same ticks, taking turns in a rotating order: one BitBlt from the window's copy per
// rectangle (the saver's own way), one SetDIBitsToDevice straight from the copy's bits per
// rectangle, and one BitBlt of the rectangles' union. Then the flush that Wine makes when the
// program goes idle (the window's pixels sent to the X server), timed as the message loop's peek,
// beside a second peek with nothing left to flush.
// Every 16th tick shows one way alone and checks that the window then holds the copy's pixels.
// Prints the median and the mean of each in microseconds, and the mean over the wiping ticks alone.
// With PAUSE milliseconds, the program sleeps that long before each tick, as the saver waits for
// its timer, and each tick shows one way only, in turn: each figure is then one from cold caches.
// Run it under Wine with a display:
//   export VINTRELLA_WINE_STATE=$PWD/build/windows/wine
//   scripts/wine-env start
//   scripts/wine-run build/windows/benchmarks/wine/present_wine_benchmark.exe
//     [TICKS [COUNT SIZE [PAUSE]]]
//   scripts/wine-env stop
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "SSUCfg.h"
#include "SSUMain.h"
#include "crystal_screen.h"
#include "started_saver.h"

namespace {

using Present = void (*)(HDC window, const forms::TDibSection& copy,
                         std::span<const PixelRect> changed);

void BitBltEach(HDC window, const forms::TDibSection& copy, std::span<const PixelRect> changed) {
  for (const PixelRect& rect : changed) {
    copy.CopyTo(window, rect);
  }
}

void DIBitsEach(HDC window, const forms::TDibSection& copy, std::span<const PixelRect> changed) {
  const Surface& pixels = copy.Pixels();
  for (const PixelRect& part : changed) {
    const PixelRect rect = part.Intersected(pixels.Bounds());
    if (rect.Empty()) {
      continue;
    }
    // The rectangle's rows alone, as a top-down DIB as wide as the copy.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.Stride();
    info.bmiHeader.biHeight = -rect.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(window, rect.left, rect.top, rect.Width(), rect.Height(), rect.left, 0, 0,
                      rect.Height(), pixels.Row(rect.top), &info, DIB_RGB_COLORS);
  }
}

void BitBltUnion(HDC window, const forms::TDibSection& copy, std::span<const PixelRect> changed) {
  PixelRect all;
  for (const PixelRect& rect : changed) {
    all = all.United(rect);
  }
  copy.CopyTo(window, all);
}

struct Way {
  Way(const char* wayName, Present wayPresent) : name(wayName), present(wayPresent) {}
  const char* name;
  Present present;
  std::vector<double> all, wipes;
  bool samePixels = true;
};

class Clock {
 public:
  Clock() { QueryPerformanceFrequency(&frequency_); }
  long long Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
  }
  double Microseconds(long long from, long long to) const {
    return 1e6 * static_cast<double>(to - from) / static_cast<double>(frequency_.QuadPart);
  }

 private:
  LARGE_INTEGER frequency_;
};

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) {
    sum += v;
  }
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

bool WindowShows(HDC window, const forms::TDibSection& copy) {
  forms::TDibSection shown(copy.Width(), copy.Height());
  BitBlt(shown.DC(), 0, 0, copy.Width(), copy.Height(), window, 0, 0, SRCCOPY);
  return shown.Pixels().SamePixels(copy.Pixels());
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
  const int count = argc > 3 ? std::atoi(argv[2]) : 50;
  const int size = argc > 3 ? std::atoi(argv[3]) : 100;
  const int pause = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;
  SetProcessDPIAware();

  const StartedSaver saver = StartSaver();
  forms::TDibSection& copy = saver.copy;
  const HDC window = saver.window;
  const int width = copy.Width(), height = copy.Height();
  std::optional<CrystalScreen> screen;
  screen.emplace(copy.Pixels(), ScreenSaverForm->ScreenPicture()->Pixels(), true);
  const TickSettings settings{.count = count,
                              .size = size,
                              .sizeMinimum = ConfigForm->SizeSpinEdit.MinValue(),
                              .blackBackground = true};

  std::array<Way, 3> ways{{{"BitBlt each rectangle", &BitBltEach},
                           {"SetDIBitsToDevice each", &DIBitsEach},
                           {"BitBlt of their union", &BitBltUnion}}};
  const Clock clock;
  std::vector<double> flushes, peeks;
  int wipes = 0, wholeWipes = 0;
  for (int tick = 0; tick < ticks; ++tick) {
    if (pause > 0) {
      Sleep(static_cast<DWORD>(pause));
    }
    const TickResult result = screen->Tick(settings);
    wipes += result.wiped;
    wholeWipes += result.wiped && result.changed.size() == 1 &&
                  result.changed.front() == copy.Pixels().Bounds();
    if (tick % 16 == 15) {
      Way& way = ways[static_cast<std::size_t>(tick / 16) % ways.size()];
      way.present(window, copy, result.changed);
      forms::Application.ProcessMessages();
      way.samePixels = way.samePixels && WindowShows(window, copy);
      continue;
    }
    // Wipes come at a fixed spacing: their turns go round by their own number.
    const auto first = static_cast<std::size_t>(result.wiped ? wipes : tick);
    for (std::size_t i = 0; i < (pause > 0 ? 1 : ways.size()); ++i) {
      Way& way = ways[(first + i) % ways.size()];
      const long long start = clock.Now();
      way.present(window, copy, result.changed);
      const double took = clock.Microseconds(start, clock.Now());
      way.all.push_back(took);
      if (result.wiped) {
        way.wipes.push_back(took);
      }
    }
    const long long start = clock.Now();
    forms::Application.ProcessMessages();
    const long long flushed = clock.Now();
    forms::Application.ProcessMessages();
    flushes.push_back(clock.Microseconds(start, flushed));
    peeks.push_back(clock.Microseconds(flushed, clock.Now()));
  }
  screen.reset();
  ScreenSaverForm->Hide();
  forms::Application.DestroyForms();

  std::printf(
      "present on a %dx%d saver window: %d ticks at count %d, size %d (%d wipes, %d of the whole "
      "screen), %d ms before each; us\n",
      width, height, ticks, count, size, wipes, wholeWipes, pause);
  std::printf("%-24s %8s %8s %12s  %s\n", "", "median", "mean", "mean, wipes", "same pixels");
  bool allSame = true;
  for (const Way& way : ways) {
    char wipeMean[16] = "-";  // no wipe fell to this way
    if (!way.wipes.empty()) {
      std::snprintf(wipeMean, sizeof wipeMean, "%.1f", Mean(way.wipes));
    }
    std::printf("%-24s %8.1f %8.1f %12s  %s\n", way.name, Median(way.all), Mean(way.all), wipeMean,
                way.samePixels ? "yes" : "NO");
    allSame = allSame && way.samePixels;
  }
  std::printf("%-24s %8.1f %8.1f\n", "peek with the flush", Median(flushes), Mean(flushes));
  std::printf("%-24s %8.1f %8.1f\n", "peek, nothing to flush", Median(peeks), Mean(peeks));
  return allSame ? 0 : 1;
}
