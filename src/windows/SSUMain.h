// The full-screen saver window: it waits unseen until started, covers the screen over black or a
// still picture of the desktop, adds one crystal per tick, and goes away on the first input.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "crystal_screen.h"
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
  void FormPaint();

  // The application-wide message filter while the saver runs; never marks a message handled.
  void AppMessage(MSG& msg, bool& handled);

  // What the window shows, at its client size: crystals are drawn here and copied to the window.
  // Made at each start, released at each stop; null while the saver is not running.
  forms::TDibSection* ScreenCopy() { return screenCopy_ ? &*screenCopy_ : nullptr; }
  // ScreenBitmap in 32 bits, which a wipe to the current screen puts back; null while stopped.
  const forms::TDibSection* ScreenPicture() const {
    return screenPicture_ ? &*screenPicture_ : nullptr;
  }

  static forms::FormDescription Description();

 private:
  TickSettings LiveTickSettings() const;
  void ShowTick(const TickResult& tick);

  std::optional<forms::TDibSection> screenCopy_;
  std::optional<forms::TDibSection> screenPicture_;
  // The saver's screen over the two, while it runs.
  std::optional<CrystalScreen> screen_;
};

// Set by Application.CreateForm; the application owns the form.
extern TScreenSaverForm* ScreenSaverForm;

// The desktop as it was at the last start of the saver; empty while it is not running.
extern std::optional<forms::TBitmap> ScreenBitmap;

// Where the mouse cursor was, in screen coordinates, at the last start of the saver.
extern POINT StartCursorPos;

// The crystals drawn since the last wipe: 0 at program start, carried across runs of the saver.
extern std::int32_t DrawnCount;

// The random source's seed: 0 at program start, changed only by the crystals' RandomInt calls.
extern std::uint32_t RandomSeed;
