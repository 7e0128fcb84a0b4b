// The saver window's life in process: Hidden, Pending, Running and back, what input ends it, and
// the balance of what a start sets up and a stop takes down.
#include <gtest/gtest.h>

#include <string>

#include "saver_fixture.h"

namespace {

using namespace program_test;

using SaverFormTest = SaverFixture;

TEST_F(SaverFormTest, GoesFromHiddenThroughPendingAndRunningBackToHidden) {
  {
    SCOPED_TRACE("created: Hidden");
    ExpectHidden();
  }

  SendMessageW(ConfigForm->TestBtn.Handle(), BM_CLICK, 0, 0);
  forms::Application.ProcessMessages();
  {
    SCOPED_TRACE("after \"Тест...\": Pending");
    const TScreenSaverForm& form = *ScreenSaverForm;
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(0, form.Width());
    EXPECT_EQ(0, form.Height());
    EXPECT_TRUE(form.PaintTimer.Enabled());
    EXPECT_EQ(1000u, form.PaintTimer.Interval());
    EXPECT_FALSE(form.TickTimer.Enabled());
    EXPECT_FALSE(forms::Application.OnMessage);
    EXPECT_EQ(baselineCursorCount_, CursorCount());
    EXPECT_FALSE(ScreenBitmap.has_value());
  }
  // The start waits a whole second; half of it changes nothing.
  PumpFor(500ms);
  EXPECT_TRUE(ScreenSaverForm->PaintTimer.Enabled());
  EXPECT_EQ(0, ScreenSaverForm->Width());

  ASSERT_TRUE(WaitForStart());
  {
    SCOPED_TRACE("after the deferred start: Running");
    const TScreenSaverForm& form = *ScreenSaverForm;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT bounds{};
    GetWindowRect(form.Handle(), &bounds);
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_EQ(forms::wsMaximized, form.WindowState());
    EXPECT_EQ(0, bounds.left);
    EXPECT_EQ(0, bounds.top);
    EXPECT_EQ(screenWidth, bounds.right);
    EXPECT_EQ(screenHeight, bounds.bottom);
    EXPECT_EQ(screenWidth, form.ClientWidth());
    EXPECT_EQ(screenHeight, form.ClientHeight());
    EXPECT_NE(0, GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(form.PaintTimer.Enabled());
    EXPECT_TRUE(form.TickTimer.Enabled());
    EXPECT_EQ(601u, form.TickTimer.Interval());
    EXPECT_TRUE(forms::Application.OnMessage);
    EXPECT_EQ(baselineCursorCount_ - 1, CursorCount());
    ASSERT_TRUE(ScreenBitmap.has_value());
    EXPECT_EQ(screenWidth, ScreenBitmap->Width());
    EXPECT_EQ(screenHeight, ScreenBitmap->Height());
    EXPECT_EQ(kCursorX, StartCursorPos.x);
    EXPECT_EQ(kCursorY, StartCursorPos.y);
  }

  PostAndPump(ScreenSaverForm->Handle(), WM_KEYDOWN, 'A', 1);
  {
    SCOPED_TRACE("after a key: Hidden");
    ExpectHidden();
    EXPECT_TRUE(ConfigForm->Visible());
    EXPECT_TRUE(IsWindowVisible(ConfigForm->Handle()));
  }
}

struct InputCase {
  const char* Name;
  UINT Message;
  WPARAM WParam;
  int Dx, Dy;  // for mouse messages: the pointer's offset from where it was at the start
  bool Dismisses;
};

class SaverInputTest : public SaverFixture, public ::testing::WithParamInterface<InputCase> {};

TEST_P(SaverInputTest, DismissesOnlyOnItsInput) {
  const InputCase& c = GetParam();
  StartNow();
  ASSERT_TRUE(IsRunning());

  PostAndPump(ScreenSaverForm->Handle(), c.Message, c.WParam,
              MAKELPARAM(kCursorX + c.Dx, kCursorY + c.Dy));

  if (c.Dismisses) {
    ExpectHidden();
  } else {
    EXPECT_TRUE(IsRunning());
    EXPECT_EQ(baselineCursorCount_ - 1, CursorCount());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SaverInputTest,
    ::testing::Values(InputCase{"MoveFiveBothWays", WM_MOUSEMOVE, 0, 5, 5, false},
                      InputCase{"MoveFiveBackBothWays", WM_MOUSEMOVE, 0, -5, -5, false},
                      InputCase{"MoveSixRight", WM_MOUSEMOVE, 0, 6, 0, true},
                      InputCase{"MoveSixUp", WM_MOUSEMOVE, 0, 0, -6, true},
                      InputCase{"KeyDown", WM_KEYDOWN, 'A', 0, 0, true},
                      InputCase{"SystemKey", WM_SYSKEYDOWN, VK_F10, 0, 0, false},
                      InputCase{"RightButton", WM_RBUTTONDOWN, MK_RBUTTON, 0, 0, true},
                      InputCase{"LeftButtonRelease", WM_LBUTTONUP, 0, 0, 0, false},
                      InputCase{"Wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, 0, false},
                      InputCase{"OtherApplicationActive", WM_ACTIVATEAPP, 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.Name); });

// Every start hides the cursor once and every stop shows it once, however the stop comes.
TEST_F(SaverFormTest, StartsAndStopsStayBalanced) {
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    StartNow();
    ASSERT_TRUE(IsRunning());
    ASSERT_EQ(baselineCursorCount_ - 1, CursorCount());
    HWND window = ScreenSaverForm->Handle();
    switch (cycle % 4) {
      case 0:
        PostAndPump(window, WM_KEYDOWN, VK_SPACE, 1);
        break;
      case 1:
        PostAndPump(window, WM_MOUSEMOVE, 0, MAKELPARAM(kCursorX + 6, kCursorY + 6));
        break;
      case 2:
        PostAndPump(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kCursorX, kCursorY));
        break;
      case 3:
        ScreenSaverForm->Hide();  // a hide from elsewhere runs the same stop
        break;
    }
    ExpectHidden();
  }
}

// Each start makes the copy of the window's client size and the picture of the display's, each
// stop deletes them with ScreenBitmap: over many runs the live GDI objects come back to where
// they were.
TEST_F(SaverFormTest, EveryStopReleasesTheCopyAndThePicture) {
  for (int cycle = 0; cycle < 40; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ConfigForm->CurScrRadioButton.SetChecked(cycle % 2 == 1);
    StartNow();
    ASSERT_TRUE(IsRunning());
    forms::TDibSection* copy = ScreenSaverForm->ScreenCopy();
    const forms::TDibSection* picture = ScreenSaverForm->ScreenPicture();
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, picture);
    ASSERT_TRUE(ScreenBitmap.has_value());
    EXPECT_EQ(ScreenSaverForm->ClientWidth(), copy->Width());
    EXPECT_EQ(ScreenSaverForm->ClientHeight(), copy->Height());
    EXPECT_EQ(ScreenBitmap->Width(), picture->Width());
    EXPECT_EQ(ScreenBitmap->Height(), picture->Height());
    EXPECT_GT(forms::LiveGdiObjects(), baselineGdiObjects_);
    const HBITMAP copyHandle = copy->Handle(), pictureHandle = picture->Handle();
    const HDC copyDc = copy->DC(), pictureDc = picture->DC();
    ScreenSaverForm->TickTimerTimer();

    ScreenSaverForm->Hide();
    ExpectHidden();
    EXPECT_EQ(0u, GetObjectType(copyHandle));
    EXPECT_EQ(0u, GetObjectType(pictureHandle));
    EXPECT_EQ(0u, GetObjectType(copyDc));
    EXPECT_EQ(0u, GetObjectType(pictureDc));
  }
}

// A hide before the start sets nothing up and takes nothing down; the start still follows and
// shows the saver, and its stop restores what it set.
TEST_F(SaverFormTest, HideBeforeTheStartLeavesNothingUnbalanced) {
  ScreenSaverForm->Show();
  ScreenSaverForm->Hide();
  EXPECT_FALSE(ScreenSaverForm->Visible());
  EXPECT_EQ(baselineCursorCount_, CursorCount());
  EXPECT_FALSE(forms::Application.OnMessage);

  ASSERT_TRUE(WaitForStart());
  EXPECT_TRUE(IsRunning());
  EXPECT_TRUE(IsWindowVisible(ScreenSaverForm->Handle()));

  PostAndPump(ScreenSaverForm->Handle(), WM_KEYDOWN, 'A', 1);
  ExpectHidden();
}

// Later queued input after the dismissal finds no filter and changes nothing.
TEST_F(SaverFormTest, InputAfterTheDismissalDoesNothingMore) {
  StartNow();
  HWND window = ScreenSaverForm->Handle();
  PostMessageW(window, WM_KEYDOWN, 'A', 1);
  PostMessageW(window, WM_KEYUP, 'A', 1);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kCursorX, kCursorY));
  forms::Application.ProcessMessages();
  ExpectHidden();
  EXPECT_TRUE(ConfigForm->Visible());
}

}  // namespace
