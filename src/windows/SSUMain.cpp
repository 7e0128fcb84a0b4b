#include "SSUMain.h"

#include "SSUCfg.h"
#include "crystal.h"
#include "dismissal.h"
#include "tick_scheduler.h"

TScreenSaverForm* ScreenSaverForm = nullptr;
std::optional<forms::TBitmap> ScreenBitmap;
POINT StartCursorPos{};

namespace {

// Gives the renderer a form's canvas.
class FormCrystalCanvas final : public CrystalCanvas {
 public:
  explicit FormCrystalCanvas(forms::TCanvas& canvas) : canvas_(canvas) {}
  FormCrystalCanvas(const FormCrystalCanvas&) = delete;
  FormCrystalCanvas& operator=(const FormCrystalCanvas&) = delete;

  void SetPenColor(std::uint32_t colour) override { canvas_.SetPenColor(colour); }
  void MoveTo(int x, int y) override { canvas_.MoveTo(x, y); }
  void LineTo(int x, int y) override { canvas_.LineTo(x, y); }

 private:
  forms::TCanvas& canvas_;
};

// One tick's view of the saver window and of the dialog's live settings, read when asked.
class SaverTickHost final : public TickHost {
 public:
  explicit SaverTickHost(TScreenSaverForm& form) : form_(form), canvas_(form.Canvas()) {}
  SaverTickHost(const SaverTickHost&) = delete;
  SaverTickHost& operator=(const SaverTickHost&) = delete;

  std::int32_t CrystalCount() override { return ConfigForm->VintrellaSpinEdit.Value(); }
  std::int32_t CrystalSize() override { return ConfigForm->SizeSpinEdit.Value(); }
  std::int32_t CrystalSizeMinimum() override { return ConfigForm->SizeSpinEdit.MinValue(); }
  bool BlackBackground() override { return ConfigForm->BlackScrRadioButton.Checked(); }
  void WipeBlack() override { form_.Repaint(); }
  void WipeToScreenBitmap() override {
    if (ScreenBitmap) {
      form_.Canvas().Draw(0, 0, *ScreenBitmap);
    }
  }
  std::int32_t ClientWidth() override { return form_.ClientWidth(); }
  std::int32_t ClientHeight() override { return form_.ClientHeight(); }
  CrystalCanvas& Canvas() override { return canvas_; }

 private:
  TScreenSaverForm& form_;
  FormCrystalCanvas canvas_;
};

}  // namespace

forms::FormDescription TScreenSaverForm::Description() {
  using F = TScreenSaverForm;
  return {.Name = "ScreenSaverForm",
          .BorderStyle = forms::bsNone,
          .FormStyle = forms::fsStayOnTop,
          .Color = forms::clBlack,
          .OnCreate = &F::FormCreate,
          .OnShow = &F::FormShow,
          .OnHide = &F::FormHide,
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
  SetWindowState(forms::wsMaximized);
  Show();
  // Its black background is painted now, so that nothing pending erases the picture drawn next.
  UpdateWindow(Handle());
  if (ConfigForm->CurScrRadioButton.Checked()) {
    Canvas().Draw(0, 0, *ScreenBitmap);
  }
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
}

void TScreenSaverForm::TickTimerTimer() {
  SaverTickHost host(*this);
  RunTick(host);
}

void DrawCrystal(TScreenSaverForm& form, std::int32_t X, std::int32_t Y, std::int32_t Arms,
                 std::int32_t BaseAngle, std::int32_t Spread, std::int32_t Length,
                 std::int32_t Steps, std::int32_t FirstStep, std::int32_t Period,
                 std::int32_t LengthBase, std::int32_t StepDivisor, std::int32_t SpikeLength,
                 double LengthFactor, std::int32_t Jitter) {
  FormCrystalCanvas canvas(form.Canvas());
  DrawCrystal(canvas, X, Y, Arms, BaseAngle, Spread, Length, Steps, FirstStep, Period, LengthBase,
              StepDivisor, SpikeLength, LengthFactor, Jitter);
}

void DrawBranch(TScreenSaverForm& form, std::int32_t X, std::int32_t Y, std::int32_t Angle,
                std::int32_t Spread, std::int32_t Length, std::int32_t Steps,
                std::int32_t FirstStep, std::int32_t Period, std::int32_t LengthBase,
                std::int32_t StepDivisor, std::int32_t SpikeLength, double LengthFactor,
                std::int32_t Jitter, std::uint32_t Colour, std::uint32_t SubColour) {
  FormCrystalCanvas canvas(form.Canvas());
  DrawBranch(canvas, X, Y, Angle, Spread, Length, Steps, FirstStep, Period, LengthBase, StepDivisor,
             SpikeLength, LengthFactor, Jitter, Colour, SubColour);
}
