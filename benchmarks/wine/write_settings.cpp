// Writes Vintrell.ini as the settings dialog's "OK" writes it, holding the values given, so that a
// benchmark names the values and the program itself lays out the file:
//   write_settings COUNT SIZE SPEED black|screen
// Exit status 2 for a value the dialog would not hold as given, 1 when the file cannot be written.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "SSUCfg.h"
#include "Startup.h"
#include "forms/Application.h"
#include "int_text.h"

namespace {

std::optional<int> Number(const char* text) {
  return ParseInteger(std::wstring(text, text + std::strlen(text)));
}

int Usage() {
  std::fprintf(stderr, "usage: write_settings COUNT SIZE SPEED black|screen\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    return Usage();
  }
  const std::optional<int> count = Number(argv[1]);
  const std::optional<int> size = Number(argv[2]);
  const std::optional<int> speed = Number(argv[3]);
  const std::string background = argv[4];
  if (!count || !size || !speed || (background != "black" && background != "screen")) {
    return Usage();
  }
  if (!CreateForms(RunMode::Configuration)) {
    return 1;
  }
  TConfigForm& form = *ConfigForm;
  form.VintrellaSpinEdit.SetValue(*count);
  form.SizeSpinEdit.SetValue(*size);
  form.SpeedTrackBar.SetPosition(*speed);
  (background == "black" ? form.BlackScrRadioButton : form.CurScrRadioButton).SetChecked(true);
  if (form.VintrellaSpinEdit.Value() != *count || form.SizeSpinEdit.Value() != *size ||
      form.SpeedTrackBar.Position() != *speed) {
    std::fprintf(stderr, "write_settings: a value is out of the dialog's range\n");
    return 2;
  }
  try {
    form.SaveSettings();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_settings: %s\n", e.what());
    return 1;
  }
  forms::Application.DestroyForms();
  return 0;
}
