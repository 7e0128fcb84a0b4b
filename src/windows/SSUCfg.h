// The settings dialog. Its controls are also the live settings the saver reads while it runs.
#pragma once

#include "forms/Forms.h"
#include "setting_table.h"

class TConfigForm : public forms::TForm {
 public:
  forms::TButton OkBtn;
  forms::TButton CancelBtn;
  forms::TButton TestBtn;
  forms::TGroupBox SpeedGroupBox;
  forms::TTrackBar SpeedTrackBar;
  forms::TLabel LowSpeedLabel;
  forms::TLabel HiSpeedLabel;
  forms::TGroupBox VintrellaGroupBox;
  forms::TLabel VintrellaLabel;
  forms::TSpinEdit VintrellaSpinEdit;
  forms::TLabel SizeLabel;
  forms::TSpinEdit SizeSpinEdit;
  forms::TGroupBox BackgroundGroupBox;
  forms::TRadioButton BlackScrRadioButton;
  forms::TRadioButton CurScrRadioButton;

  void FormCreate();
  void OkBtnClick();
  void CancelBtnClick();
  void TestBtnClick();

  // The value of the control that holds a number setting of the table, and putting one there (the
  // control keeps it within its range).
  int NumberValue(const NumberSetting& setting) const;
  void SetNumberValue(const NumberSetting& setting, int value);

  // Reads Vintrell.ini into the controls; missing or bad entries give the defaults.
  void LoadSettings();
  // Writes the controls to Vintrell.ini; throws forms::EIniFileException when a write fails.
  void SaveSettings();

  static forms::FormDescription Description();
};

// Set by Application.CreateForm; the application owns the form.
extern TConfigForm* ConfigForm;
