/*
 * Splits a command line in one pass from left to right: the program's name first, by its own
 * quoting rule, then the other arguments. Characters go to the last element of the result, and
 * backslashes are held back until the next character shows whether they precede a quote.
 */
#include "command_line.h"

#include <algorithm>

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
    // Without a closing quote find gives npos, which min turns into n: the name takes the rest.
    const std::size_t end = std::min(line.find(L'"', 1), n);
    arguments[0] = line.substr(1, end - 1);
    i = std::min(end + 1, n);
  } else {
    const std::size_t end = std::min(line.find_first_of(L" \t"), n);
    arguments[0] = line.substr(0, end);
    i = end;
  }
  while (i < n && IsBlank(line[i])) {
    ++i;
  }
  if (i == n) {
    return arguments;
  }

  arguments.emplace_back();
  int quotes = 0;               // 1 while inside a quoted part
  std::size_t backslashes = 0;  // a run of backslashes not yet written
  while (i < n) {
    const wchar_t c = line[i];
    std::wstring& argument = arguments.back();
    if (c == L'\\') {
      ++backslashes;
      ++i;
    } else if (c == L'"') {
      // Half the backslashes stay; an odd one out makes the quote literal.
      argument.append(backslashes / 2, L'\\');
      if (backslashes % 2 == 0) {
        ++quotes;
      } else {
        argument += L'"';
      }
      backslashes = 0;
      ++i;
      for (; i < n && line[i] == L'"'; ++i) {
        // Inside a quoted part the count is already 1, so two quotes in a row add a literal one
        // and close the part.
        if (++quotes == 3) {
          argument += L'"';
          quotes = 0;
        }
      }
      if (quotes == 2) {
        quotes = 0;
      }
    } else if (IsBlank(c) && quotes == 0) {
      argument.append(backslashes, L'\\');
      backslashes = 0;
      while (i < n && IsBlank(line[i])) {
        ++i;
      }
      // Trailing blanks add no empty argument.
      if (i < n) {
        arguments.emplace_back();
      }
    } else {
      argument.append(backslashes, L'\\');
      backslashes = 0;
      argument += c;
      ++i;
    }
  }
  arguments.back().append(backslashes, L'\\');
  return arguments;
}
