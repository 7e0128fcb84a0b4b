// Reads back the font a form hands to its controls.
#pragma once

#include <windows.h>

#include <string>

inline LOGFONTW FontOf(HWND window) {
  LOGFONTW font{};
  auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  GetObjectW(handle, sizeof font, &font);
  return font;
}

// The face and character set that GDI really uses for the window's font.
struct RealizedFont {
  std::wstring face;
  int charset = 0;
};

inline RealizedFont RealizedFontOf(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  RealizedFont realized{face, GetTextCharset(dc)};
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return realized;
}

// Width in pixels of a caption drawn in the window's font ("&" not drawn).
inline int TextWidth(HWND window, std::wstring text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      text.erase(i, 1);
    }
  }
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}
