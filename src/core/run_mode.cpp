/*
 * Works out the run mode from the command line, with one template behind each narrow and wide
 * pair. FirstArgument's result goes through MakeModeParam and then to RunModeFor, which matches
 * capitals only: "/s" passed straight to it would give Configuration.
 */
#include "run_mode.h"

namespace {

template <typename Char>
std::basic_string_view<Char> First(int argc, const Char* const* argv) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) {
    return {};
  }
  // The view borrows argv's own characters, so they must outlive it.
  return argv[1];
}

template <typename Char>
std::basic_string<Char> UpperAscii(std::basic_string_view<Char> text) {
  std::basic_string<Char> result(text);
  for (Char& c : result) {
    if (c >= Char('a') && c <= Char('z')) {
      c = static_cast<Char>(c - Char('a') + Char('A'));
    }
  }
  return result;
}

template <typename Char>
RunMode ModeFor(std::basic_string_view<Char> modeParam) {
  // Built letter by letter because a string literal has one fixed character type; the closing zero
  // ends the text for the comparison.
  constexpr Char kSaver[] = {Char('/'), Char('S'), Char(0)};
  constexpr Char kPassword[] = {Char('/'), Char('A'), Char(0)};
  constexpr Char kPreview[] = {Char('/'), Char('P'), Char(0)};
  if (modeParam == kPassword || modeParam == kPreview) {
    return RunMode::EndAtOnce;
  }
  if (modeParam == kSaver) {
    return RunMode::Saver;
  }
  return RunMode::Configuration;
}

}  // namespace

std::string_view FirstArgument(int argc, const char* const* argv) {
  return First(argc, argv);
}
std::wstring_view FirstArgument(int argc, const wchar_t* const* argv) {
  return First(argc, argv);
}

std::string MakeModeParam(std::string_view argument) {
  return UpperAscii(argument);
}
std::wstring MakeModeParam(std::wstring_view argument) {
  return UpperAscii(argument);
}

RunMode RunModeFor(std::string_view modeParam) {
  return ModeFor(modeParam);
}
RunMode RunModeFor(std::wstring_view modeParam) {
  return ModeFor(modeParam);
}
