// The hack on an X display: finds or makes its window, draws a crystal a tick through the core,
// and ends on a stop signal, on its window's end, or (in its own window) on the user's input.
#pragma once

#include "hack_options.h"
#include "stop_signals.h"

// How the hack ended: signal 0 and the exit status (0 for a clean end, 1 when the display cannot
// be opened or drawn on exactly, or the window is not there or too large), or the stop signal
// the process is to die of, everything of ours on the display already cleaned up.
struct HackEnd {
  int status = 0;
  int signal = 0;
};

// Runs until something ends the hack.
HackEnd RunHack(const HackOptions& options, StopSignals& stop);
