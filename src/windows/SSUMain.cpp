#include "SSUMain.h"

#include "SSUCfg.h"
#include "SaverInput.h"
#include "dismissal.h"
#include "tick_rules.h"

TScreenSaverForm* ScreenSaverForm = nullptr;
std::optional<forms::TBitmap> ScreenBitmap;
POINT StartCursorPos{};
std::int32_t DrawnCount = 0;
std::uint32_t RandomSeed = 0;

forms::FormDescription TScreenSaverForm::Description() {
  using F = TScreenSaverForm;
  return {.Name = "ScreenSaverForm",
          .BorderStyle = forms::bsNone,
          .FormStyle = forms::fsStayOnTop,
          .Color = forms::clBlack,
          .OnCreate = &F::FormCreate,
          .OnShow = &F::FormShow,
          .OnHide = &F::FormHide,
          .OnPaint = &F::FormPaint,
          .Components = {
              {FORMS_FIELD(F, TickTimer), {.Enabled = false, .OnTimer = &F::TickTimerTimer}},
              {FORMS_FIELD(F, PaintTimer),
               {.Interval = 1000, .Enabled = false, .OnTimer = &F::PaintTimerTimer}},
          }};
}

// Zero size: the window covers nothing until its start.
void TScreenSaverForm::FormCreate() {
  SetLeft(0);
  SetTop(0);
  SetWidth(0);
  SetHeight(0);
}

// Input is not watched yet: the start comes one second later.
void TScreenSaverForm::FormShow() {
  PaintTimer.SetEnabled(true);
}

void TScreenSaverForm::PaintTimerTimer() {
  // Out of the way of the capture, while the form still counts itself visible.
  ShowWindow(Handle(), SW_HIDE);
  {
    const forms::TDisplayDC display;
    ScreenBitmap.emplace(display.Handle(), display.HorzRes(), display.VertRes());
    ScreenBitmap->CopyFrom(display.Handle(), 0, 0);
  }
  // The picture in the layout the crystals are drawn in, for the wipes to put back.
  screenPicture_.emplace(ScreenBitmap->Width(), ScreenBitmap->Height());
  forms::TCanvas(screenPicture_->DC()).Draw(0, 0, *ScreenBitmap);
  SetWindowState(forms::wsMaximized);
  Show();
  // Its black background is painted now, so that nothing pending erases what is shown next.
  UpdateWindow(Handle());
  // The copy of what the window shows: black, or the still picture of the desktop. Its count
  // and its random seed are the program's, carried over from the last run.
  screenCopy_.emplace(ClientWidth(), ClientHeight());
  screen_.emplace(screenCopy_->Pixels(), screenPicture_->Pixels(),
                  !ConfigForm->CurScrRadioButton.Checked(),
                  CarriedState{.drawnCount = DrawnCount, .randomSeed = RandomSeed});
  screenCopy_->CopyTo(Canvas().Handle());
  GetCursorPos(&StartCursorPos);
  TickTimer.SetInterval(static_cast<unsigned>(TickInterval(ConfigForm->SpeedTrackBar.Position())));
  TickTimer.SetEnabled(true);
  forms::Application.OnMessage = [this](MSG& msg, bool& handled) { AppMessage(msg, handled); };
  ShowCursor(FALSE);
  PaintTimer.SetEnabled(false);
}

void TScreenSaverForm::AppMessage(MSG& msg, bool& /*handled*/) {
  const std::optional<InputEvent> input = SaverInputEvent(msg.message, msg.wParam, msg.lParam);
  if (!input) {
    return;
  }
  switch (FilterDecision(*input, {StartCursorPos.x, StartCursorPos.y})) {
    case InputAction::Dismiss:
      Hide();
      Close();
      break;
    case InputAction::HideCursor:
      SetCursor(forms::crNone);
      break;
    case InputAction::Ignore:
      break;
  }
}

void TScreenSaverForm::FormHide() {
  // Hidden before its start: nothing was set up yet.
  if (PaintTimer.Enabled()) {
    return;
  }
  SetWindowState(forms::wsNormal);
  forms::Application.OnMessage = nullptr;
  TickTimer.SetEnabled(false);
  ShowCursor(TRUE);
  ScreenBitmap.reset();
  screen_.reset();
  screenCopy_.reset();
  screenPicture_.reset();
}

// The dialog's settings as they are now.
TickSettings TScreenSaverForm::LiveTickSettings() const {
  const TickSettings settings{.count = ConfigForm->VintrellaSpinEdit.Value(),
                              .size = ConfigForm->SizeSpinEdit.Value(),
                              .sizeMinimum = ConfigForm->SizeSpinEdit.MinValue(),
                              .blackBackground = ConfigForm->BlackScrRadioButton.Checked()};
  return settings;
}

// The window gets what the tick changed from the copy, and nothing else.
void TScreenSaverForm::ShowTick(const TickResult& tick) {
  for (const PixelRect& changed : tick.changed) {
    screenCopy_->CopyTo(Canvas().Handle(), changed);
  }
}

// Another window uncovered part of the saver: that part shows the copy again, crystals and all.
void TScreenSaverForm::FormPaint() {
  if (screenCopy_) {
    const RECT clip = Canvas().ClipRect();
    screenCopy_->CopyTo(Canvas().Handle(), {clip.left, clip.top, clip.right, clip.bottom});
  }
}
