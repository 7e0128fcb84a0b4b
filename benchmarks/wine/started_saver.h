// The saver as a benchmark on the window runs it: both forms made, the saver started at once
// rather than after its start timer, and its tick timer off, so that the benchmark ticks it.
#pragma once

#include <windows.h>

#include "SSUCfg.h"
#include "SSUMain.h"

struct StartedSaver {
  forms::TDibSection& copy;  // the window's copy of the screen, which the ticks draw into
  HDC window;                // the full-screen window's device context
};

inline StartedSaver StartSaver() {
  forms::Application.CreateForm(ConfigForm);
  forms::Application.CreateForm(ScreenSaverForm);
  ScreenSaverForm->Show();
  ScreenSaverForm->PaintTimerTimer();
  ScreenSaverForm->TickTimer.SetEnabled(false);
  forms::Application.ProcessMessages();
  return {*ScreenSaverForm->ScreenCopy(), ScreenSaverForm->Canvas().Handle()};
}
