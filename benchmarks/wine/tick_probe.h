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

  // Writes one line to standard error, the median and the mean of each part and of the whole
  // tick in microseconds over the ticks so far (the mean counts the rare wipes the median hides):
  //   tick-times: ticks N settings S drawing D present P whole W mean S D P W
  static void Report() {
    std::vector<Parts>& samples = Samples();
    if (samples.empty()) {
      return;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double microseconds = 1e6 / static_cast<double>(frequency.QuadPart);
    std::array<double, PartCount + 1> medians{}, means{};
    std::vector<long long> values(samples.size());
    for (std::size_t part = 0; part <= PartCount; ++part) {
      long long sum = 0;
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const Parts& p = samples[i];
        values[i] = part == PartCount ? p[Settings] + p[Drawing] + p[Present] : p[part];
        sum += values[i];
      }
      std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
      medians[part] = microseconds * static_cast<double>(values[values.size() / 2]);
      means[part] = microseconds * static_cast<double>(sum) / static_cast<double>(samples.size());
    }
    char line[240];
    const int length = std::snprintf(
        line, sizeof line,
        "tick-times: ticks %zu settings %.1f drawing %.1f present %.1f whole %.1f "
        "mean %.1f %.1f %.1f %.1f\n",
        samples.size(), medians[Settings], medians[Drawing], medians[Present], medians[PartCount],
        means[Settings], means[Drawing], means[Present], means[PartCount]);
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
