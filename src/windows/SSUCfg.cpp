/*
 * Lays out the settings dialog and moves its values between the controls and the ini file. Each
 * number setting is tied to a spin edit or a track bar in one table, so loading and saving loop
 * over the settings without knowing the control, while the background choice is handled apart as a
 * pair of radio buttons. The controls hold the working values: FormCreate fills them, the Test
 * button's run uses them as they stand, and only OK writes them to the file.
 */
#include "SSUCfg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "SSUMain.h"
#include "setting_table.h"

TConfigForm* ConfigForm = nullptr;

namespace {

// Handed to the profile functions without a directory, so the file lives in the Windows directory.
constexpr wchar_t kSettingsFile[] = L"Vintrell.ini";
constexpr wchar_t kSection[] = L"Config";

// A number setting and the control that holds it: a spin edit, or else a track bar.
struct NumberControl {
  // A reference rather than a copy, so the setting named here must have static storage for the
  // constexpr table below to compile.
  const NumberSetting& setting;
  // An entry sets one of the two pointers. Users test spinEdit first and take trackBar whenever it
  // is null, so one of them must be valid.
  forms::TSpinEdit TConfigForm::*spinEdit = nullptr;
  forms::TTrackBar TConfigForm::*trackBar = nullptr;
};

// In the table's order.
constexpr NumberControl kNumberControls[] = {
    {.setting = kCountSetting, .spinEdit = &TConfigForm::VintrellaSpinEdit},
    {.setting = kSizeSetting, .spinEdit = &TConfigForm::SizeSpinEdit},
    {.setting = kSpeedSetting, .trackBar = &TConfigForm::SpeedTrackBar},
};

// The sizes are compared first so that one index is valid in both arrays. Names are then compared
// pair by pair, so the same settings in another order also stop the build.
constexpr bool EveryNumberSettingHasItsControl() {
  if (std::size(kNumberControls) != std::size(kNumberSettings)) {
    return false;
  }
  for (std::size_t i = 0; i < std::size(kNumberSettings); ++i) {
    if (kNumberControls[i].setting.name != kNumberSettings[i].name) {
      return false;
    }
  }
  return true;
}
static_assert(EveryNumberSettingHasItsControl(), "each number setting needs its dialog control");

// A spin edit's caption: the setting's caption followed by its range, as "Размер снежинок (5-250)".
class RangeCaption {
 public:
  constexpr explicit RangeCaption(const NumberSetting& setting) {
    Append(setting.caption);
    Append(L" (");
    AppendNumber(setting.min);
    Append(L"-");
    AppendNumber(setting.max);
    Append(L")");
  }
  constexpr std::wstring_view Text() const { return {text_, length_}; }

 private:
  constexpr void Append(std::wstring_view text) {
    for (const wchar_t c : text) {
      text_[length_++] = c;
    }
  }
  constexpr void AppendNumber(std::int32_t value) {
    if (value < 0) {
      Append(L"-");
    }
    // Widened to 64 bits before negating, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::int64_t unit = 1;
    // Finds the greatest power of ten not above the number, so digits come out from the left
    // without a buffer to reverse. For 250 the unit stops at 100 and the loop below yields 2, 5
    // and 0; for 0 it stays 1 and yields a single "0".
    while (unit * 10 <= magnitude) {
      unit *= 10;
    }
    for (; unit > 0; unit /= 10) {
      text_[length_++] = static_cast<wchar_t>(L'0' + magnitude / unit % 10);
    }
  }
  // The caption, brackets, dash and both numbers must fit in here. For a constexpr object such as
  // kCountCaption, writing past the end is a compile error.
  wchar_t text_[64]{};
  std::size_t length_ = 0;
};

// Room in a spin edit for the digits of its greatest value.
constexpr int DigitsOf(std::int32_t value) {
  int digits = 1;
  // 250 becomes 25, then 2, which makes three digits. Zero counts as one digit, and so does any
  // negative value, so this suits maximums that are not negative.
  for (; value >= 10; value /= 10) {
    ++digits;
  }
  return digits;
}

// These live as long as the program because Text() returns a view into the object, and the form
// description carries that view on.
constexpr RangeCaption kCountCaption(kCountSetting);
constexpr RangeCaption kSizeCaption(kSizeSetting);

}  // namespace

