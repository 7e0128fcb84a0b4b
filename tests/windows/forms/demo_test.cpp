// The demo dialog: every control kind with Russian captions, in the Cyrillic "MS Sans Serif".
// Leaves a picture of itself in forms_demo_<dpi>dpi.bmp for a person to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "FontCheck.h"
#include "FormsTestSupport.h"
#include "PanelForm.h"

namespace {

using forms_test::PumpUntil;

// Copies a screen rectangle into a 24-bit BMP file.
bool SaveScreenRect(const RECT& r, const char* path) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  // The bitmap's pixels lie in memory that the program can read directly through bits. They belong
  // to the bitmap, so the file has to be written before it is deleted.
  HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // GDI may hold drawing calls back, so the copy must be finished before the pixels are read.
  GdiFlush();
  // Rows in a BMP are padded to a multiple of four bytes: 101 pixels take 303 bytes and are stored
  // as 304.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // The pixels follow the two headers directly, 14 and 40 bytes, because a 24-bit picture has no
  // colour table.
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), stride * height);
  // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // False if the file could not be opened or a write failed.
  return out.good();
}

using DemoTest = forms_test::FormsTest;

TEST_F(DemoTest, EveryControlShowsItsRussianCaptionInFull) {
  TPanelForm* form = nullptr;
  forms::Application.CreateForm(form);
  form->Show();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()) && GetFocus(); }));
  forms_test::Settle();

  // The font that Windows really chose, which can differ from the one asked for when the face or
  // its Cyrillic characters are not installed.
  const RealizedFont font = RealizedFontOf(form->CountLabel.Handle());
  EXPECT_EQ(font.face, L"MS Sans Serif");
  EXPECT_EQ(font.charset, RUSSIAN_CHARSET);
  const LOGFONTW requested = FontOf(form->OkButton.Handle());
  // A negative height means the size of the characters without the line's inner spacing. At 96
  // dots per inch this is -11, at 144 it is -17.
  EXPECT_EQ(requested.lfHeight, -MulDiv(11, form->PixelsPerInch(), 96));
  EXPECT_EQ(requested.lfCharSet, RUSSIAN_CHARSET);

  // Room that each kind of control keeps for itself beside its text.
  const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
  // Eight units on the left and eight on the right, scaled to the form.
  const int frame = MulDiv(8, form->PixelsPerInch(), 96) * 2;
  struct Case {
    forms::TControl* control;
    const wchar_t* caption;
    int reserved;
  } cases[] = {
      {&form->OkButton, L"OK", 4},
      {&form->CancelButton, L"Отмена", 4},
      {&form->OtherButton, L"Тест...", 4},
      {&form->NumberGroup, L" &Плотность заполнения ", frame},
      {&form->SpeedGroup, L"С&корость", frame},
      {&form->ChoiceGroup, L" &Фон ", frame},
      {&form->CountLabel, L"Число снежинок (1-500)", 0},
      {&form->SizeLabel, L"Размер снежинок (5-250)", 0},
      {&form->LowLabel, L"Низкая", 0},
      {&form->HighLabel, L"Высокая", 0},
      {&form->FirstRadio, L"черный экран", check},
      {&form->SecondRadio, L"текущий экран", check},
  };
  for (const Case& c : cases) {
    HWND w = c.control->Handle();
    EXPECT_EQ(c.control->Caption(), c.caption);
    RECT client;
    GetClientRect(w, &client);
    const int width = TextWidth(w, c.caption);
    // A client area starts at 0, so its right edge is its width. For OkButton the text and 4 more
    // pixels must fit into it.
    EXPECT_LE(width + c.reserved, client.right)
        << testing::PrintToString(std::wstring(c.caption)) << " is cut off";
  }
  EXPECT_EQ(form->CountEdit.Text(), L"50");
  EXPECT_EQ(form->SizeEdit.Text(), L"100");

  RECT r;
  GetWindowRect(form->Handle(), &r);
  // The resolution in the name keeps pictures taken at different scales from overwriting each
  // other.
  const std::string picture = "forms_demo_" + std::to_string(form->PixelsPerInch()) + "dpi.bmp";
  EXPECT_TRUE(SaveScreenRect(r, picture.c_str()));
}

}  // namespace
