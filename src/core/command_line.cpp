#include "command_line.h"

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> arguments(1);
  std::size_t i = 0;
  const std::size_t n = line.size();

  // The program's name.
  if (i < n && line[i] == L'"') {
    ++i;
    while (i < n && line[i] != L'"') {
      arguments[0] += line[i++];
    }
    if (i < n) {
      ++i;  // the closing quote
    }
  } else {
    while (i < n && !IsBlank(line[i])) {
      arguments[0] += line[i++];
    }
  }
  while (i < n && IsBlank(line[i])) {
    ++i;
  }
  if (i == n) {
    return arguments;
  }

  arguments.emplace_back();
  int quotes = 0;       // 1 while inside a quoted part
  int backslashes = 0;  // the backslashes just before the current character
  while (i < n) {
    const wchar_t c = line[i];
    if (IsBlank(c) && quotes == 0) {
      while (i < n && IsBlank(line[i])) {
        ++i;
      }
      if (i < n) {
        arguments.emplace_back();
      }
      backslashes = 0;
    } else if (c == L'\\') {
      arguments.back() += c;
      ++backslashes;
      ++i;
    } else if (c == L'"') {
      std::wstring& argument = arguments.back();
      // The backslashes were copied as they came: keep half of them.
      argument.resize(argument.size() - static_cast<std::size_t>((backslashes + 1) / 2));
      if (backslashes % 2 == 0) {
        ++quotes;
      } else {
        argument += L'"';
      }
      backslashes = 0;
      ++i;
      for (; i < n && line[i] == L'"'; ++i) {
        if (++quotes == 3) {
          argument += L'"';
          quotes = 0;
        }
      }
      if (quotes == 2) {
        quotes = 0;
      }
    } else {
      arguments.back() += c;
      backslashes = 0;
      ++i;
    }
  }
  return arguments;
}
