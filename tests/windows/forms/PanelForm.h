// A dialog-like test form with every control kind, laid out as a small settings dialog.
#pragma once

#include <string>
#include <vector>

#include "forms/Forms.h"

// Describes a fixed dialog as data and records which of its buttons were clicked. Description ties
// each member control to its place, caption, limits and handler, and the handlers append a word to
// Clicks for a test to read. A control added as a member needs an entry in Description too, with a
// handler there if its clicks are to be recorded.
class TPanelForm : public forms::TForm {
 public:
  forms::TButton OkButton, CancelButton, OtherButton;
  forms::TGroupBox NumberGroup;
  forms::TLabel CountLabel, SizeLabel;
  // CountEdit takes 1 to 500, starts at 50 and sets a length limit of 3, enough for 500. SizeEdit
  // takes 5 to 250 and starts at 100.
  forms::TSpinEdit CountEdit, SizeEdit;
  forms::TGroupBox SpeedGroup;
  forms::TLabel LowLabel, HighLabel;
  forms::TTrackBar SpeedBar;
  forms::TGroupBox ChoiceGroup;
  forms::TRadioButton FirstRadio, SecondRadio;

  // Holds the clicks in the order they came. Nothing in this class clears it, so a test that
  // reuses a form has to allow for earlier entries.
  std::vector<std::string> Clicks;
  // Only notes the click; the handler itself neither closes the form nor sets a result.
  void OkButtonClick() { Clicks.push_back("ok"); }
  void CancelButtonClick() { Clicks.push_back("cancel"); }
  void OtherButtonClick() { Clicks.push_back("other"); }

  // Static, so the layout can be read without creating a form.
  static forms::FormDescription Description() {
    using F = TPanelForm;
    // Children's bounds count from their group: SpeedBar at 16, 32 inside SpeedGroup at 8, 120
    // lies at 24, 152 in the client area. TabOrder starts afresh in each group and is independent
    // of the list's order: NumberGroup comes last here but has 3, ahead of SpeedGroup with 4 and
    // ChoiceGroup with 5. The named fields of an entry must keep the order in which their struct
    // declares them, or the code doesn't compile.
    return {
        .Name = "PanelForm",
        .Caption = L"Параметры \"Проба\"",
        .BorderStyle = forms::bsDialog,
        .Position = forms::poScreenCenter,
        .ClientWidth = 297,
        .ClientHeight = 191,
        .Components = {
            {FORMS_FIELD(F, OkButton),
             {.Bounds = {232, 8, 57, 25},
              .Caption = L"OK",
              .TabOrder = 0,
              .Default = true,
              .OnClick = &F::OkButtonClick}},
            {FORMS_FIELD(F, CancelButton),
             {.Bounds = {232, 40, 57, 25},
              .Caption = L"Отмена",
              .TabOrder = 1,
              .Cancel = true,
              .OnClick = &F::CancelButtonClick}},
            {FORMS_FIELD(F, OtherButton),
             {.Bounds = {232, 72, 57, 25},
              .Caption = L"Тест...",
              .TabOrder = 2,
              .OnClick = &F::OtherButtonClick}},
            {FORMS_FIELD(F, SpeedGroup),
             {.Bounds = {8, 120, 217, 65},
              .Caption = L"С&корость",
              .TabOrder = 4,
              .Children = {{FORMS_FIELD(F, LowLabel),
                            {.Bounds = {8, 16, 38, 13}, .Caption = L"Низкая"}},
                           {FORMS_FIELD(F, HighLabel),
                            {.Bounds = {160, 16, 45, 13},
                             .Caption = L"Высокая",
                             .Alignment = forms::taRightJustify}},
                           {FORMS_FIELD(F, SpeedBar),
                            {.Bounds = {16, 32, 185, 25},
                             .TabOrder = 0,
                             .Min = 1,
                             .Max = 25,
                             .Position = 25,
                             .Frequency = 1,
                             .ThumbLength = 15,
                             .SelRange = false}}}}},
            {FORMS_FIELD(F, ChoiceGroup),
             {.Bounds = {8, 72, 217, 49},
              .Caption = L" &Фон ",
              .TabOrder = 5,
              .Children =
                  {{FORMS_FIELD(F, FirstRadio),
                    {.Bounds = {8, 16, 113, 17},
                     .Caption = L"черный экран",
                     .TabOrder = 0,
                     .Checked = true}},
                   {FORMS_FIELD(F, SecondRadio),
                    {.Bounds = {104, 16, 105, 17}, .Caption = L"текущий экран", .TabOrder = 1}}}}},
            {FORMS_FIELD(F, NumberGroup),
             {.Bounds = {8, 0, 217, 73},
              .Caption = L" &Плотность заполнения ",
              .TabOrder = 3,
              .Children = {{FORMS_FIELD(F, CountLabel),
                            {.Bounds = {8, 20, 121, 13}, .Caption = L"Число снежинок (1-500)"}},
                           {FORMS_FIELD(F, SizeLabel),
                            {.Bounds = {8, 44, 128, 13}, .Caption = L"Размер снежинок (5-250)"}},
                           {FORMS_FIELD(F, CountEdit),
                            {.Bounds = {156, 19, 53, 22},
                             .TabOrder = 0,
                             .MinValue = 1,
                             .MaxValue = 500,
                             .Value = 50,
                             .MaxLength = 3}},
                           {FORMS_FIELD(F, SizeEdit),
                            {.Bounds = {156, 43, 53, 22},
                             .TabOrder = 1,
                             .MinValue = 5,
                             .MaxValue = 250,
                             .Value = 100}}}}},
        }};
  }
};
