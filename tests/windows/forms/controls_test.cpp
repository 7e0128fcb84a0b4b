// The controls and the dialog keys: spin field rules, radio groups, track bar, Enter and Esc,
// Tab order and Alt accelerators, all driven through the application's message loop.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "PanelForm.h"
#include "forms/Forms.h"
#include "int_text.h"
#include "integer_text_cases.h"

namespace {

using forms_test::PumpUntil;
using forms_test::Settle;

// Every test starts with its own form, shown and holding the focus. Keys and characters are posted
// rather than sent, so they pass through the application's loop, where dialog keys are handled;
// the helpers then call Settle(), so a test can assert right after them.
class ControlsTest : public forms_test::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    forms::Application.CreateForm(form_);
    form_->Show();
    SetForegroundWindow(form_->Handle());
    // The helpers post to GetFocus(), so no test can start before some window has the focus. A
    // fatal failure in SetUp() keeps the test body from running.
    ASSERT_TRUE(PumpUntil([] { return GetFocus() != nullptr; })) << "the form never got the focus";
  }

  // A key as the keyboard delivers it: posted to the focus window, through the loop.
  static void PressKey(WPARAM key) {
    // Both messages are queued before Settle() runs the loop, so the release goes to the window
    // that got the press even when the press moves the focus, as Tab does.
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    Settle();
  }
  static void TypeChars(const std::wstring& chars) {
    // WM_CHAR is posted directly, without key messages, so the result doesn't depend on the
    // keyboard layout. Nothing runs until Settle(), so all the characters go to the field focused
    // at the start.
    for (wchar_t c : chars) {
      PostMessageW(GetFocus(), WM_CHAR, c, 1);
    }
    Settle();
  }
  // Settling lets the field that loses the focus finish its own work, such as clamping, before the
  // caller looks at it. A failed assertion here ends only this helper, not the calling test.
  void Focus(forms::TControl& control) {
    control.SetFocus();
    Settle();
    ASSERT_TRUE(control.Focused());
  }
  // A mouse click on the upper or lower of a spin field's buttons.
  static void ClickSpinButton(forms::TSpinEdit& edit, bool up) {
    // Relies on the up-down control coming directly after its edit field in the sibling order;
    // UpDownButtonsStepByOne checks the class of the window found this way.
    HWND buttons = GetWindow(edit.Handle(), GW_HWNDNEXT);
    RECT r;
    GetClientRect(buttons, &r);
    // Aims at the middle of one half of the control: with a height of 20, y is 5 for the upper
    // button and 15 for the lower.
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    // Press and release are queued together, so the button isn't held long enough to repeat and
    // one call makes one step.
    PostMessageW(buttons, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(buttons, WM_LBUTTONUP, 0, at);
    Settle();
  }

  // Set by CreateForm() and destroyed by DestroyForms() in the base fixture's TearDown(), so tests
  // must not delete it.
  TPanelForm* form_ = nullptr;
};

TEST_F(ControlsTest, SpinValueReadsTheTextWithoutClamping) {
  // Text that is not an integer reads as MinValue(), here 1; a number out of range as itself.
  ASSERT_EQ(form_->CountEdit.MinValue(), 1);
  // The INI file tests run the same table, which holds both readers to one set of integer rules. A
  // case without a number expects 1, the field's minimum.
  for (const IntegerTextCase& c : kIntegerTextCases) {
    form_->CountEdit.SetText(WidenedText(c.text));
    EXPECT_EQ(form_->CountEdit.Value(), c.settings.value_or(1))
        << "text " << testing::PrintToString(std::string(c.text));
  }
}

// SetValue() clamps before it shows the number: 0 becomes 1 and 501 becomes 500. INT_MIN and
// INT_MAX make sure that the clamping itself doesn't overflow.
TEST_F(ControlsTest, SpinSetValueClampsIntoItsRange) {
  struct Case {
    int set;
    const wchar_t* shown;
  } cases[] = {{50, L"50"},   {1, L"1"},       {500, L"500"},    {0, L"1"},
               {501, L"500"}, {INT_MIN, L"1"}, {INT_MAX, L"500"}};
  EXPECT_EQ(form_->CountEdit.MinValue(), 1);
  EXPECT_EQ(form_->CountEdit.MaxValue(), 500);
  for (const Case& c : cases) {
    form_->CountEdit.SetValue(c.set);
    EXPECT_EQ(form_->CountEdit.Text(), c.shown) << c.set;
  }
  EXPECT_EQ(form_->SizeEdit.Text(), L"100");  // the description's value
}

