/*
 * Owns the forms, pumps the thread's messages and reports what handlers throw. Adopt builds each
 * form and keeps the first as the main one, which Run shows before it loops. Run and
 * ProcessMessages share Dispatch, where a message meets the OnMessage filter first, then its
 * form's dialog keys, then the usual translation and dispatch.
 */
#include "forms/Application.h"

#include <algorithm>

#include "forms/Win32Util.h"

namespace forms {

TApplication Application;

namespace {

std::wstring ProgramName() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  // Without a separator, npos + 1 wraps to 0 and nothing is erased. "C:\Apps\Vintrell.scr" ends up
  // as "Vintrell".
  name.erase(0, name.find_last_of(L"\\/") + 1);
  if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) {
    name.erase(dot);
  }
  return name;
}

}  // namespace

TApplication::TApplication() : title_(ProgramName()) {}

TApplication::~TApplication() {
  DestroyForms();
}

// Build comes first, so a form whose build throws is never listed or made the main form.
TForm& TApplication::Adopt(std::unique_ptr<TForm> form, const FormDescription& description) {
  form->Build(description);
  TForm& adopted = *form;
  forms_.push_back(std::move(form));
  if (!mainForm_) {
    mainForm_ = &adopted;
  }
  return adopted;
}

void TApplication::DestroyForms() {
  // Windows first, so that no control object sees its window die after the object itself.
  for (auto& form : forms_) {
    form->DestroyHandle();
  }
  mainForm_ = nullptr;
  // Moved to a local first, so forms_ is already empty while the form objects are destroyed.
  auto forms = std::move(forms_);
  forms_.clear();
  forms.clear();
}

void TApplication::Invoke(const std::function<void()>& handler) {
  if (!handler) {
    return;
  }
  // A copy runs, so the handler may replace or empty its own slot (a filter that removes itself).
  const std::function<void()> running = handler;
  try {
    running();
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& e) {
  std::wstring text = detail::Widen(e.what());
  if (!text.empty() && text.back() != L'.') {
    text += L'.';
  }
  MessageBoxW(GetActiveWindow(), text.c_str(), title_.c_str(), MB_ICONERROR | MB_OK);
}

TForm* TApplication::FormOf(HWND window) const {
  if (!window) {
    return nullptr;
  }
  // Going up to the root window lets a message for a control find the form that holds it.
  HWND root = GetAncestor(window, GA_ROOT);
  for (const auto& form : forms_) {
    if (form->Handle() && form->Handle() == root) {
      return form.get();
    }
  }
  return nullptr;
}

void TApplication::Dispatch(MSG& msg) {
  bool handled = false;
  if (OnMessage) {
    // If the filter throws before setting handled, Invoke reports the error and the message still
    // goes on.
    Invoke([&, filter = OnMessage] { filter(msg, handled); });
  }
  if (handled) {
    return;
  }
  if (TForm* form = FormOf(msg.hwnd); form && form->DialogKey(msg)) {
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void TApplication::Run() {
  terminated_ = false;
  if (!mainForm_) {
    return;
  }
  mainForm_->Show();
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    Dispatch(msg);
  }
  terminated_ = true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    Dispatch(msg);
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

}  // namespace forms
