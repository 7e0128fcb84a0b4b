// The application object: main form and message loop, events, the message filter, the error box,
// and the checks made when a form is created from its description.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/Forms.h"

namespace {

using forms_test::ErrorBoxWatcher;
using forms_test::FormsTest;
using forms_test::PumpUntil;

// The handlers record how the form looked at the moment they ran, which a test could no longer
// tell once Show() or Hide() has returned. The counters show how often each event fired, so a
// repeated call that should change nothing can be told from one that did.
class TEventForm : public forms::TForm {
 public:
  int Created = 0, Shown = 0, Hidden = 0;
  // Each flag starts at the opposite of what the tests expect, so a handler that did not run
  // cannot pass for one that saw the right state.
  bool VisibleInShow = false, VisibleInHide = true, WindowShownInHide = false;
  void FormCreate() { ++Created; }
  void FormShow() {
    ++Shown;
    VisibleInShow = Visible();
  }
  void FormHide() {
    ++Hidden;
    VisibleInHide = Visible();
    // Asks the system about the window itself, because Visible() reports the form's own flag and
    // the two may differ while OnHide runs.
    WindowShownInHide = IsWindowVisible(Handle()) != FALSE;
  }
  static forms::FormDescription Description() {
    return {.Name = "EventForm",
            .Caption = L"События",
            .ClientWidth = 200,
            .ClientHeight = 100,
            .OnCreate = &TEventForm::FormCreate,
            .OnShow = &TEventForm::FormShow,
            .OnHide = &TEventForm::FormHide};
  }
};

// A form with a timer for driving the loop from inside Run().
class TStepForm : public forms::TForm {
 public:
  // Bound to the description's entry by FORMS_FIELD. Its ticks arrive as work inside Run(), which
  // gives a test a way to act while the loop has control.
  forms::TTimer StepTimer;
  // Set by the test after CreateForm, so a tick has to cope with an empty slot.
  std::function<void(int)> OnStep;
  int Steps = 0;
  void StepTimerTimer() {
    // Counted before the call: the first step gets 1, and a step that throws still counts.
    ++Steps;
    if (OnStep) {
      OnStep(Steps);
    }
  }
  static forms::FormDescription Description() {
    return {.Name = "StepForm",
            .ClientWidth = 100,
            .ClientHeight = 50,
            .Components = {{FORMS_FIELD(TStepForm, StepTimer),
                            {.Interval = 50, .OnTimer = &TStepForm::StepTimerTimer}}}};
  }
};

// The program keeps its forms in variables like this one.
class TGlobalForm;
// Declared between the forward declaration and the class because FormCreate compares it with this,
// and the variable needs the class name first.
TGlobalForm* GlobalForm = nullptr;

class TGlobalForm : public forms::TForm {
 public:
  bool SawItself = false;
  // True when CreateForm stored the new form in the variable before it fired OnCreate. Handlers
  // that reach their form through its global variable depend on that order.
  void FormCreate() { SawItself = GlobalForm == this; }
  static forms::FormDescription Description() {
    return {.Name = "GlobalForm", .OnCreate = &TGlobalForm::FormCreate};
  }
};

using ApplicationTest = FormsTest;

TEST_F(ApplicationTest, FirstFormIsMainAndTheVariableIsSetBeforeCreate) {
  TEventForm* first = nullptr;
  // This form comes first and so becomes the main form. The second call must leave that choice
  // alone.
  forms::Application.CreateForm(GlobalForm);
  forms::Application.CreateForm(first);
  ASSERT_NE(GlobalForm, nullptr);
  EXPECT_TRUE(GlobalForm->SawItself);
  EXPECT_EQ(forms::Application.MainForm(), GlobalForm);
  EXPECT_EQ(first->Created, 1);
  forms::Application.DestroyForms();
  EXPECT_EQ(forms::Application.MainForm(), nullptr);
  // The variable outlives the test, so it is reset by hand and keeps no pointer to a destroyed
  // form.
  GlobalForm = nullptr;
}

TEST_F(ApplicationTest, ClosingAnotherFormHidesItAndClosingTheMainFormEndsTheLoop) {
  TStepForm* main = nullptr;
  TEventForm* other = nullptr;
  forms::Application.CreateForm(main);
  forms::Application.CreateForm(other);
  // Starts as true, so a false at the end proves that step 2 ran and saw the window gone.
  bool otherWindowAfterClose = true;
  // Each step runs in a tick of its own, so the loop has to survive from one step to the next. The
  // lambda holds the locals by reference, which works because Run() is called from the same scope.
  main->OnStep = [&](int step) {
    if (step == 1) {
      other->Show();
    } else if (step == 2) {
      other->Close();
      otherWindowAfterClose = IsWindowVisible(other->Handle()) != FALSE;
    } else if (step == 3) {
      main->Close();
    } else if (step > 100) {
      main->Close();  // safety net: the loop must end even when a step above failed
    }
  };
  forms::Application.Run();
  // Fewer than 3 would mean that the loop ended with the other form, more that closing the main
  // form did not end it.
  EXPECT_EQ(main->Steps, 3);  // the other form's close did not end the loop
  EXPECT_FALSE(main->Visible());
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(otherWindowAfterClose);
  // Closing only hid the form: its window still exists and could be shown again.
  EXPECT_TRUE(IsWindow(other->Handle()));
  EXPECT_EQ(other->Shown, 1);
  EXPECT_EQ(other->Hidden, 1);
}

TEST_F(ApplicationTest, CloseBoxOfTheMainFormEndsTheLoop) {
  TStepForm* main = nullptr;
  forms::Application.CreateForm(main);
  main->OnStep = [&](int step) {
    if (step == 1) {
      // Posted, not called: the step returns first and the close then arrives as a window message,
      // as it does from the title bar.
      PostMessageW(main->Handle(), WM_CLOSE, 0, 0);
    } else if (step > 100) {
      main->Close();
    }
  };
  forms::Application.Run();
  // A limit and not an exact count, because another tick may come in before the posted close is
  // handled. Ending through the fallback would take 101 steps and fail here.
  EXPECT_LT(main->Steps, 5);
  EXPECT_TRUE(forms::Application.Terminated());
}

TEST_F(ApplicationTest, ShowAndHideFireOnlyOnChangesAndKeepTheirOwnFlag) {
  TEventForm* form = nullptr;
  forms::Application.CreateForm(form);
  EXPECT_FALSE(form->Visible());
  form->Show();
  // The second call finds the flag already set, so it must not fire OnShow again.
  form->Show();
  EXPECT_EQ(form->Shown, 1);
  EXPECT_TRUE(form->VisibleInShow);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(IsWindowVisible(form->Handle()));

  // A system-level hide leaves the form's own flag alone.
  ShowWindow(form->Handle(), SW_HIDE);
  // Visible() follows Show() and Hide(), not the state of the window, and so a hide from outside
  // fires no OnHide either.
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Hidden, 0);