// Only text that reads as a number is corrected: 999 becomes 500 and -3 becomes 1. Empty text and
// "4-" stay as typed, although Value() reads such text as the minimum.
TEST_F(ControlsTest, LeavingTheSpinFieldClampsANumberOutOfRange) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* left;
  } cases[] = {{L"999", L"500"}, {L"0", L"1"}, {L"-3", L"1"},
               {L"42", L"42"},   {L"", L""},   {L"4-", L"4-"}};
  for (const Case& c : cases) {
    Focus(form_->CountEdit);
    form_->CountEdit.SetText(c.typed);
    // Moving the focus away is what triggers the clamp; SetText() alone leaves the number out of
    // range.
    Focus(form_->SizeEdit);
    EXPECT_EQ(form_->CountEdit.Text(), c.left) << testing::PrintToString(std::wstring(c.typed));
  }
}

TEST_F(ControlsTest, SpinFieldRefusesCharactersOtherThanDigitsSignsAndTheSeparator) {
  wchar_t separator[4] = {};
  // The decimal separator belongs to the user's locale, so it is asked for here instead of being
  // written as a point or comma.
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4), 0);
  Focus(form_->SizeEdit);
  form_->SizeEdit.SetText(L"");
  // The letters, the space, the dollar sign and the carriage return are refused, which leaves
  // "12-+", the separator and "3". Characters are filtered singly, so text that is no valid number
  // can still be typed.
  TypeChars(std::wstring(L"1a2 x-+$") + separator[0] + L"3\r");
  EXPECT_EQ(form_->SizeEdit.Text(), std::wstring(L"12-+") + separator[0] + L"3");
  TypeChars(L"\b\b");  // Backspace is a control character: it passes
  EXPECT_EQ(form_->SizeEdit.Text(), L"12-+");
}

// CountEdit takes three characters, so the "4" and "5" are dropped. The field is emptied first
// because text already there would use up the limit.
TEST_F(ControlsTest, SpinFieldTakesAtMostMaxLengthTypedCharacters) {
  Focus(form_->CountEdit);
  form_->CountEdit.SetText(L"");
  TypeChars(L"12345");
  EXPECT_EQ(form_->CountEdit.Text(), L"123");
}

// The step starts from the unclamped value and the result is then clamped: 999 down gives 998,
// shown as 500, and -40 up gives -39, shown as 1. "abc" reads as the minimum 1, so Up shows 2.
TEST_F(ControlsTest, UpAndDownKeysStepByOneWithinTheRange) {
  struct Case {
    const wchar_t* start;
    WPARAM key;
    const wchar_t* after;
  } cases[] = {{L"50", VK_UP, L"51"}, {L"50", VK_DOWN, L"49"}, {L"500", VK_UP, L"500"},
               {L"1", VK_DOWN, L"1"}, {L"abc", VK_UP, L"2"},   {L"999", VK_DOWN, L"500"},
               {L"-40", VK_UP, L"1"}};
  Focus(form_->CountEdit);
  for (const Case& c : cases) {
    form_->CountEdit.SetText(c.start);
    PressKey(c.key);
    EXPECT_EQ(form_->CountEdit.Text(), c.after) << testing::PrintToString(std::wstring(c.start));
  }
}

TEST_F(ControlsTest, UpDownButtonsStepByOne) {
  HWND buttons = GetWindow(form_->CountEdit.Handle(), GW_HWNDNEXT);
  wchar_t cls[32] = {};
  GetClassNameW(buttons, cls, 32);
  ASSERT_STREQ(cls, UPDOWN_CLASSW);
  form_->CountEdit.SetValue(50);
  ClickSpinButton(form_->CountEdit, true);
  EXPECT_EQ(form_->CountEdit.Value(), 51);
  ClickSpinButton(form_->CountEdit, false);
  ClickSpinButton(form_->CountEdit, false);
  EXPECT_EQ(form_->CountEdit.Value(), 49);
  EXPECT_TRUE(form_->CountEdit.Focused());  // a press puts the focus in the field
}

