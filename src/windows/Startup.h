// What each run mode starts with: the program's forms, created in the mode's order, and the
// application's title. The entry and the in-process tests both start through it.
#pragma once

#include "run_mode.h"

// Creates both forms as `mode` needs them: in saver mode the saver window first, otherwise the
// dialog first; the first one becomes the main window. Then names the application. False, with
// nothing created, for a mode that ends at once.
bool CreateForms(RunMode mode);
