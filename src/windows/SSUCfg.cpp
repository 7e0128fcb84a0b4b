/*
 * Describes the settings dialog as data and moves its values between the controls and an ini file.
 * Creating the form loads the file, passing each value through its loading rule before it reaches
 * a control. OK saves and closes, Cancel closes without saving, and Test shows the saver form,
 * which reads the controls directly. A change in a control therefore takes effect in a running
 * saver without being saved.
 */
#include "SSUCfg.h"

#include "SSUMain.h"
#include "settings_rules.h"

// The saver's start and its ticks use this pointer without a null check, so the dialog must be
// created before the saver runs, even in saver mode.
TConfigForm* ConfigForm = nullptr;

namespace {

// Handed to the profile functions without a directory, so the file lives in the Windows directory.
constexpr wchar_t kSettingsFile[] = L"Vintrell.ini";
// These names are the file's format, shared by LoadSettings and SaveSettings. After a rename,
// values saved earlier would read as missing.
constexpr wchar_t kSection[] = L"Config";
constexpr wchar_t kCountKey[] = L"Vintrella";
constexpr wchar_t kSizeKey[] = L"Size";
constexpr wchar_t kSpeedKey[] = L"Speed";
constexpr wchar_t kBackgroundKey[] = L"Background";

}  // namespace

// The spin edits take their limits from the shared constants, but the labels spell out 1-500 and
// 5-250 as text, so a changed limit needs its label changed by hand. MaxLength 3 is enough for 500
// and 250; a limit of 1000 would need 4. The track bar's Max is also the default speed that
// LoadSettings uses.
forms::FormDescription TConfigForm::Description() {
  using F = TConfigForm;
  // Bounds are left, top, width and height within the parent: OkBtn ends at 232 + 57 = 289 of the
  // 297 client width, and SizeSpinEdit at 156 + 53 = 209 of its box's 217. TabOrder, not the order
  // of this list, puts the density box (3) before speed (4) and background (5).
  return {.Name = "ConfigForm",
          .Caption = L"Параметры заставки \"Vintrella\"",
          .BorderStyle = forms::bsDialog,
          .Position = forms::poScreenCenter,
          .Color = forms::clBtnFace,
          .ClientWidth = 297,
          .ClientHeight = 191,
          .OnCreate = &F::FormCreate,
          .Components = {
              {FORMS_FIELD(F, OkBtn),
               {.Bounds = {232, 8, 57, 25},
                .Caption = L"OK",
                .TabOrder = 0,
                .Default = true,
                .OnClick = &F::OkBtnClick}},
              {FORMS_FIELD(F, CancelBtn),
               {.Bounds = {232, 40, 57, 25},
                .Caption = L"Отмена",
                .TabOrder = 1,
                .Cancel = true,
                .OnClick = &F::CancelBtnClick}},
              {FORMS_FIELD(F, TestBtn),
               {.Bounds = {232, 72, 57, 25},
                .Caption = L"Тест...",
                .TabOrder = 2,
                .OnClick = &F::TestBtnClick}},
              {FORMS_FIELD(F, SpeedGroupBox),
               {.Bounds = {8, 120, 217, 65},
                .Caption = L"С&корость",
                .TabOrder = 4,
                .Children =
                    {
                        {FORMS_FIELD(F, LowSpeedLabel),
                         {.Bounds = {8, 16, 38, 13}, .Caption = L"Низкая"}},
                        {FORMS_FIELD(F, HiSpeedLabel),
                         {.Bounds = {160, 16, 45, 13},
                          .Caption = L"Высокая",
                          .Alignment = forms::taRightJustify}},
                        {FORMS_FIELD(F, SpeedTrackBar),
                         {.Bounds = {16, 32, 185, 25},
                          .TabOrder = 0,
                          .Min = 1,
                          .Max = 25,
                          .Position = 25,
                          .Frequency = 1,
                          .ThumbLength = 15,
                          .TickMarks = forms::tmBottomRight,
                          .SelRange = false}},
                    }}},
              {FORMS_FIELD(F, BackgroundGroupBox),
               {.Bounds = {8, 72, 217, 49},
                .Caption = L" &Фон ",
                .TabOrder = 5,
                .Children =
                    {
                        {FORMS_FIELD(F, BlackScrRadioButton),
                         {.Bounds = {8, 16, 113, 17},
                          .Caption = L"черный экран",
                          .TabOrder = 0,
                          .TabStop = true,
                          .Checked = true}},
                        {FORMS_FIELD(F, CurScrRadioButton),
                         {.Bounds = {104, 16, 105, 17},
                          .Caption = L"текущий экран",
                          .TabOrder = 1,
                          .TabStop = false}},
                    }}},
              {FORMS_FIELD(F, VintrellaGroupBox),
               {.Bounds = {8, 0, 217, 73},
                .Caption = L" &Плотность заполнения ",
                .TabOrder = 3,
                .Children =
                    {
                        {FORMS_FIELD(F, VintrellaLabel),
                         {.Bounds = {8, 20, 121, 13}, .Caption = L"Число снежинок (1-500)"}},
                        {FORMS_FIELD(F, SizeLabel),
                         {.Bounds = {8, 44, 128, 13}, .Caption = L"Размер снежинок (5-250)"}},
                        {FORMS_FIELD(F, VintrellaSpinEdit),
                         {.Bounds = {156, 19, 53, 22},
                          .TabOrder = 0,
                          .MinValue = kCountMin,
                          .MaxValue = kCountMax,
                          .Value = kCountDefault,
                          .MaxLength = 3}},
                        {FORMS_FIELD(F, SizeSpinEdit),
                         {.Bounds = {156, 43, 53, 22},
                          .TabOrder = 1,
                          .MinValue = kSizeMin,
                          .MaxValue = kSizeMax,
                          .Value = kSizeDefault,
                          .MaxLength = 3}},
                    }}},
          }};
}