  // The window is already off the screen here, but the form's flag is still true, so the first
  // call counts as a change and fires OnHide. The second one does not.
  form->Hide();
  form->Hide();
  EXPECT_EQ(form->Hidden, 1);
  // The flag is cleared before OnHide runs, so the handler already reads false.
  EXPECT_FALSE(form->VisibleInHide);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(IsWindowVisible(form->Handle()));

  // A second round is needed for the last check: in the first one ShowWindow had hidden the window
  // before OnHide could look at it.
  form->Show();
  EXPECT_EQ(form->Shown, 2);
  form->Hide();
  EXPECT_TRUE(form->WindowShownInHide);  // OnHide runs while the window is still on screen
}

class TFilterForm : public forms::TForm {
 public:
  static forms::FormDescription Description() {
    return {
        .Name = "FilterForm", .BorderStyle = forms::bsNone, .ClientWidth = 50, .ClientHeight = 50};
  }
};

// One log for both the message filter and the window, so their entries show who saw a message
// first.
struct Seen {
  std::vector<std::string> order;
};

LRESULT CALLBACK RecordingSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data) {
  if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN) {
    // The log's address travels in the subclass data. Keys are written as numbers: 'A' becomes
    // "window 65".
    reinterpret_cast<Seen*>(data)->order.push_back("window " + std::to_string(wParam));
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(ApplicationTest, FilterSeesPostedInputBeforeTheWindowAndCanSwallowIt) {
  TFilterForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  Seen seen;
  // The log is a local of the test, so the subclass has to come off again before the test returns.
  ASSERT_TRUE(
      SetWindowSubclass(form->Handle(), RecordingSubclass, 1, reinterpret_cast<DWORD_PTR>(&seen)));
  forms::Application.OnMessage = [&](MSG& msg, bool& handled) {
    if (msg.message == WM_KEYDOWN && msg.hwnd == form->Handle()) {
      seen.order.push_back("filter " + std::to_string(msg.wParam));
      // Only 'B' is swallowed, so 66 appears in the log from the filter but not from the window.
      handled = msg.wParam == 'B';
    }
  };
  PostMessageW(form->Handle(), WM_KEYDOWN, 'A', 0);
  PostMessageW(form->Handle(), WM_KEYDOWN, 'B', 0);
  PostMessageW(form->Handle(), WM_KEYDOWN, 'C', 0);
  // Three filter entries and two window entries make five. Settling afterwards gives a wrong sixth
  // entry time to show up before the comparison.
  ASSERT_TRUE(PumpUntil([&] { return seen.order.size() >= 5; }));
  forms_test::Settle();
  const std::vector<std::string> expected{"filter 65", "window 65", "filter 66", "filter 67",
                                          "window 67"};
  EXPECT_EQ(seen.order, expected);
  RemoveWindowSubclass(form->Handle(), RecordingSubclass, 1);
}

TEST_F(ApplicationTest, FilterMayEmptyItsOwnSlotWhileItRuns) {
  TFilterForm* form = nullptr;
  forms::Application.CreateForm(form);
  // The filter captures this pointer by value, so each living copy of the lambda adds one to its
  // count.
  auto token = std::make_shared<int>(0);
  long usersAfterEmptying = 0;
  int calls = 0;
  forms::Application.OnMessage = [&, token](MSG& msg, bool&) {
    if (msg.message == WM_APP) {
      ++calls;
      forms::Application.OnMessage = nullptr;  // as a saver's filter does when it dismisses it
      usersAfterEmptying = token.use_count();  // this lambda must still be alive
    }
  };
  PostMessageW(form->Handle(), WM_APP, 0, 0);
  // A second message for a filter that is gone by then: if it were still installed, calls would
  // reach 2.
  PostMessageW(form->Handle(), WM_APP, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return calls == 1; }));
  forms_test::Settle();
  EXPECT_EQ(calls, 1);
  EXPECT_GE(usersAfterEmptying, 2);  // the test's token and a running copy
  EXPECT_FALSE(forms::Application.OnMessage);
}

