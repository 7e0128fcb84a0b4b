// The one application object: creates and owns the forms and runs the message loop.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "forms/Description.h"
#include "forms/Form.h"

namespace forms {

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Makes an F, builds its window and components from F::Description(), sets `reference`, then
  // runs the description's OnCreate. The first form created becomes MainForm. The application
  // owns the form until DestroyForms. Throws forms::Exception for a faulty description, leaving
  // `reference` unchanged.
  template <class F>
  void CreateForm(F*& reference);

  // Used by the task bar and as the error box's caption; the program's file name without its
  // extension until set.
  void SetTitle(std::wstring_view title) { title_ = title; }
  const std::wstring& Title() const { return title_; }
  TForm* MainForm() const { return mainForm_; }

  // Shows MainForm and runs the message loop until it closes. Each message taken from the queue
  // goes to OnMessage first; unless that sets `handled`, it then gets the dialog keys of its form
  // (Tab, Enter, Esc, arrows, Alt+accelerators) or is translated and dispatched.
  void Run();
  // Runs the messages waiting in the queue and returns (for tests).
  void ProcessMessages();
  // Ends the message loop (as closing the main form does).
  void Terminate();
  bool Terminated() const { return terminated_; }

  std::function<void(MSG& msg, bool& handled)> OnMessage;

  // The default error box: the message with a full stop added when it has none, titled Title().
  void ShowException(const std::exception& e);
  // Runs a handler of the program; an exception that leaves it goes to ShowException.
  void Invoke(const std::function<void()>& handler);

  // Destroys all forms and resets MainForm (for tests; also at exit).
  void DestroyForms();

 private:
  TForm& Adopt(std::unique_ptr<TForm> form, const FormDescription& description);
  void Dispatch(MSG& msg);
  TForm* FormOf(HWND window) const;

  std::wstring title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object.
extern TApplication Application;

template <class F>
void TApplication::CreateForm(F*& reference) {
  static_assert(std::is_base_of_v<TForm, F>, "a form derives from forms::TForm");
  auto owned = std::make_unique<F>();
  F& form = *owned;
  const FormDescription description = F::Description();
  const std::function<void()> onCreate = description.OnCreate.BindTo(form);
  Adopt(std::move(owned), description);
  reference = &form;
  Invoke(onCreate);
}

}  // namespace forms
