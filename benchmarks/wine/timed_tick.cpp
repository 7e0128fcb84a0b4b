// The timed build's tick: the program's own, with each of its parts timed. The figures so far
// go to standard error every few ticks, so that the last line holds a whole run's however it ends.
#include "SSUMain.h"
#include "tick_probe.h"

namespace {
constexpr std::size_t kTicksBetweenReports = 20;
}  // namespace

void TScreenSaverForm::TickTimerTimer() {
  if (!screen_) {
    return;
  }
  {
    TickProbe probe;
    const TickSettings settings = LiveTickSettings();
    probe.Done(TickProbe::Settings);
    const TickResult tick = screen_->Tick(settings);
    probe.Done(TickProbe::Drawing);
    ShowTick(tick);
    probe.Done(TickProbe::Present);
  }
  if (TickProbe::Count() % kTicksBetweenReports == 0) {
    TickProbe::Report();
  }
}