TEST_F(ApplicationTest, ExceptionInAHandlerShowsTheErrorBoxAndTheLoopGoesOn) {
  forms::Application.SetTitle(L"Forms Test");
  TStepForm* main = nullptr;
  forms::Application.CreateForm(main);
  // Set up with the title given to the application above, and before anything throws, so that it
  // is ready for the first box.
  ErrorBoxWatcher watcher(L"Forms Test");
  main->OnStep = [&](int step) {
    if (step == 1) {
      // Thrown inside the timer's handler while Run() is on the stack. The application must catch
      // it on the way, or Run() would end with it and step 2 would not come.
      throw forms::Exception("Не удалось записать файл");
    }
    if (step >= 2) {
      main->Close();
    }
  };
  forms::Application.Run();
  // The step that threw counts as the first and the one that closed the form as the second.
  EXPECT_EQ(main->Steps, 2);
  EXPECT_EQ(watcher.Count(), 1);
  EXPECT_EQ(watcher.LastText(), L"Не удалось записать файл.");
}

TEST_F(ApplicationTest, ExceptionInTheFilterIsShownAndTheMessageStillDispatched) {
  forms::Application.SetTitle(L"Forms Filter Test");
  TFilterForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  Seen seen;
  ASSERT_TRUE(
      SetWindowSubclass(form->Handle(), RecordingSubclass, 1, reinterpret_cast<DWORD_PTR>(&seen)));
  ErrorBoxWatcher watcher(L"Forms Filter Test");
  forms::Application.OnMessage = [&](MSG& msg, bool&) {
    if (msg.message == WM_KEYDOWN && msg.wParam == 'X') {
      // A plain standard exception, not a forms::Exception: the filter's guard has to take both
      // kinds.
      throw std::runtime_error("filter failed");
    }
  };
  PostMessageW(form->Handle(), WM_KEYDOWN, 'X', 0);
  // Waits for both effects, since the box and the delivery to the window are separate results of
  // one message.
  ASSERT_TRUE(PumpUntil([&] { return !seen.order.empty() && watcher.Count() == 1; }));
  EXPECT_EQ(watcher.LastText(), L"filter failed.");
  // The filter threw without setting handled, so the key goes on to the window: 'X' is 88.
  EXPECT_EQ(seen.order, std::vector<std::string>{"window 88"});
  RemoveWindowSubclass(form->Handle(), RecordingSubclass, 1);
}

TEST_F(ApplicationTest, ErrorBoxAddsAFullStopOnlyWhenMissing) {
  forms::Application.SetTitle(L"Full Stop Test");
  // The last character decides. The dot inside the file name does not count, so that message still
  // gets its full stop.
  struct Case {
    const char* message;
    const wchar_t* shown;
  } cases[] = {
      {"Unable to write to Vintrell.ini", L"Unable to write to Vintrell.ini."},
      {"Already ends.", L"Already ends."},
      {"Ошибка", L"Ошибка."},
  };
  ErrorBoxWatcher watcher(L"Full Stop Test");
  int expected = 0;
  for (const Case& c : cases) {
    // Called directly, without a loop or a handler. The watcher's count runs on over the cases, so
    // it must read 1, 2 and 3.
    forms::Application.ShowException(forms::Exception(c.message));
    ++expected;
    EXPECT_EQ(watcher.Count(), expected) << c.message;
    EXPECT_EQ(watcher.LastText(), c.shown);
  }
}

