// The saver's tick, in a file of its own: the benchmarks' floor and timed builds link the rest of
// the program with a tick of theirs in its place.
#include "SSUMain.h"

void TScreenSaverForm::TickTimerTimer() {
  if (!screen_) {
    return;  // not running: there is no screen to draw on
  }
  ShowTick(screen_->Tick(LiveTickSettings()));
}