// The values from the file replace the starting values given in Description.
void TConfigForm::FormCreate() {
  LoadSettings();
}

// When a write throws, Close is not reached, so the dialog stays open with the values still in its
// controls.
void TConfigForm::OkBtnClick() {
  SaveSettings();
  Close();
}

// Edits are neither written nor rolled back: the controls keep what was typed.
void TConfigForm::CancelBtnClick() {
  Close();
}

// The saver runs with the values as they stand in the controls, saved or not.
void TConfigForm::TestBtnClick() {
  // Show only begins the start: the saver's FormShow arms a timer, and the desktop is captured
  // when that fires a second later.
  ScreenSaverForm->Show();
}

void TConfigForm::LoadSettings() {
  const forms::TIniFile ini(kSettingsFile);
  // An entry that is missing or not an integer reads as the default passed here.
  VintrellaSpinEdit.SetValue(LoadedCount(ini.ReadInteger(kSection, kCountKey, kCountDefault)));
  SizeSpinEdit.SetValue(LoadedSize(ini.ReadInteger(kSection, kSizeKey, kSizeDefault)));
  // The default is the track bar's own maximum, so a missing Speed puts the slider at 25, the end
  // labelled as high.
  SpeedTrackBar.SetPosition(LoadedSpeed(ini.ReadInteger(kSection, kSpeedKey, SpeedTrackBar.Max())));
  // The saver's start asks CurScrRadioButton and its ticks ask BlackScrRadioButton, so exactly one
  // of the two has to be checked for both to agree.
  if (LoadedBlackBackground(ini.ReadInteger(kSection, kBackgroundKey, kBackgroundDefault))) {
    BlackScrRadioButton.SetChecked(true);
  } else {
    CurScrRadioButton.SetChecked(true);
  }
}

// The entries are written one by one, and a write that throws skips the rest: if Size fails, Speed
// and Background are not written.
void TConfigForm::SaveSettings() {
  forms::TIniFile ini(kSettingsFile);
  ini.WriteInteger(kSection, kCountKey, VintrellaSpinEdit.Value());
  ini.WriteInteger(kSection, kSizeKey, SizeSpinEdit.Value());
  ini.WriteInteger(kSection, kSpeedKey, SpeedTrackBar.Position());
  // SavedBackground must produce the number that LoadedBlackBackground understands, so the two
  // encodings have to change together.
  ini.WriteInteger(kSection, kBackgroundKey, SavedBackground(BlackScrRadioButton.Checked()));
}
