// The unshown build's tick: the program's own drawing into the window's copy, which never reaches
// the window, so that what it costs beyond the floor is the settings and the drawing alone, and
// what the program costs beyond it is showing the tick (the copy to the window, Wine's flush to
// the X server and the X server's own work).
#include "SSUMain.h"

void TScreenSaverForm::TickTimerTimer() {
  if (!screen_) {
    return;
  }
  screen_->Tick(LiveTickSettings());
}
