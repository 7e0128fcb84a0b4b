// Helpers for the in-process tests of the program's forms under Wine: the settings file in the
// Windows directory, running the message loop until a condition holds, and reading pixels back.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crystal.h"
#include "forms/Graphics.h"
#include "gdi_crystal_canvas.h"
#include "surface.h"

namespace program_test {

using namespace std::chrono_literals;

// Vintrell.ini where the profile functions put a bare file name: the Windows directory.
std::wstring SettingsPath();
// The file's bytes, or nothing when there is no such file.
std::optional<std::string> ReadSettingsText();
void WriteSettingsText(const std::string& text);
bool SettingsPathExists();

// Gives a test the Windows directory without Vintrell.ini and puts back what was there before,
// also removing a file or directory the test left in its place.
class SettingsFileGuard {
 public:
  SettingsFileGuard();
  ~SettingsFileGuard();
  SettingsFileGuard(const SettingsFileGuard&) = delete;
  SettingsFileGuard& operator=(const SettingsFileGuard&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Removes whatever is at the settings path: a file or an empty directory.
void RemoveSettingsPath();

// Runs the application's messages until done() holds or the time-out passes; returns done().
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms);
// Runs the application's messages for a while.
void PumpFor(std::chrono::milliseconds duration);

// The calling thread's cursor display count (ShowCursor's counter), left as it was.
int CursorCount();

// Creates both forms as configuration mode does (CreateForms: the dialog first, so it becomes the
// main window) and shows the dialog as the message loop would.
void StartConfigurationMode();
// Destroys the forms and forgets them.
void DestroyForms();

// Posts a message to a window and runs the messages.
void PostAndPump(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A picture as 0x00BBGGRR values, row by row from the top.
struct Pixels {
  int Width = 0;
  int Height = 0;
  std::vector<COLORREF> Data;
  COLORREF At(int x, int y) const { return Data[static_cast<std::size_t>(y) * Width + x]; }
};
// The client area of a window as its DC holds it.
Pixels CaptureClient(HWND window);
// The whole screen, read through the display's DC.
Pixels CaptureScreen();
// A device-dependent bitmap's pixels.
Pixels CaptureBitmap(HBITMAP bitmap, int width, int height);

// The renderer's colours: red = green in 192 .. 239, blue from red to 255.
bool IsCrystalColour(COLORREF colour);

// Pixels as one DIB section holds them (0x00RRGGBB), in the form above.
Pixels FromSurface(const Surface& surface);

// A borderless top-most window, over the whole screen unless bounds are given, painted with
// colour(x, y) in screen coordinates: a known picture on the desktop for the saver to capture,
// or a window shown over the saver.
class PatternWindow {
 public:
  using Pattern = std::function<COLORREF(int x, int y)>;
  explicit PatternWindow(Pattern pattern, std::optional<RECT> bounds = std::nullopt);
  ~PatternWindow();
  PatternWindow(const PatternWindow&) = delete;
  PatternWindow& operator=(const PatternWindow&) = delete;

  // Paints a new picture at once.
  void SetPattern(Pattern pattern);
  // Waits until the screen shows the picture where the window is; false after the time-out.
  bool WaitUntilOnScreen(std::chrono::milliseconds timeout = 5000ms) const;
  HWND Handle() const { return window_; }
  COLORREF At(int x, int y) const { return pattern_(x, y); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc) const;

  Pattern pattern_;
  RECT bounds_{};
  HWND window_ = nullptr;
};

}  // namespace program_test
