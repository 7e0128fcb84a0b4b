// The start of the saver in the order that matters: the window goes out of the way, the desktop is
// captured, and only then does the window cover the screen; and the empty cursor over it.
#include <gtest/gtest.h>

#include <vector>

#include "saver_fixture.h"

namespace {

using namespace program_test;

// The background PatternWindow shows: never black, never a crystal colour.
COLORREF Desktop(int x, int y) {
  return RGB(100 + (x % 100), 1 + 2 * (y % 100), 30);
}

// What the saver window's own messages showed of the start while it ran.
struct WindowEvent {
  bool Shown;          // the window became visible, or changed size while visible
  bool Hidden;         // the window was hidden
  bool Captured;       // ScreenBitmap held a picture at that moment
  bool DesktopInside;  // ... and that picture was the desktop
};

std::vector<WindowEvent> events;
HWND watched = nullptr;

bool BitmapShowsTheDesktop() {
  const Pixels p =
      CaptureBitmap(ScreenBitmap->Handle(), ScreenBitmap->Width(), ScreenBitmap->Height());
  for (int y = 0; y < p.Height; y += 13) {
    for (int x = 0; x < p.Width; x += 11) {
      if (p.At(x, y) != Desktop(x, y)) {
        return false;
      }
    }
  }
  return true;
}

// Sees every message sent to a window of this thread before its window procedure does.
LRESULT CALLBACK WatchStart(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->hwnd == watched && sent->message == WM_WINDOWPOSCHANGING) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
    const bool shows = (pos->flags & SWP_SHOWWINDOW) != 0;
    const bool grows = (pos->flags & SWP_NOSIZE) == 0 && pos->cx > 0 && pos->cy > 0;
    const bool hides = (pos->flags & SWP_HIDEWINDOW) != 0;
    if (shows || grows || hides) {
      const bool captured = ScreenBitmap.has_value();
      events.push_back({shows || grows, hides, captured, captured && BitmapShowsTheDesktop()});
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

using SaverStartTest = SaverFixture;

TEST_F(SaverStartTest, CapturesTheDesktopBeforeTheWindowCoversIt) {
  PatternWindow desktop(&Desktop);
  ASSERT_TRUE(desktop.WaitUntilOnScreen());
  ScreenSaverForm->Show();  // pending, at zero size
  events.clear();
  watched = ScreenSaverForm->Handle();
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchStart, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);

  ScreenSaverForm->PaintTimerTimer();
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(IsRunning());

  // First out of the way, with nothing captured yet; then every change that puts the window on
  // screen or makes it bigger comes with the desktop already in the bitmap.
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.front().Hidden);
  EXPECT_FALSE(events.front().Captured);
  int shown = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].Shown) {
      ++shown;
      EXPECT_TRUE(events[i].Captured) << "event " << i;
      EXPECT_TRUE(events[i].DesktopInside) << "event " << i;
    }
  }
  EXPECT_GT(shown, 0);
}

// While it runs, a WM_SETCURSOR gives the saver the empty cursor and ends nothing.
TEST_F(SaverStartTest, SetCursorMessageMakesTheCursorEmpty) {
  StartNow();
  ASSERT_TRUE(IsRunning());
  HWND window = ScreenSaverForm->Handle();

  PostAndPump(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));

  EXPECT_EQ(forms::crNone, ScreenSaverForm->Cursor());
  EXPECT_EQ(nullptr, GetCursor());
  EXPECT_TRUE(IsRunning());
}

}  // namespace
