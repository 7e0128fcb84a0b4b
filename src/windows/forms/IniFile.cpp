/*
 * Passes integers to and from a profile file as text; both methods first copy the section and key
 * out of their views, because the profile functions need null-terminated strings.
 */
#include "forms/IniFile.h"

#include <windows.h>

#include <utility>

#include "forms/Win32Util.h"
#include "int_text.h"

namespace forms {

TIniFile::TIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}

int TIniFile::ReadInteger(std::wstring_view section, std::wstring_view key,
                          int defaultValue) const {
  const std::wstring sectionName(section), keyName(key);
  std::wstring text(64, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(text.size());
    const DWORD length = GetPrivateProfileStringW(sectionName.c_str(), keyName.c_str(), L"",
                                                  text.data(), size, fileName_.c_str());
    // The count leaves out the terminator and is size - 1 when the value was cut off. With a size
    // of 64, a result of 62 is whole, while 63 may be cut off and is read again with 128.
    if (length + 1 < size) {
      text.resize(length);
      break;
    }
    text.resize(text.size() * 2);  // cut off: read again with room to spare
  }
  return ParseInteger(text).value_or(defaultValue);
}

void TIniFile::WriteInteger(std::wstring_view section, std::wstring_view key, int value) {
  const std::wstring sectionName(section), keyName(key), text = IntegerText(value);
  if (!WritePrivateProfileStringW(sectionName.c_str(), keyName.c_str(), text.c_str(),
                                  fileName_.c_str())) {
    throw EIniFileException("Unable to write to " + detail::Narrow(fileName_));
  }
}

}  // namespace forms