// Descriptions that are wrong in one way each: creation refuses them at once.
class TBadForm : public forms::TForm {
 public:
  // Two buttons, so that a case can give them the same name or bind one of them twice.
  forms::TButton Button1, Button2;
  forms::TLabel Label1;
  forms::TTimer Timer1;
  void Handler() {}
  // Lets one class stand for many descriptions. It must be set before CreateForm, because calling
  // an empty std::function throws std::bad_function_call.
  static inline std::function<forms::FormDescription()> Make;
  static forms::FormDescription Description() { return Make(); }
};

// What a component's class has no property or event for, its entry cannot say: the compiler
// refuses it.
template <class C>
concept TakesChildren = requires(forms::FieldRef<TBadForm, C> field) {
  // An initializer that does not compile makes the concept false instead of stopping the build,
  // because the expression depends on C.
  forms::ComponentDescription{field, {.Children = {}}};
};
template <class C>
concept TakesOnClick = requires(forms::FieldRef<TBadForm, C> field) {
  forms::ComponentDescription{field, {.OnClick = &TBadForm::Handler}};
};
template <class C>
concept TakesOnTimer = requires(forms::FieldRef<TBadForm, C> field) {
  forms::ComponentDescription{field, {.OnTimer = &TBadForm::Handler}};
};
// Checked while compiling. A class that later gains such a property would stop the build here.
static_assert(!TakesChildren<forms::TButton>, "children on a button");
static_assert(!TakesOnClick<forms::TLabel>, "a click on a label");
static_assert(!TakesOnTimer<forms::TButton>, "a timer event on a button");
// The counterpart to the refusals: a concept that was false for every class, say through a
// misspelt name, would satisfy those but fail here.
static_assert(TakesChildren<forms::TGroupBox> && TakesOnClick<forms::TButton> &&
                  TakesOnTimer<forms::TTimer>,
              "where they belong, they compile");

TEST_F(ApplicationTest, FaultyDescriptionsThrowAtCreation) {
  using D = forms::FormDescription;
  using Button = forms::FieldRef<TBadForm, forms::TButton>;
  struct Case {
    const char* what;
    D description;
  };
  // FORMS_FIELD takes name and field from the same member, so the faulty pairs are written as a
  // FieldRef by hand: "Button1" with Button2's field repeats a name, "Other" with Button1's field
  // repeats a field.
  const std::vector<Case> cases = {
      {"the same name twice", D{.Name = "Bad",
                                .Components = {{FORMS_FIELD(TBadForm, Button1), {}},
                                               {Button{"Button1", &TBadForm::Button2}, {}}}}},
      {"an empty name", D{.Name = "Bad", .Components = {{Button{"", &TBadForm::Button1}, {}}}}},
      {"no field", D{.Name = "Bad", .Components = {{Button{"Nothing", nullptr}, {}}}}},
      {"a field bound twice", D{.Name = "Bad",
                                .Components = {{FORMS_FIELD(TBadForm, Button1), {}},
                                               {Button{"Other", &TBadForm::Button1}, {}}}}},
      {"a field of another form",
       D{.Name = "Bad", .Components = {{FORMS_FIELD(TStepForm, StepTimer), {}}}}},
      {"a handler of another form",
       D{.Name = "Bad",
         .Components = {{FORMS_FIELD(TBadForm, Button1), {.OnClick = &TEventForm::FormShow}}}}},
  };
  for (const Case& c : cases) {
    // Holds the case by reference, which is enough because the description is asked for within
    // this turn of the loop.
    TBadForm::Make = [&] { return c.description; };
    TBadForm* form = nullptr;
    EXPECT_THROW(forms::Application.CreateForm(form), forms::Exception) << c.what;
    // A refused form leaves nothing behind, neither in the variable nor as main form, so each case
    // starts from the same state as the first.
    EXPECT_EQ(form, nullptr) << c.what;
    EXPECT_EQ(forms::Application.MainForm(), nullptr) << c.what;
  }
  // And a sound one of the same kind goes through.
  TBadForm::Make = [] {
    return D{.Name = "Good",
             .Components = {{FORMS_FIELD(TBadForm, Button1), {.OnClick = &TBadForm::Handler}},
                            {FORMS_FIELD(TBadForm, Timer1), {.OnTimer = &TBadForm::Handler}}}};
  };
  TBadForm* form = nullptr;
  forms::Application.CreateForm(form);
  EXPECT_NE(form, nullptr);
  EXPECT_NE(form->Button1.Handle(), nullptr);
  // A field without an entry in the description is allowed: it simply gets no window.
  EXPECT_EQ(form->Button2.Handle(), nullptr);
}

}  // namespace
