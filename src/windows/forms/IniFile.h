// Integer values in a profile (INI) file, through the Windows profile functions.
#pragma once

#include <string>
#include <string_view>

#include "forms/Types.h"

namespace forms {

class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// One object per operation. The file name is handed to the profile functions as given, so a bare
// name means a file in the Windows directory.
class TIniFile {
 public:
  explicit TIniFile(std::wstring fileName);
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::wstring& FileName() const { return fileName_; }
  // The value's text read by ParseInteger; a missing file, section or key, or text that is not
  // an integer, gives defaultValue.
  int ReadInteger(std::wstring_view section, std::wstring_view key, int defaultValue) const;
  // Writes the value in decimal, creating the file, section or key as needed; throws
  // EIniFileException("Unable to write to <file name>") when the system refuses.
  void WriteInteger(std::wstring_view section, std::wstring_view key, int value);

 private:
  std::wstring fileName_;
};

}  // namespace forms
