#include "SSUMain.h"

#include "SSUCfg.h"
#include "dismissal.h"
#include "tick_scheduler.h"

TScreenSaverForm* ScreenSaverForm = nullptr;
std::optional<forms::TBitmap> ScreenBitmap;
POINT StartCursorPos{};

namespace {

// One tick's view of the running saver: the dialog's live settings, read when asked; the copy of
// the window and the desktop picture; and the window, to show a changed part of the copy on.
class SaverTickHost final : public TickHost {
 public:
  SaverTickHost(forms::TCanvas& window, forms::TDibSection& copy, const forms::TDibSection& picture)
      : window_(window), copy_(copy), picture_(picture) {}
  SaverTickHost(const SaverTickHost&) = delete;
  SaverTickHost& operator=(const SaverTickHost&) = delete;

  std::int32_t CrystalCount() override { return ConfigForm->VintrellaSpinEdit.Value(); }
  std::int32_t CrystalSize() override { return ConfigForm->SizeSpinEdit.Value(); }
  std::int32_t CrystalSizeMinimum() override { return ConfigForm->SizeSpinEdit.MinValue(); }
  bool BlackBackground() override { return ConfigForm->BlackScrRadioButton.Checked(); }
  Surface& Screen() override { return copy_.Pixels(); }
  const Surface& Picture() override { return picture_.Pixels(); }
  void Present(const PixelRect& changed) override { copy_.CopyTo(window_.Handle(), changed); }

 private:
  forms::TCanvas& window_;
  forms::TDibSection& copy_;
  const forms::TDibSection& picture_;
};

}  // namespace

forms::FormDescription<TScreenSaverForm> TScreenSaverForm::Description() {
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
              {.Field = FORMS_FIELD(F, TickTimer), .Enabled = false, .OnTimer = &F::TickTimerTimer},
              {.Field = FORMS_FIELD(F, PaintTimer),
               .Interval = 1000,
               .Enabled = false,
               .OnTimer = &F::PaintTimerTimer},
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
  // The copy of what the window shows: black, or the still picture of the desktop.
  screenCopy_.emplace(ClientWidth(), ClientHeight());
  if (ConfigForm->CurScrRadioButton.Checked()) {
    screenCopy_->Pixels().CopyFrom(screenPicture_->Pixels());
  }
  screenCopy_->CopyTo(Canvas().Handle());
  GetCursorPos(&StartCursorPos);
  TickTimer.SetInterval(static_cast<unsigned>(TickInterval(ConfigForm->SpeedTrackBar.Position())));
  TickTimer.SetEnabled(true);
  forms::Application.OnMessage = [this](MSG& msg, bool& handled) { AppMessage(msg, handled); };
  ShowCursor(FALSE);
  PaintTimer.SetEnabled(false);
}

void TScreenSaverForm::AppMessage(MSG& msg, bool& /*handled*/) {
  switch (
      FilterDecision(msg.message, msg.wParam, msg.lParam, {StartCursorPos.x, StartCursorPos.y})) {
    case FilterAction::Dismiss:
      Hide();
      Close();
      break;
    case FilterAction::HideCursor:
      SetCursor(forms::crNone);
      break;
    case FilterAction::None:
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
  screenCopy_.reset();
  screenPicture_.reset();
}

void TScreenSaverForm::TickTimerTimer() {
  if (!screenCopy_ || !screenPicture_) {
    return;  // not running: there is no screen to draw on
  }
  SaverTickHost host(Canvas(), *screenCopy_, *screenPicture_);
  RunTick(host);
}

// Another window uncovered part of the saver: that part shows the copy again, crystals and all.
void TScreenSaverForm::FormPaint() {
  if (screenCopy_) {
    const RECT clip = Canvas().ClipRect();
    screenCopy_->CopyTo(Canvas().Handle(), {clip.left, clip.top, clip.right, clip.bottom});
  }
}
