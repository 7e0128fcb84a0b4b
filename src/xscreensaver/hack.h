// The hack on an X display: finds or makes its window, draws a crystal a tick through the core,
// and ends on a stop signal, on its window's end, or (in its own window) on the user's input.
#pragma once

#include "hack_options.h"

// Runs until something ends the hack; returns the exit status: 0 for a clean end, 1 when the
// display cannot be opened or drawn on exactly, or the window named does not exist.
int RunHack(const HackOptions& options, int stopSignalFd);