// The values given here are only the fallbacks, shown until FormCreate loads the file. Bounds of a
// group box's children are relative to that box. Tab order follows TabOrder and not the list: the
// buttons, then density, speed and background.
forms::FormDescription TConfigForm::Description() {
  using F = TConfigForm;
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
                .Caption = kSpeedSetting.caption,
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
                          .Min = kSpeedSetting.min,
                          .Max = kSpeedSetting.max,
                          .Position = kSpeedSetting.fallback,
                          .Frequency = 1,
                          .ThumbLength = 15,
                          .TickMarks = forms::tmBottomRight,
                          .SelRange = false}},
                    }}},
              {FORMS_FIELD(F, BackgroundGroupBox),
               {.Bounds = {8, 72, 217, 49},
                .Caption = kBackgroundSetting.caption,
                .TabOrder = 5,
                .Children =
                    {
                        {FORMS_FIELD(F, BlackScrRadioButton),
                         {.Bounds = {8, 16, 113, 17},
                          .Caption = kBackgroundSetting.blackCaption,
                          .TabOrder = 0,
                          .TabStop = true,
                          .Checked = true}},
                        {FORMS_FIELD(F, CurScrRadioButton),
                         {.Bounds = {104, 16, 105, 17},
                          .Caption = kBackgroundSetting.currentScreenCaption,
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
                         {.Bounds = {8, 20, 121, 13}, .Caption = kCountCaption.Text()}},
                        {FORMS_FIELD(F, SizeLabel),
                         {.Bounds = {8, 44, 128, 13}, .Caption = kSizeCaption.Text()}},
                        {FORMS_FIELD(F, VintrellaSpinEdit),
                         {.Bounds = {156, 19, 53, 22},
                          .TabOrder = 0,
                          .MinValue = kCountSetting.min,
                          .MaxValue = kCountSetting.max,
                          .Value = kCountSetting.fallback,
                          .MaxLength = DigitsOf(kCountSetting.max)}},
                        {FORMS_FIELD(F, SizeSpinEdit),
                         {.Bounds = {156, 43, 53, 22},
                          .TabOrder = 1,
                          .MinValue = kSizeSetting.min,
                          .MaxValue = kSizeSetting.max,
                          .Value = kSizeSetting.fallback,
                          .MaxLength = DigitsOf(kSizeSetting.max)}},
                    }}},
          }};
}

// Runs once the controls have been built, which setting their values relies on. The saver takes
// its settings from these controls, so this load matters even when the dialog stays hidden.
void TConfigForm::FormCreate() {
  LoadSettings();
}

void TConfigForm::OkBtnClick() {
  // Saving comes first: if it throws, Close() is not reached and the dialog stays open with the
  // entered values.
  SaveSettings();
  Close();
}

void TConfigForm::CancelBtnClick() {
  // The file keeps its earlier values; the controls are not put back.
  Close();
}

// The saver runs with the values as they stand in the controls, saved or not.
void TConfigForm::TestBtnClick() {
  // This only begins the start: FormShow arms a one-second timer, and the screen capture and the
  // reading of the controls follow when it fires.
  ScreenSaverForm->Show();
}

namespace {

// The binding of that setting; a record that is not in the table is a programming error.
const NumberControl& BindingOf(const NumberSetting& setting) {
  // Matches by name and not by address, so a copy of a table record finds its control too.
  for (const NumberControl& number : kNumberControls) {
    if (number.setting.name == setting.name) {
      return number;
    }
  }
  // A reference cannot say "not found". The loops over kNumberSettings do not get here, since the
  // static_assert matches both tables.
  std::abort();
}

}  // namespace

int TConfigForm::NumberValue(const NumberSetting& setting) const {
  const NumberControl& number = BindingOf(setting);
  // A spin edit's number is returned as typed, so it can lie outside the range while the field is
  // being edited; text that is not a number gives the minimum.
  return number.spinEdit != nullptr ? (this->*number.spinEdit).Value()
                                    : (this->*number.trackBar).Position();
}

void TConfigForm::SetNumberValue(const NumberSetting& setting, int value) {
  const NumberControl& number = BindingOf(setting);
  if (number.spinEdit != nullptr) {
    (this->*number.spinEdit).SetValue(value);
  } else {
    (this->*number.trackBar).SetPosition(value);
  }
}

void TConfigForm::LoadSettings() {
  const forms::TIniFile ini(kSettingsFile);
  // An entry that is missing or not an integer reads as the default passed here.
  for (const NumberSetting& setting : kNumberSettings) {
    // The number read passes through Loaded() first, and the control then clamps the result to its
    // own range.
    SetNumberValue(setting,
                   setting.Loaded(ini.ReadInteger(kSection, setting.iniKey, setting.fallback)));
  }
  // Checking one radio button unchecks the other in its group, so only the chosen one is set.
  const bool black = kBackgroundSetting.LoadedBlack(
      ini.ReadInteger(kSection, kBackgroundSetting.iniKey, kBackgroundSetting.black));
  (black ? BlackScrRadioButton : CurScrRadioButton).SetChecked(true);
}

void TConfigForm::SaveSettings() {
  forms::TIniFile ini(kSettingsFile);
  for (const NumberSetting& setting : kNumberSettings) {
    // Uses the same section and key as LoadSettings. Entries are written one at a time with no
    // rollback, so when one throws, earlier ones may already be stored.
    ini.WriteInteger(kSection, setting.iniKey, NumberValue(setting));
  }
  // Asking the black button is enough, as the two buttons exclude each other.
  ini.WriteInteger(kSection, kBackgroundSetting.iniKey,
                   kBackgroundSetting.Saved(BlackScrRadioButton.Checked()));
}