// Value() keeps what it read; whatever changes the text, the next Value() reads the new text.
TEST_F(ControlsTest, EveryChangeOfTheSpinTextIsSeenByTheNextValue) {
  using Step = std::function<void(forms::TSpinEdit&)>;
  const auto selectAll = [](forms::TSpinEdit& e) { SendMessageW(e.Handle(), EM_SETSEL, 0, -1); };
  // Selecting everything first makes the characters replace the text instead of joining it. Ctrl+V
  // and Ctrl+X, given as their control characters, then also act on the whole text. Only the
  // pointer is kept, so pass string literals.
  const auto type = [&](const wchar_t* chars) {
    return [=](forms::TSpinEdit& e) {
      selectAll(e);
      TypeChars(chars);
    };
  };
  const auto send = [](UINT message, WPARAM wParam, const wchar_t* text) {
    return [=](forms::TSpinEdit& e) {
      SendMessageW(e.Handle(), message, wParam, reinterpret_cast<LPARAM>(text));
    };
  };
  // Rows run in order and share one clipboard: both paste rows must come before Ctrl+X, which
  // replaces "123" with the text it cuts. In the undo rows `before` types "7", so 7 is the value
  // read first and the undo must bring back 50.
  struct Case {
    const char* way;
    const wchar_t* start;
    Step before;  // after the start's text and before the value is read
    Step change;
    int value;
  } cases[] = {
      {"typing", L"50", nullptr, type(L"42"), 42},
      {"Backspace", L"123", nullptr,
       [](forms::TSpinEdit& e) {
         // Puts the caret behind the "3" without selecting anything, so Backspace removes just
         // that digit and leaves "12".
         SendMessageW(e.Handle(), EM_SETSEL, 3, 3);
         TypeChars(L"\b");
       },
       12},
      {"Up key", L"50", nullptr, [](forms::TSpinEdit&) { PressKey(VK_UP); }, 51},
      {"Down key", L"50", nullptr, [](forms::TSpinEdit&) { PressKey(VK_DOWN); }, 49},
      {"up button", L"50", nullptr, [](forms::TSpinEdit& e) { ClickSpinButton(e, true); }, 51},
      {"down button", L"50", nullptr, [](forms::TSpinEdit& e) { ClickSpinButton(e, false); }, 49},
      {"Ctrl+V", L"50", nullptr, type(L"\x16"), 123},
      {"WM_PASTE", L"50", selectAll, send(WM_PASTE, 0, nullptr), 123},
      {"Ctrl+X", L"50", nullptr, type(L"\x18"), 1},
      {"Ctrl+Z", L"50", type(L"7"), [](forms::TSpinEdit&) { TypeChars(L"\x1a"); }, 50},
      {"EM_UNDO", L"50", type(L"7"), send(EM_UNDO, 0, nullptr), 50},
      {"EM_REPLACESEL", L"50", selectAll, send(EM_REPLACESEL, TRUE, L"77"), 77},
      {"WM_SETTEXT", L"50", nullptr, send(WM_SETTEXT, 0, L"88"), 88},
      {"SetText", L"50", nullptr, [](forms::TSpinEdit& e) { e.SetText(L"99"); }, 99},
      {"SetValue", L"50", nullptr, [](forms::TSpinEdit& e) { e.SetValue(600); }, 500},
      {"leaving the field", L"999", nullptr, [this](forms::TSpinEdit&) { Focus(form_->SizeEdit); },
       500},
  };
  // The clipboard is opened for a real window because EmptyClipboard() makes that window the
  // owner, and SetClipboardData() fails without one.
  ASSERT_TRUE(OpenClipboard(form_->Handle()));
  ASSERT_TRUE(EmptyClipboard());
  const wchar_t pasted[] = L"123";
  // The clipboard requires movable memory for its data. The size takes in the terminating null,
  // which CF_UNICODETEXT needs to mark its end.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof pasted);
  ASSERT_NE(nullptr, memory);
  std::memcpy(GlobalLock(memory), pasted, sizeof pasted);
  GlobalUnlock(memory);
  // Once this succeeds the system owns the memory, so it isn't freed here.
  ASSERT_NE(nullptr, SetClipboardData(CF_UNICODETEXT, memory));
  // Must be closed before the cases run, since the edit control opens the clipboard itself to
  // paste or cut.
  CloseClipboard();

  forms::TSpinEdit& edit = form_->CountEdit;
  for (const Case& c : cases) {
    Focus(edit);
    edit.SetText(c.start);
    if (c.before) {
      c.before(edit);
    }
    // This read makes the field keep a value. Without it, the read after the change would have
    // nothing stale to return and the test would prove nothing.
    const int read = edit.Value();
    // Parses the text afresh to check that the starting value is right before the change is made.
    ASSERT_EQ(ParseInteger(edit.Text()).value_or(edit.MinValue()), read) << c.way;
    c.change(edit);
    EXPECT_EQ(c.value, edit.Value()) << c.way << ", text " << testing::PrintToString(edit.Text());
  }
}

