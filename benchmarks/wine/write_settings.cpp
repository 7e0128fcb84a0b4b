// Writes Vintrell.ini as the settings dialog's "OK" writes it, holding the values given, so that a
// benchmark names the values and the program itself lays out the file:
//   write_settings COUNT SIZE SPEED black|screen
// one number for each of the dialog's number settings, in the order of their table. Exit status 2
// for a value the dialog would not hold as given, 1 when the file cannot be written.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "SSUCfg.h"
#include "Startup.h"
#include "forms/Application.h"
#include "int_text.h"
#include "setting_table.h"

namespace {

std::optional<int> Number(const char* text) {
  return ParseInteger(std::wstring(text, text + std::strlen(text)));
}

int Usage() {
  std::string line = "usage: write_settings";
  for (const NumberSetting& setting : kNumberSettings) {
    line += ' ';
    for (const char c : setting.name) {
      line += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  }
  std::fprintf(stderr, "%s black|screen\n", line.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kNumbers = static_cast<int>(std::size(kNumberSettings));
  if (argc != kNumbers + 2) {
    return Usage();
  }
  std::optional<int> numbers[kNumbers];
  for (int i = 0; i < kNumbers; ++i) {
    numbers[i] = Number(argv[i + 1]);
    if (!numbers[i]) {
      return Usage();
    }
  }
  const std::string background = argv[kNumbers + 1];
  if (background != "black" && background != "screen") {
    return Usage();
  }
  if (!CreateForms(RunMode::Configuration)) {
    return 1;
  }
  TConfigForm& form = *ConfigForm;
  for (int i = 0; i < kNumbers; ++i) {
    form.SetNumberValue(kNumberSettings[i], *numbers[i]);
    if (form.NumberValue(kNumberSettings[i]) != *numbers[i]) {
      std::fprintf(stderr, "write_settings: a value is out of the dialog's range\n");
      return 2;
    }
  }
  (background == "black" ? form.BlackScrRadioButton : form.CurScrRadioButton).SetChecked(true);
  try {
    form.SaveSettings();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_settings: %s\n", e.what());
    return 1;
  }
  forms::Application.DestroyForms();
  return 0;
}
