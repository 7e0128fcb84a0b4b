// The parts of a saver tick timed with QueryPerformanceCounter, for the timed build that
// benchmarks/saver-cpu runs.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

class TickProbe {
 public:
  enum Part { Settings, Drawing, Present, PartCount };

  TickProbe() { QueryPerformanceCounter(&last_); }
  ~TickProbe() { Samples().push_back(parts_); }
  TickProbe(const TickProbe&) = delete;
  TickProbe& operator=(const TickProbe&) = delete;

  // The part that has just ended.
  void Done(Part part) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    parts_[part] = now.QuadPart - last_.QuadPart;
    last_ = now;
  }

  // Writes one line to standard error, the median of each part and of the whole tick in
  // microseconds over the ticks so far:
  //   tick-times: ticks N settings S drawing D present P whole W
  static void Report() {
    std::vector<Parts>& samples = Samples();
    if (samples.empty()) {
      return;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const auto median = [&](auto count) {
      std::vector<long long> values;
      for (const Parts& p : samples) {
        values.push_back(count(p));
      }
      std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
      return 1e6 * static_cast<double>(values[values.size() / 2]) /
             static_cast<double>(frequency.QuadPart);
    };
    char line[200];
    const int length =
        std::snprintf(line, sizeof line,
                      "tick-times: ticks %zu settings %.1f drawing %.1f present %.1f whole %.1f\n",
                      samples.size(), median([](const Parts& p) { return p[Settings]; }),
                      median([](const Parts& p) { return p[Drawing]; }),
                      median([](const Parts& p) { return p[Present]; }),
                      median([](const Parts& p) { return p[Settings] + p[Drawing] + p[Present]; }));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
  }
  static std::size_t Count() { return Samples().size(); }

 private:
  using Parts = std::array<long long, PartCount>;
  static std::vector<Parts>& Samples() {
    static std::vector<Parts> samples;
    return samples;
  }
  LARGE_INTEGER last_{};
  Parts parts_{};
};