// Checked() keeps what it read; whatever changes the check, the next Checked() of either button
// reads the new state.
TEST_F(ControlsTest, EveryChangeOfTheCheckIsSeenByTheNextChecked) {
  forms::TRadioButton& first = form_->FirstRadio;
  forms::TRadioButton& second = form_->SecondRadio;
  const auto click = [](forms::TRadioButton& b) {
    return [&b] {
      SendMessageW(b.Handle(), BM_CLICK, 0, 0);
      Settle();
    };
  };
  // The arrow keys act on the focused button, so the focus goes first to the button the check is
  // to leave.
  const auto key = [this](forms::TRadioButton& from, WPARAM k) {
    return [this, &from, k] {
      Focus(from);
      PressKey(k);
    };
  };
  // Sets the state of this one button directly, going round SetChecked(), so whatever Checked()
  // keeps has to notice the message itself.
  const auto setCheck = [](forms::TRadioButton& b, WPARAM state) {
    return [&b, state] { SendMessageW(b.Handle(), BM_SETCHECK, state, 0); };
  };
  struct Case {
    const char* way;
    forms::TRadioButton* start;  // the button checked first
    std::function<void()> change;
    bool firstChecked;
    std::optional<bool> secondChecked;  // none: a raw BM_SETCHECK leaves it to the system
  } cases[] = {
      {"a click on the second", &first, click(second), false, true},
      {"a click on the first", &second, click(first), true, false},
      {"Right arrow", &first, key(first, VK_RIGHT), false, true},
      {"Left arrow", &second, key(second, VK_LEFT), true, false},
      {"Down arrow", &first, key(first, VK_DOWN), false, true},
      {"Up arrow", &second, key(second, VK_UP), true, false},
      {"SetChecked on the second", &first, [&] { second.SetChecked(true); }, false, true},
      {"SetChecked on the first", &second, [&] { first.SetChecked(true); }, true, false},
      {"BM_SETCHECK unchecks the first", &first, setCheck(first, BST_UNCHECKED), false, false},
      {"BM_SETCHECK checks the first", &second, setCheck(first, BST_CHECKED), true, std::nullopt},
  };
  // Asks the window itself, as an independent answer to hold Checked() against.
  const auto shown = [](forms::TRadioButton& b) {
    return SendMessageW(b.Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  for (const Case& c : cases) {
    c.start->SetChecked(true);
    Settle();
    // Checks the starting state and also makes both buttons keep a value, which the change then
    // has to replace.
    ASSERT_EQ(c.start == &first, first.Checked()) << c.way;
    ASSERT_EQ(c.start == &second, second.Checked()) << c.way;
    c.change();
    EXPECT_EQ(c.firstChecked, first.Checked()) << c.way;
    EXPECT_EQ(shown(first), first.Checked()) << c.way;
    if (c.secondChecked) {
      EXPECT_EQ(*c.secondChecked, second.Checked()) << c.way;
    }
    // Holds for every row, also where no state is given for the second button: whichever state the
    // window has, Checked() must agree with it.
    EXPECT_EQ(shown(second), second.Checked()) << c.way;
  }
}

TEST_F(ControlsTest, RadioButtonsOfOneGroupAreExclusive) {
  forms::TRadioButton& first = form_->FirstRadio;
  forms::TRadioButton& second = form_->SecondRadio;
  // Only the checked button carries WS_TABSTOP, so Tab enters the group at the current choice. The
  // style must therefore move along with the check.
  const auto tabStop = [](forms::TControl& c) {
    return (GetWindowLongPtrW(c.Handle(), GWL_STYLE) & WS_TABSTOP) != 0;
  };
  EXPECT_TRUE(first.Checked());
  EXPECT_FALSE(second.Checked());
  EXPECT_TRUE(tabStop(first));
  EXPECT_FALSE(tabStop(second));

  SendMessageW(second.Handle(), BM_CLICK, 0, 0);  // a mouse click
  Settle();
  EXPECT_FALSE(first.Checked());
  EXPECT_TRUE(second.Checked());
  EXPECT_FALSE(tabStop(first));
  EXPECT_TRUE(tabStop(second));

  // Checking from code must also clear the other button, just as a click does.
  first.SetChecked(true);
  EXPECT_TRUE(first.Checked());
  EXPECT_FALSE(second.Checked());
}

TEST_F(ControlsTest, ArrowKeysMoveTheCheckWithinTheGroup) {
  Focus(form_->FirstRadio);
  // The focus and the check move together: Right goes to the second button and Up comes back to
  // the first.
  PressKey(VK_RIGHT);
  EXPECT_TRUE(form_->SecondRadio.Focused());
  EXPECT_TRUE(form_->SecondRadio.Checked());
  EXPECT_FALSE(form_->FirstRadio.Checked());
  PressKey(VK_UP);
  EXPECT_TRUE(form_->FirstRadio.Focused());
  EXPECT_TRUE(form_->FirstRadio.Checked());
  EXPECT_FALSE(form_->SecondRadio.Checked());
}

TEST_F(ControlsTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  Focus(form_->CountEdit);
  form_->CountEdit.SetText(L"999");
  PressKey(VK_RETURN);
  // Clicks gathers the buttons' names in order and is never cleared, so each later expectation
  // repeats the whole history.
  EXPECT_EQ(form_->Clicks, std::vector<std::string>{"ok"});
  EXPECT_EQ(form_->CountEdit.Text(), L"999");  // the focus stayed: nothing clamped it
  PressKey(VK_ESCAPE);
  EXPECT_EQ(form_->Clicks, (std::vector<std::string>{"ok", "cancel"}));
  // Repeats Enter from a track bar, so the default button is shown to work from more than an edit
  // field.
  Focus(form_->SpeedBar);
  PressKey(VK_RETURN);
  EXPECT_EQ(form_->Clicks, (std::vector<std::string>{"ok", "cancel", "ok"}));
}

TEST_F(ControlsTest, EnterOnAFocusedButtonPressesThatButton) {
  Focus(form_->OtherButton);
  PressKey(VK_RETURN);
  EXPECT_EQ(form_->Clicks, std::vector<std::string>{"other"});
  const auto style = [](forms::TButton& b) {
    // The button types are values within a group of bits, not separate flags, so the type is
    // masked out and compared as a whole.
    return GetWindowLongPtrW(b.Handle(), GWL_STYLE) & BS_TYPEMASK;
  };
  // The default look follows the focus to a push button, which takes it from OkButton; so Enter
  // presses the button that is drawn as the default.
  EXPECT_EQ(style(form_->OtherButton), BS_DEFPUSHBUTTON);
  EXPECT_EQ(style(form_->OkButton), BS_PUSHBUTTON);
  Focus(form_->SizeEdit);
  EXPECT_EQ(style(form_->OkButton), BS_DEFPUSHBUTTON);  // back on the default button
  EXPECT_EQ(style(form_->OtherButton), BS_PUSHBUTTON);
}

TEST_F(ControlsTest, TabFollowsTheTabOrderThroughTheGroups) {
  Focus(form_->OkButton);
  // The list starts after OkButton and ends with it, so it also covers the wrap from the last
  // control to the first. SecondRadio is left out because an unchecked radio button is no tab
  // stop.
  forms::TControl* expected[] = {&form_->CancelButton, &form_->OtherButton, &form_->CountEdit,
                                 &form_->SizeEdit,     &form_->SpeedBar,    &form_->FirstRadio,
                                 &form_->OkButton};
  for (forms::TControl* control : expected) {
    PressKey(VK_TAB);
    EXPECT_TRUE(control->Focused())
        << "focus on window " << GetFocus() << ", expected " << control->Handle();
  }
  // Tabbing into an edit field selects its text.
  Focus(form_->OtherButton);
  PressKey(VK_TAB);
  DWORD start = 0, end = 0;
  SendMessageW(form_->CountEdit.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, form_->CountEdit.Text().size());
}

TEST_F(ControlsTest, AltAcceleratorFocusesTheGroupsFirstControl) {
  // The letters belong to the group boxes, which pass the focus on to a control inside. Both "ф"
  // and "Ф" are tried because the case of the letter must not matter.
  struct Case {
    wchar_t key;
    forms::TControl* focused;
  } cases[] = {{L'п', &form_->CountEdit},
               {L'К', &form_->SpeedBar},
               {L'ф', &form_->FirstRadio},
               {L'Ф', &form_->FirstRadio}};
  for (const Case& c : cases) {
    Focus(form_->OkButton);
    // Bit 29 of the last argument says that Alt is held down, as it is in a real WM_SYSCHAR.
    PostMessageW(GetFocus(), WM_SYSCHAR, c.key, 1u << 29);
    Settle();
    EXPECT_TRUE(c.focused->Focused()) << static_cast<int>(c.key);
  }
  // In a radio group the checked button is the one that takes the focus.
  form_->SecondRadio.SetChecked(true);
  Focus(form_->OkButton);
  PostMessageW(GetFocus(), WM_SYSCHAR, L'ф', 1u << 29);
  Settle();
  EXPECT_TRUE(form_->SecondRadio.Focused());
  // Moving the focus by accelerator must not press a button on the way.
  EXPECT_TRUE(form_->Clicks.empty());
}

TEST_F(ControlsTest, TrackBarIsSetUpFromItsDescription) {
  forms::TTrackBar& bar = form_->SpeedBar;
  EXPECT_EQ(bar.Min(), 1);
  EXPECT_EQ(bar.Max(), 25);
  EXPECT_EQ(bar.Position(), 25);
  const LONG_PTR style = GetWindowLongPtrW(bar.Handle(), GWL_STYLE);
  EXPECT_EQ(style & (TBS_VERT | TBS_TOP | TBS_BOTH | TBS_NOTICKS), 0);  // horizontal, ticks below
  EXPECT_NE(style & TBS_AUTOTICKS, 0);
  EXPECT_EQ(style & TBS_ENABLESELRANGE, 0);
  // The description's thumb length of 15 is meant for 96 dpi and scales with the form: at 144 dpi
  // it is 22.5, rounded to 23.
  EXPECT_EQ(SendMessageW(bar.Handle(), TBM_GETTHUMBLENGTH, 0, 0),
            MulDiv(15, form_->PixelsPerInch(), 96));
  EXPECT_EQ(SendMessageW(bar.Handle(), TBM_GETNUMTICS, 0, 0), 25);  // a tick at every value
  // A position past the end is limited to the maximum, so 30 reads back as 25.
  bar.SetPosition(30);
  EXPECT_EQ(bar.Position(), 25);
  bar.SetPosition(1);
  EXPECT_EQ(bar.Position(), 1);
  // One arrow key moves the bar by a single unit, from 1 to 2.
  SendMessageW(bar.Handle(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(bar.Position(), 2);
}

TEST_F(ControlsTest, ControlsSitInsideTheirGroupBoxes) {
  EXPECT_EQ(GetParent(form_->OkButton.Handle()), form_->Handle());
  EXPECT_EQ(GetParent(form_->FirstRadio.Handle()), form_->ChoiceGroup.Handle());
  EXPECT_EQ(GetParent(form_->SpeedBar.Handle()), form_->SpeedGroup.Handle());
  EXPECT_EQ(GetParent(form_->CountEdit.Handle()), form_->NumberGroup.Handle());
  // Without WS_EX_CONTROLPARENT the dialog's Tab handling would not look inside the group box for
  // controls.
  EXPECT_NE(GetWindowLongPtrW(form_->NumberGroup.Handle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
  // The caption comes back unchanged, with its "&" and the spaces around it.
  EXPECT_EQ(form_->ChoiceGroup.Caption(), L" &Фон ");
  EXPECT_EQ(GetWindowLongPtrW(form_->HighLabel.Handle(), GWL_STYLE) & SS_TYPEMASK, SS_RIGHT);
}

}  // namespace
