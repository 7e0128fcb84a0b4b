/*
 * Creates both forms in the order the run mode needs, then sets the application's title, which
 * also heads its error boxes. The application keeps the first form as its main window.
 */
#include "Startup.h"

#include "SSUCfg.h"
#include "SSUMain.h"

namespace {

constexpr wchar_t kTitle[] = L"Vintrella Screen Saver";

}  // namespace

bool CreateForms(RunMode mode) {
  switch (mode) {
    case RunMode::EndAtOnce:
      return false;
    case RunMode::Saver:
      forms::Application.CreateForm(ScreenSaverForm);
      forms::Application.CreateForm(ConfigForm);
      break;
    case RunMode::Configuration:
      forms::Application.CreateForm(ConfigForm);
      forms::Application.CreateForm(ScreenSaverForm);
      break;
  }
  forms::Application.SetTitle(kTitle);
  return true;
}
