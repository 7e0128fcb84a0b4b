// Helpers for the form layer's tests under Wine: a fixture that leaves no form or message behind,
// waiting for a condition while the layer runs messages, and reading an error box.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "forms/Forms.h"

namespace forms {
inline void PrintTo(const TBounds& b, std::ostream* out) {
  *out << "{" << b.Left << ", " << b.Top << ", " << b.Width << ", " << b.Height << "}";
}
}  // namespace forms

namespace forms_test {

// Runs messages until `done` holds or the time-out passes; true when it holds.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    forms::Application.ProcessMessages();
    if (done()) {
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    MsgWaitForMultipleObjects(
        0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 20)), QS_ALLINPUT);
  }
}

// Runs the messages that are waiting now, and those they cause, for a short while.
inline void Settle() {
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
}

// Drops every queued message, WM_QUIT included.
inline void DrainQueue() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { DrainQueue(); }
  void TearDown() override {
    forms::Application.OnMessage = nullptr;
    forms::Application.DestroyForms();
    DrainQueue();
  }
};

inline BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
  wchar_t cls[32] = {};
  GetClassNameW(child, cls, 32);
  if (lstrcmpiW(cls, L"Static") != 0) {
    return TRUE;
  }
  wchar_t text[512] = {};
  GetWindowTextW(child, text, 512);
  if (text[0] == 0) {
    return TRUE;
  }
  *reinterpret_cast<std::wstring*>(param) = text;
  return FALSE;
}

// Text of the first static control with text in a message box.
inline std::wstring MessageBoxText(HWND box) {
  std::wstring found;
  EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Watches, on a thread of its own, for message boxes titled `title`: records the text of each and
// closes it with OK. Stops on destruction.
class ErrorBoxWatcher {
 public:
  explicit ErrorBoxWatcher(std::wstring title)
      : title_(std::move(title)), thread_([this] { Watch(); }) {}
  ~ErrorBoxWatcher() {
    stop_ = true;
    thread_.join();
  }
  ErrorBoxWatcher(const ErrorBoxWatcher&) = delete;
  ErrorBoxWatcher& operator=(const ErrorBoxWatcher&) = delete;

  int Count() const { return count_; }
  std::wstring LastText() const {
    std::lock_guard lock(mutex_);
    return lastText_;
  }

 private:
  void Watch() {
    while (!stop_) {
      if (HWND box = FindWindowW(L"#32770", title_.c_str())) {
        std::wstring text = MessageBoxText(box);
        if (!text.empty()) {
          {
            std::lock_guard lock(mutex_);
            lastText_ = text;
          }
          ++count_;
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          // Wait for this box to go before looking for the next one.
          for (int i = 0; i < 200 && IsWindow(box) && !stop_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::wstring title_;
  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  mutable std::mutex mutex_;
  std::wstring lastText_;
  std::thread thread_;
};

}  // namespace forms_test
