// The saver in a long run, as Vintrell.scr runs it in saver mode, with what the process holds
// sampled every 10 s: working set, the form layer's GDI objects, kernel handles. It runs until the
// saver is dismissed, then prints the series with the slope of each figure. benchmarks/soak runs
// it under Wine and ends it with a key press:
//   benchmarks/soak [MINUTES]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "SSUCfg.h"
#include "SSUMain.h"
#include "process_counters.h"

namespace {

struct Sample {
  double Seconds;
  double Ticks;
  double WorkingSetKb;
  double GdiObjects;
  double KernelHandles;
};

std::vector<Sample> samples;
long ticks = 0;  // timer messages of the form layer's timers: the saver's ticks
std::chrono::steady_clock::time_point started;
UINT_PTR sampler = 0;

Sample TakeSample() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const Sample s{seconds, static_cast<double>(ticks),
                 static_cast<double>(program_test::WorkingSetBytes()) / 1024.0,
                 static_cast<double>(forms::LiveGdiObjects()),
                 static_cast<double>(program_test::KernelHandleCount())};
  std::printf("%8.1f s %8.0f ticks %10.0f KB %4.0f GDI objects %4.0f handles\n", s.Seconds, s.Ticks,
              s.WorkingSetKb, s.GdiObjects, s.KernelHandles);
  std::fflush(stdout);
  return s;
}

void CALLBACK SampleTick(HWND, UINT, UINT_PTR, DWORD) {
  samples.push_back(TakeSample());
}

// Counts the timer messages of windows (the layer's timers have a window each; ours have none).
LRESULT CALLBACK CountTicks(int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_TIMER && msg->hwnd) {
    ++ticks;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Waits for the saver's start, takes the first sample and arms the 10 s sampler.
void CALLBACK WaitForStart(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!ScreenSaverForm->TickTimer.Enabled()) {
    return;
  }
  KillTimer(nullptr, timer);
  started = std::chrono::steady_clock::now();
  std::printf("running: speed %d, size %d, count %d\n", ConfigForm->SpeedTrackBar.Position(),
              ConfigForm->SizeSpinEdit.Value(), ConfigForm->VintrellaSpinEdit.Value());
  ticks = 0;
  samples.push_back(TakeSample());
  sampler = SetTimer(nullptr, 0, 10000, &SampleTick);
}

// Least-squares slope of one figure over time, per minute.
double SlopePerMinute(double Sample::*figure) {
  double n = 0, st = 0, sv = 0, stt = 0, stv = 0;
  for (const Sample& s : samples) {
    const double t = s.Seconds / 60.0, v = s.*figure;
    n += 1;
    st += t;
    sv += v;
    stt += t * t;
    stv += t * v;
  }
  const double d = n * stt - st * st;
  return d == 0 ? 0 : (n * stv - st * sv) / d;
}

void PrintSummary(const Sample& after) {
  if (samples.empty()) {
    std::printf("no samples: the saver never ran\n");
    return;
  }
  const Sample& first = samples.front();
  const Sample& last = samples.back();
  std::printf("\n%zu samples over %.1f s while it ran; %.0f ticks, %.1f a second\n", samples.size(),
              last.Seconds, last.Ticks, last.Seconds > 0 ? last.Ticks / last.Seconds : 0.0);
  std::printf("%-16s %12s %12s %16s %16s\n", "", "start", "end", "slope per minute",
              "after dismissal");
  const struct {
    const char* name;
    double Sample::*figure;
  } rows[] = {{"working set (KB)", &Sample::WorkingSetKb},
              {"GDI objects", &Sample::GdiObjects},
              {"kernel handles", &Sample::KernelHandles}};
  for (const auto& row : rows) {
    std::printf("%-16s %12.0f %12.0f %16.2f %16.0f\n", row.name, first.*row.figure,
                last.*row.figure, SlopePerMinute(row.figure), after.*row.figure);
  }
}

}  // namespace

int main() {
  forms::Application.CreateForm(ScreenSaverForm);
  forms::Application.CreateForm(ConfigForm);
  forms::Application.SetTitle(L"Vintrella Screen Saver");
  ConfigForm->VintrellaSpinEdit.SetValue(500);
  ConfigForm->SizeSpinEdit.SetValue(250);
  ConfigForm->SpeedTrackBar.SetPosition(25);
  ConfigForm->BlackScrRadioButton.SetChecked(true);
  SetTimer(nullptr, 0, 50, &WaitForStart);
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &CountTicks, nullptr, GetCurrentThreadId());

  forms::Application.Run();

  if (sampler) {
    KillTimer(nullptr, sampler);
  }
  UnhookWindowsHookEx(hook);
  std::printf("dismissed\n");
  PrintSummary(TakeSample());
  forms::Application.DestroyForms();
  return 0;
}
