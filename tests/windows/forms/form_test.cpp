// Form properties: frame styles, stay on top, centring, client size, bounds, window state, the
// background colour, Repaint, the paint event and the empty cursor.
#include <windows.h>

#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "PanelForm.h"
#include "forms/Forms.h"

namespace {

using forms_test::PumpUntil;
using forms_test::Settle;

// A black, frameless, topmost form that starts at zero size, so the tests that read its pixels or
// its cursor maximize it first to get a client area.
class TBlankForm : public forms::TForm {
 public:
  // Counts the hide events; the state change made inside the handler must not raise a second one.
  int Hidden = 0;
  // Runs within CreateForm: the borderless test reads the zero bounds straight after it. They are
  // also the normal bounds the form must return to after being maximized.
  void FormCreate() {
    SetLeft(0);
    SetTop(0);
    SetWidth(0);
    SetHeight(0);
  }
  void FormHide() {
    ++Hidden;
    // Changes the state from inside the hide event. The window must stay hidden and lose its
    // maximized style, or the next Show would bring it back full screen.
    SetWindowState(forms::wsNormal);
  }
  static forms::FormDescription<TBlankForm> Description() {
    return {.Name = "BlankForm",
            .BorderStyle = forms::bsNone,
            .FormStyle = forms::fsStayOnTop,
            .Color = forms::clBlack,
            .OnCreate = &TBlankForm::FormCreate,
            .OnHide = &TBlankForm::FormHide};
  }
};

// Paints its whole client area white from OnPaint; the clip decides what really changes.
class TPaintedForm : public forms::TForm {
 public:
  // The clip test sets this back to zero before its partial paint, so that it counts that paint
  // alone.
  int Paints = 0;
  // Copied while the handler runs, because the clip is lifted from the canvas once the paint is
  // over.
  RECT LastClip{};
  void FormPaint() {
    ++Paints;
    LastClip = Canvas().ClipRect();
    // Deliberately larger than the part being painted: pixels outside that part stay as they were
    // only if the canvas is clipped.
    RECT client{0, 0, ClientWidth(), ClientHeight()};
    FillRect(Canvas().Handle(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  static forms::FormDescription<TPaintedForm> Description() {
    return {.Name = "PaintedForm",
            .BorderStyle = forms::bsNone,
            .Color = forms::clBlack,
            .OnPaint = &TPaintedForm::FormPaint};
  }
};

using FormTest = forms_test::FormsTest;

// Reads the style from the window itself, so the tests see what the system holds rather than what
// the form's properties report.
LONG_PTR Style(HWND w) {
  return GetWindowLongPtrW(w, GWL_STYLE);
}
LONG_PTR ExStyle(HWND w) {
  return GetWindowLongPtrW(w, GWL_EXSTYLE);
}

TEST_F(FormTest, DialogFrameHasOnlyTheSystemMenuAndTheClientSizeIsScaled) {
  TPanelForm* form = nullptr;
  forms::Application.CreateForm(form);
  HWND w = form->Handle();
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a
  // test for non-zero would also pass with a bare border.
  EXPECT_EQ(Style(w) & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(Style(w) & WS_SYSMENU, 0);
  EXPECT_EQ(Style(w) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_NE(ExStyle(w) & WS_EX_DLGMODALFRAME, 0);
  EXPECT_EQ(ExStyle(w) & WS_EX_TOPMOST, 0);
  const int dpi = form->PixelsPerInch();
  // The description's size is that of the client area, without the frame. MulDiv rounds to
  // nearest: at 96 dpi the width stays 297, at 144 dpi 445.5 becomes 446.
  EXPECT_EQ(form->ClientWidth(), MulDiv(297, dpi, 96));
  EXPECT_EQ(form->ClientHeight(), MulDiv(191, dpi, 96));
  wchar_t caption[64] = {};
  GetWindowTextW(w, caption, 64);
  EXPECT_STREQ(caption, L"Параметры \"Проба\"");
}

TEST_F(FormTest, ScreenCentredFormIsCentredOnTheWorkAreaWhenShown) {
  TPanelForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // The work area leaves out the taskbar and may not start at zero, hence the added origin. The
  // division drops an odd pixel: in an area 1920 wide from 0, a form 501 wide goes to 1419 / 2 =
  // 709.
  EXPECT_EQ(form->Left(), area.left + (area.right - area.left - form->Width()) / 2);
  EXPECT_EQ(form->Top(), area.top + (area.bottom - area.top - form->Height()) / 2);
}

TEST_F(FormTest, BorderlessFormHasNoFrameStaysOnTopAndTakesZeroBounds) {
  TBlankForm* form = nullptr;
  forms::Application.CreateForm(form);
  HWND w = form->Handle();
  EXPECT_EQ(Style(w) & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_SYSMENU), 0);
  EXPECT_NE(ExStyle(w) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->Width(), 0);
  EXPECT_EQ(form->Height(), 0);
  form->SetLeft(10);
  form->SetTop(20);
  form->SetWidth(30);
  form->SetHeight(40);
  // Read back after all four setters have run, so a setter that disturbs another bound is noticed.
  EXPECT_EQ(form->Width(), 30);
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), 20);
  EXPECT_EQ(form->Height(), 40);
}

TEST_F(FormTest, MaximizedBorderlessFormCoversThePrimaryMonitor) {
  TBlankForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  form->SetWindowState(forms::wsMaximized);
  Settle();
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  // SM_CXSCREEN and SM_CYSCREEN measure the whole primary monitor, so a form maximized only to the
  // work area fails wherever a taskbar takes up room.
  EXPECT_EQ(form->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(form->Height(), GetSystemMetrics(SM_CYSCREEN));
  // Without a frame the client area is as large as the window.
  EXPECT_EQ(form->ClientWidth(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(form->ClientHeight(), GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(FormTest, HiddenFormOnlyRecordsTheStateAndGoesBackToItsNormalBounds) {
  TBlankForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->SetWindowState(forms::wsMaximized);  // hidden: nothing shows
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(form->WindowState(), forms::wsMaximized);

  form->Show();  // shows in the recorded state
  Settle();
  EXPECT_TRUE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->Width(), GetSystemMetrics(SM_CXSCREEN));

  form->Hide();  // its OnHide sets wsNormal while the form is no longer Visible
  Settle();
  EXPECT_EQ(form->Hidden, 1);
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->WindowState(), forms::wsNormal);
  // The size set in FormCreate is back, although the window was last shown covering the screen.
  EXPECT_EQ(form->Width(), 0);
  EXPECT_EQ(form->Height(), 0);

  form->Show();  // and comes back at zero size, not maximized
  Settle();
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->Width(), 0);
}

TEST_F(FormTest, RepaintErasesToTheFormsColourAtOnce) {
  TBlankForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  form->SetWindowState(forms::wsMaximized);
  Settle();
  forms::TCanvas& canvas = form->Canvas();
  canvas.SetPenColor(0x00FFFFFF);
  canvas.MoveTo(10, 10);
  canvas.LineTo(20, 10);
  // The line covers x 10 to 19, so this pixel is on it. Checking it first shows that the black
  // read below comes from the repaint.
  EXPECT_EQ(GetPixel(canvas.Handle(), 15, 10), RGB(255, 255, 255));
  form->Repaint();
  // No messages are pumped between the two calls, so the erase has to be finished when Repaint
  // returns.
  EXPECT_EQ(GetPixel(canvas.Handle(), 15, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(canvas.Handle(), 300, 200), RGB(0, 0, 0));
}

// OnPaint runs for the part that needs painting, after the erase, on Canvas() clipped to that
// part; once the paint is over the canvas draws everywhere again.
TEST_F(FormTest, PaintEventDrawsOnTheCanvasClippedToThePartBeingPainted) {
  TPaintedForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  form->SetWindowState(forms::wsMaximized);
  Settle();
  EXPECT_GT(form->Paints, 0);
  HDC dc = form->Canvas().Handle();
  EXPECT_EQ(GetPixel(dc, 300, 200), RGB(255, 255, 255));
  RECT client{0, 0, form->ClientWidth(), form->ClientHeight()};
  // Blackens the client area directly on the DC, so any white found later comes from the partial
  // paint below.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  form->Paints = 0;
  // Right and bottom are exclusive: the part covers x 40 to 89 and y 30 to 69. The checks below
  // take its first and last pixels, then the neighbours at x 39 and 90.
  RECT part{40, 30, 90, 70};
  InvalidateRect(form->Handle(), &part, FALSE);
  // Sends WM_PAINT straight to the window without going through the queue, so the paint has
  // already happened when the count is read.
  UpdateWindow(form->Handle());

  EXPECT_EQ(form->Paints, 1);
  EXPECT_TRUE(EqualRect(&form->LastClip, &part))
      << form->LastClip.left << ", " << form->LastClip.top << ", " << form->LastClip.right << ", "
      << form->LastClip.bottom;
  EXPECT_EQ(GetPixel(dc, 40, 30), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 89, 69), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 39, 30), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 90, 69), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 300, 200), RGB(0, 0, 0));

  const RECT clip = form->Canvas().ClipRect();
  EXPECT_TRUE(EqualRect(&clip, &client)) << "the paint's clip stayed on the canvas";
  // This point lies outside the painted part, so the pixel changes only if the clip is really
  // gone.
  SetPixel(dc, 300, 200, RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 300, 200), RGB(255, 0, 0));
}

TEST_F(FormTest, DialogColourIsTheButtonFace) {
  TPanelForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  Settle();
  form->Repaint();
  // At 96 dpi this is (5, 189): left of SpeedGroup, which starts at 8, and below its bottom edge
  // at 185, so the form's own background is read.
  EXPECT_EQ(GetPixel(form->Canvas().Handle(), 5, form->ClientHeight() - 2),
            GetSysColor(COLOR_BTNFACE));
}

TEST_F(FormTest, EmptyCursorOverTheClientArea) {
  TBlankForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  form->SetWindowState(forms::wsMaximized);
  Settle();
  // Starts from a visible cursor; otherwise GetCursor might be null already and the last check
  // would prove nothing.
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  form->SetCursor(forms::crNone);
  EXPECT_EQ(form->Cursor(), forms::crNone);
  // Sends the message the system sends when the mouse moves over the client area, so the real
  // mouse position does not matter.
  const LRESULT set =
      SendMessageW(form->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(form->Handle()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // TRUE tells the system that the cursor has been dealt with and ends further processing.
  EXPECT_EQ(set, TRUE);
  EXPECT_EQ(GetCursor(), nullptr);
}

}  // namespace
