// Runs at 144 dots per inch: the description's 96-dpi positions, sizes and font scale by 1.5.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "FontCheck.h"
#include "FormsTestSupport.h"
#include "PanelForm.h"

namespace {

using DpiTest = forms_test::FormsTest;

TEST_F(DpiTest, DescriptionIsScaledByOneAndAHalf) {
  TPanelForm* form = nullptr;
  forms::Application.CreateForm(form);
  ASSERT_EQ(form->PixelsPerInch(), 144) << "the test prefix is not set to 144 dpi";

  // Left and top scale as they are; the right and bottom edges too, so neighbours stay
  // neighbours: width = MulDiv(left + width) - MulDiv(left), halves rounded up.
  struct Case {
    const char* name;
    forms::TControl* control;
    forms::TBounds bounds;
  } cases[] = {
      {"OkButton {232, 8, 57, 25}", &form->OkButton, {348, 12, 86, 38}},
      {"SpeedGroup {8, 120, 217, 65}", &form->SpeedGroup, {12, 180, 326, 98}},
      {"CountLabel {8, 20, 121, 13} in its group", &form->CountLabel, {12, 30, 182, 20}},
      {"SecondRadio {104, 16, 105, 17} in its group", &form->SecondRadio, {156, 24, 158, 26}},
      {"CountEdit {156, 19, 53, 22} with its buttons", &form->CountEdit, {234, 29, 80, 33}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.name;
  }
  EXPECT_EQ(form->ClientWidth(), 446);                       // 297 * 1.5 = 445.5
  EXPECT_EQ(form->ClientHeight(), 287);                      // 191 * 1.5 = 286.5
  EXPECT_EQ(FontOf(form->OkButton.Handle()).lfHeight, -17);  // -11 * 1.5 = -16.5
  EXPECT_EQ(SendMessageW(form->SpeedBar.Handle(), TBM_GETTHUMBLENGTH, 0, 0), 23);  // 22.5
}

}  // namespace
