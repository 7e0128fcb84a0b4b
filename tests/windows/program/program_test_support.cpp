/*
 * Gives the program tests their surroundings: the settings file, the two forms, the message loop
 * and pictures of what is on screen. The guard moves the settings file away and back, and the
 * start and destroy functions must be paired around each use of the global forms. Waiting is done
 * by pumping messages until a condition holds. Each capture copies its source into a DIB section
 * and returns plain pixels, which the pattern window also uses to tell when its own picture has
 * reached the screen.
 */
#include "program_test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "SSUCfg.h"
#include "SSUMain.h"

namespace program_test {

std::wstring SettingsPath() {
  wchar_t directory[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(directory, MAX_PATH);
  // A length of MAX_PATH or more means that the buffer was too small and holds no usable path.
  if (length == 0 || length >= MAX_PATH) {
    throw std::runtime_error("GetWindowsDirectoryW failed");
  }
  return std::wstring(directory, length) + L"\\Vintrell.ini";
}

// True for a directory of that name as well as for a file.
bool SettingsPathExists() {
  return GetFileAttributesW(SettingsPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An empty optional means there is no readable file; an empty file gives an empty string. The
// binary mode keeps each "\r\n" as it is, so callers can compare exact bytes.
std::optional<std::string> ReadSettingsText() {
  const std::wstring path = SettingsPath();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  std::ifstream file(path.c_str(), std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteSettingsText(const std::string& text) {
  std::ofstream file(SettingsPath().c_str(), std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) {
    throw std::runtime_error("cannot write Vintrell.ini");
  }
}

void RemoveSettingsPath() {
  const std::wstring path = SettingsPath();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  // A test may have put a directory in the file's place, and DeleteFileW does not remove
  // directories. RemoveDirectoryW removes it only if it is empty.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    RemoveDirectoryW(path.c_str());
  } else {
    DeleteFileW(path.c_str());
  }
}

// The text is read in the initialiser, before the body removes the file.
SettingsFileGuard::SettingsFileGuard() : saved_(ReadSettingsText()) {
  RemoveSettingsPath();
}

SettingsFileGuard::~SettingsFileGuard() {
  RemoveSettingsPath();
  // With no file saved, the path is left empty, as it was found.
  if (saved_) {
    WriteSettingsText(*saved_);
  }
}

// Handles the waiting messages, then tests the condition, then the time. The condition is
// therefore tested at least once, even with a timeout of zero, and once more after the last wait.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    forms::Application.ProcessMessages();
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    // Sleeps until input arrives but for no longer than 10 ms, so a condition that changes without
    // a message is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void PumpFor(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  // The extra second keeps the timeout from ending the wait first: for 200 ms the condition holds
  // at 200 and the timeout would come at 1200.
  PumpUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, duration + 1000ms);
}

// ShowCursor reports the counter only by changing it, so it is raised and lowered again. From 0
// the first call returns 1, and the result is 0.
int CursorCount() {
  const int raised = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return raised - 1;
}

void StartConfigurationMode() {
  forms::Application.CreateForm(ConfigForm);
  forms::Application.CreateForm(ScreenSaverForm);
  forms::Application.SetTitle(L"Vintrella Screen Saver");
  ConfigForm->Show();
  forms::Application.ProcessMessages();
}

// The message hook goes first, so it cannot run for forms that are being destroyed. The globals
// are cleared because they would otherwise point to destroyed forms, and the last pump handles
// messages still queued.
void DestroyForms() {
  forms::Application.OnMessage = nullptr;
  forms::Application.DestroyForms();
  ConfigForm = nullptr;
  ScreenSaverForm = nullptr;
  forms::Application.ProcessMessages();
}

void PostAndPump(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageW(window, message, wParam, lParam);
  forms::Application.ProcessMessages();
}

namespace {

// A top-down 32-bit DIB section selected into a memory DC, for reading pixels back.
class DibCanvas {
 public:
  DibCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so pixel (x, y) is at index y * width + x, which
    // Read and Paint rely on.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!dc_ || !bitmap_) {
      throw std::runtime_error("cannot make a DIB section");
    }
    old_ = SelectObject(dc_, bitmap_);
  }
  ~DibCanvas() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  HDC Dc() const { return dc_; }
  std::uint32_t* Bits() const { return static_cast<std::uint32_t*>(bits_); }

  Pixels Read() const {
    // GDI may still hold drawing calls in a batch; they must be finished before the bits are read
    // directly.
    GdiFlush();
    Pixels p{width_, height_, {}};
    p.Data.reserve(static_cast<std::size_t>(width_) * height_);
    for (int i = 0; i < width_ * height_; ++i) {
      const std::uint32_t v = Bits()[i];  // 0x00RRGGBB in memory order B, G, R
      // A COLORREF has red in its lowest byte, so the channels are reordered: 0x00102030 becomes
      // 0x00302010.
      p.Data.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    }
    return p;
  }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// A borrowed DC of a window (GetDC/ReleaseDC).
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {
    if (!dc_) {
      throw std::runtime_error("GetDC failed");
    }
  }
  ~WindowDc() { ReleaseDC(window_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A memory DC with a bitmap selected into it for the time of a scope.
class MemoryDc {
 public:
  explicit MemoryDc(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) {
      throw std::runtime_error("CreateCompatibleDC failed");
    }
    // GDI lets a bitmap be selected into only one DC at a time, so the caller's bitmap must not be
    // in another one now.
    old_ = SelectObject(dc_, bitmap);
  }
  ~MemoryDc() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

Pixels CaptureClient(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  DibCanvas target(client.right, client.bottom);
  const WindowDc source(window);
  BitBlt(target.Dc(), 0, 0, client.right, client.bottom, source.Get(), 0, 0, SRCCOPY);
  return target.Read();
}

Pixels CaptureScreen() {
  const forms::TDisplayDC display;
  DibCanvas target(display.HorzRes(), display.VertRes());
  BitBlt(target.Dc(), 0, 0, display.HorzRes(), display.VertRes(), display.Handle(), 0, 0, SRCCOPY);
  return target.Read();
}

Pixels CaptureBitmap(HBITMAP bitmap, int width, int height) {
  DibCanvas target(width, height);
  const MemoryDc source(bitmap);
  BitBlt(target.Dc(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
  return target.Read();
}

// Accepts greys from 192 to 239 whose blue is at least as strong: (200, 200, 230) passes, while
// (200, 200, 190) fails because blue is below red.
bool IsCrystalColour(COLORREF colour) {
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  return r == g && r >= 192 && r <= 239 && b >= r && b <= 255;
}

namespace {
constexpr wchar_t kPatternClass[] = L"VintrellaTestPattern";
}  // namespace

Pixels FromSurface(const Surface& surface) {
  Pixels p{surface.Width(), surface.Height(), {}};
  p.Data.reserve(static_cast<std::size_t>(surface.Width()) * surface.Height());
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      const std::uint32_t v = surface.Pixel(x, y);
      p.Data.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    }
  }
  return p;
}

PatternWindow::PatternWindow(Pattern pattern, std::optional<RECT> bounds)
    : pattern_(std::move(pattern)),
      bounds_(bounds.value_or(
          RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)})) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  // The class stays registered after a window is gone, and registering it twice would fail, so
  // later windows reuse it.
  if (!GetClassInfoExW(GetModuleHandleW(nullptr), kPatternClass, &cls)) {
    cls = {};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = &PatternWindow::WindowProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kPatternClass;
    if (!RegisterClassExW(&cls)) {
      throw std::runtime_error("RegisterClassExW failed");
    }
  }
  // Passing this lets WindowProc find the object. The styles keep the window above ordinary ones
  // without taking the activation from the window under test.
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPatternClass,
                            L"pattern", WS_POPUP, bounds_.left, bounds_.top,
                            bounds_.right - bounds_.left, bounds_.bottom - bounds_.top, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) {
    throw std::runtime_error("CreateWindowExW failed");
  }
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
}

PatternWindow::~PatternWindow() {
  // Clears the pointer first, so messages that arrive during destruction get default handling and
  // do not reach the object.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void PatternWindow::SetPattern(Pattern pattern) {
  pattern_ = std::move(pattern);
  // Repaints before it returns; an invalidation alone would wait for the message loop.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

bool PatternWindow::WaitUntilOnScreen(std::chrono::milliseconds timeout) const {
  return PumpUntil(
      [this] {
        const Pixels screen = CaptureScreen();
        // Only the part of the window that lies on the screen is compared, since the capture has
        // no pixels outside it.
        const int top = std::max(0, int{bounds_.top}),
                  bottom = std::min(screen.Height, int{bounds_.bottom});
        const int left = std::max(0, int{bounds_.left}),
                  right = std::min(screen.Width, int{bounds_.right});
        // Checks every seventh row and fifth column to keep each poll cheap. One difference ends
        // the poll, and the next one captures the screen anew.
        for (int y = top; y < bottom; y += 7) {
          for (int x = left; x < right; x += 5) {
            if (screen.At(x, y) != pattern_(x, y)) {
              return false;
            }
          }
        }
        return true;
      },
      timeout);
}

void PatternWindow::Paint(HDC dc) const {
  RECT client{};
  GetClientRect(window_, &client);
  DibCanvas picture(client.right, client.bottom);
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      // The pattern is given screen coordinates: in a window whose left edge is at 100, client
      // column 5 asks for column 105. WaitUntilOnScreen compares by the same coordinates.
      const COLORREF c = pattern_(bounds_.left + x, bounds_.top + y);
      picture.Bits()[y * client.right + x] =
          (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, picture.Dc(), 0, 0, SRCCOPY);
}

// WM_PAINT draws the whole picture; WM_ERASEBKGND returns nonzero so nothing is erased first.
LRESULT CALLBACK PatternWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  // Stores the object passed to CreateWindowExW. The message still goes on to DefWindowProcW,
  // whose result lets the creation continue.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null before WM_NCCREATE and after the destructor has cleared it; such messages fall through to
  // the default handling.
  const auto* self =
      reinterpret_cast<const PatternWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_ERASEBKGND) {
    return 1;
  }
  if (self && message == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming back.
    HDC dc = BeginPaint(window, &ps);
    self->Paint(dc);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace program_test
