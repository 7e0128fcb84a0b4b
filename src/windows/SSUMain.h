// The full-screen saver window: it waits unseen until started, covers the screen over black or a
// still picture of the desktop, adds one crystal per tick, and goes away on the first input.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "forms/Forms.h"

class TScreenSaverForm : public forms::TForm {
 public:
  forms::TTimer TickTimer;
  forms::TTimer PaintTimer;

  void TickTimerTimer();
  void FormShow();
  void FormHide();
  void PaintTimerTimer();
  void FormCreate();

  // The application-wide message filter while the saver runs; never marks a message handled.
  void AppMessage(MSG& msg, bool& handled);

  static forms::FormDescription Description();
};

// Set by Application.CreateForm; the application owns the form.
extern TScreenSaverForm* ScreenSaverForm;

// The desktop as it was at the last start of the saver; empty while it is not running.
extern std::optional<forms::TBitmap> ScreenBitmap;

// Where the mouse cursor was, in screen coordinates, at the last start of the saver.
extern POINT StartCursorPos;

// Draws one crystal on the form's canvas.
void DrawCrystal(TScreenSaverForm& form, std::int32_t X, std::int32_t Y, std::int32_t Arms,
                 std::int32_t BaseAngle, std::int32_t Spread, std::int32_t Length,
                 std::int32_t Steps, std::int32_t FirstStep, std::int32_t Period,
                 std::int32_t LengthBase, std::int32_t StepDivisor, std::int32_t SpikeLength,
                 double LengthFactor, std::int32_t Jitter);

// Draws one branch and all that grows from it on the form's canvas.
void DrawBranch(TScreenSaverForm& form, std::int32_t X, std::int32_t Y, std::int32_t Angle,
                std::int32_t Spread, std::int32_t Length, std::int32_t Steps,
                std::int32_t FirstStep, std::int32_t Period, std::int32_t LengthBase,
                std::int32_t StepDivisor, std::int32_t SpikeLength, double LengthFactor,
                std::int32_t Jitter, std::uint32_t Colour, std::uint32_t SubColour);
