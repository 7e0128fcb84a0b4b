// The floor build's tick: nothing, so that what remains is the cost of the timer and the window.
#include "SSUMain.h"

void TScreenSaverForm::TickTimerTimer() {}
