#include "program_list.h"

#include <vector>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kEntryLine = "\t\t\t\tvintrella --root\t\t\t    \\n";

// One resource line, which may run over several lines of the file: each but the last ends in
// an odd number of backslashes.
struct LogicalLine {
  std::size_t begin;    // offset of its first byte
  std::size_t end;      // offset just past its last byte, before the newline (if any)
  bool continuesAtEnd;  // its last line ends in a continuation with nothing after it
};

bool EndsInContinuation(std::string_view line) {
  std::size_t backslashes = 0;
  while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') {
    ++backslashes;
  }
  return backslashes % 2 == 1;
}

std::vector<LogicalLine> LogicalLines(std::string_view text) {
  std::vector<LogicalLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t begin = at;
    while (true) {
      const std::size_t newline = text.find('\n', at);
      const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
      const bool continues = EndsInContinuation(text.substr(at, end - at));
      if (newline == std::string_view::npos) {
        lines.push_back({begin, end, continues});
        at = text.size();
        break;
      }
      at = newline + 1;
      if (!continues || at == text.size()) {
        lines.push_back({begin, end, continues && at == text.size()});
        break;
      }
    }
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Where the value of the programs resource starts (just past its colon), if this line is one.
std::optional<std::size_t> ProgramsValue(std::string_view line) {
  const std::string_view start = Trimmed(line.substr(0, line.find('\n')));
  if (start.empty() || start.front() == '!' || start.front() == '#') {
    return std::nullopt;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view key = Trimmed(line.substr(0, colon));
  constexpr std::string_view kName = "programs";
  const bool named =
      key == kName ||
      (key.size() > kName.size() && key.ends_with(kName) &&
       (key[key.size() - kName.size() - 1] == '.' || key[key.size() - kName.size() - 1] == '*'));
  if (!named) {
    return std::nullopt;
  }
  return colon + 1;
}

// The value as the daemon reads it: the continuations joined.
std::string Joined(std::string_view raw) {
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') {
      value += "\\\\";
      ++i;
    } else if (raw[i] == '\\' && (i + 1 == raw.size() || raw[i + 1] == '\n')) {
      ++i;
    } else {
      value += raw[i];
    }
  }
  return value;
}

// Whether one of the list's entries ("-" for switched off, "VISUAL:" and then the command,
// separated by "\n") runs a program called vintrella.
bool ListsVintrella(std::string_view value) {
  std::size_t at = 0;
  while (at <= value.size()) {
    const std::size_t next = value.find("\\n", at);
    std::string_view entry =
        Trimmed(value.substr(at, next == std::string_view::npos ? value.npos : next - at));
    if (!entry.empty() && entry.front() == '-') {
      entry = Trimmed(entry.substr(1));
    }
    std::string_view word = entry.substr(0, entry.find_first_of(kBlanks));
    if (word.ends_with(':')) {
      entry = Trimmed(entry.substr(word.size()));
      word = entry.substr(0, entry.find_first_of(kBlanks));
    }
    const std::size_t slash = word.rfind('/');
    if ((slash == std::string_view::npos ? word : word.substr(slash + 1)) == "vintrella") {
      return true;
    }
    if (next == std::string_view::npos) {
      break;
    }
    at = next + 2;
  }
  return false;
}

// `text` with one entry added to the list whose logical line this is.
std::string WithEntry(std::string_view text, const LogicalLine& line, std::size_t valueStart) {
  const std::string value = Joined(text.substr(valueStart, line.end - valueStart));
  const std::string_view kept = Trimmed(value);
  const bool needsSeparator = !kept.empty() && !kept.ends_with("\\n");
  // A continuation at the very end of the file already stands before where the entry goes.
  const std::size_t cut = line.continuesAtEnd ? line.end - 1 : line.end;
  std::string result(text.substr(0, cut));
  if (needsSeparator) {
    result += " \\n";
  }
  result += "\\\n";
  result += kEntryLine;
  if (line.end == text.size()) {
    result += '\n';
  } else {
    result += text.substr(line.end);
  }
  return result;
}

// The system's programs resource as a line of the user's file, or an empty list without one.
std::string DefaultProgramsLine(std::string_view systemDefaults) {
  for (const LogicalLine& line : LogicalLines(systemDefaults)) {
    const std::string_view raw = systemDefaults.substr(line.begin, line.end - line.begin);
    if (const auto value = ProgramsValue(raw)) {
      std::string text = "programs:" + std::string(raw.substr(*value));
      if (line.continuesAtEnd) {
        text.pop_back();
      }
      return text + "\n";
    }
  }
  return "programs:\n";
}

}  // namespace

ProgramListEdit AddToProgramList(const std::optional<std::string>& current,
                                 std::string_view systemDefaults) {
  std::string text;
  if (current) {
    text = *current;
  } else {
    text = "# XScreenSaver Preferences File\n# Written by vintrella --add-to-list.\n\n";
  }
  // The last programs line is the one the daemon reads.
  std::optional<LogicalLine> programs;
  std::size_t valueStart = 0;
  for (const LogicalLine& line : LogicalLines(text)) {
    if (const auto value =
            ProgramsValue(std::string_view(text).substr(line.begin, line.end - line.begin))) {
      programs = line;
      valueStart = line.begin + *value;
    }
  }
  if (programs) {
    const std::string_view raw =
        std::string_view(text).substr(valueStart, programs->end - valueStart);
    if (ListsVintrella(Joined(raw))) {
      return {std::move(text), false};
    }
    return {WithEntry(text, *programs, valueStart), true};
  }
  // No list of its own: the daemon's defaults, and the entry at their end, unless they have it.
  const std::string defaults = DefaultProgramsLine(systemDefaults);
  if (ListsVintrella(
          Joined(std::string_view(defaults).substr(std::string_view("programs:").size())))) {
    return {current.value_or(""), false};
  }
  if (!text.empty() && text.back() != '\n') {
    text += '\n';
  }
  const std::size_t start = text.size();
  text += defaults;
  const auto lines = LogicalLines(std::string_view(text).substr(start));
  LogicalLine line = lines.front();
  line.begin += start;
  line.end += start;
  return {WithEntry(text, line, start + std::string_view("programs:").size()), true};
}
