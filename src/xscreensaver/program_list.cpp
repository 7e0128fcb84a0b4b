#include "program_list.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kBlanks = " \t\r\f\v";
constexpr std::string_view kEntryLine = "\t\t\t\tvintrella --root\t\t\t    \\n";
constexpr std::string_view kKey = "programs";
constexpr std::string_view kSeparator = "\\n";

// One resource line, which may run over several lines of the file: each but the last ends in a
// backslash.
struct LogicalLine {
  std::size_t begin;    // offset of its first byte
  std::size_t end;      // offset just past its last byte, before the newline (if any)
  bool continuesAtEnd;  // its last line ends in a continuation with nothing after it
};

bool EndsInContinuation(std::string_view line) {
  return line.ends_with('\\');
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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Where the value of the programs resource starts (just past its colon), if this line of the
// user's file is one as the daemon reads it.
std::optional<std::size_t> UserProgramsValue(std::string_view line) {
  const std::size_t start = line.find_first_not_of(kBlanks);
  if (start == std::string_view::npos || line[start] == '!' || line[start] == '#') {
    return std::nullopt;
  }
  const std::size_t colon = line.find(':', start);
  if (colon == std::string_view::npos ||
      !SameIgnoringCase(line.substr(start, colon - start), kKey)) {
    return std::nullopt;
  }
  return colon + 1;
}

// The same in the system's resource file, whose keys name the program's class ("*programs").
std::optional<std::size_t> SystemProgramsValue(std::string_view line) {
  const std::string_view start = Trimmed(line);
  if (start.empty() || start.front() == '!' || start.front() == '#') {
    return std::nullopt;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view key = Trimmed(line.substr(0, colon));
  const bool named =
      key == kKey ||
      (key.size() > kKey.size() && key.ends_with(kKey) &&
       (key[key.size() - kKey.size() - 1] == '.' || key[key.size() - kKey.size() - 1] == '*'));
  return named ? std::optional<std::size_t>(colon + 1) : std::nullopt;
}

// A value as the daemon reads it, the continuations taken out, with where each byte stood in the
// file, so that an entry found in it can be edited there.
struct Value {
  std::string text;
  std::vector<std::size_t> at;  // at[i]: the file offset of text[i]
};

Value Joined(std::string_view file, std::size_t from, std::size_t to) {
  Value value;
  for (std::size_t i = from; i < to; ++i) {
    if (file[i] == '\\' && (i + 1 == to || file[i + 1] == '\n')) {
      ++i;
      continue;
    }
    value.text += file[i];
    value.at.push_back(i);
  }
  return value;
}

// One entry of a list: where it stands in the value, up to and past its separator.
struct Entry {
  std::size_t begin;
  std::size_t end;          // before its separator
  std::size_t pastEnd;      // past its separator, or end when it has none
  std::size_t switchedOff;  // offset in the value of its "-", or npos
  bool vintrella;
};

std::vector<Entry> Entries(std::string_view value) {
  std::vector<Entry> entries;
  std::size_t at = 0;
  while (at < value.size()) {
    const std::size_t next = value.find(kSeparator, at);
    const std::size_t end = next == std::string_view::npos ? value.size() : next;
    Entry entry = {at, end, next == std::string_view::npos ? end : next + kSeparator.size(),
                   std::string_view::npos, false};
    std::string_view rest = Trimmed(value.substr(at, end - at));
    if (!rest.empty()) {
      if (rest.front() == '-') {
        entry.switchedOff = static_cast<std::size_t>(rest.data() - value.data());
        rest = Trimmed(rest.substr(1));
      }
      std::string_view word = rest.substr(0, rest.find_first_of(kBlanks));
      if (word.ends_with(':')) {
        rest = Trimmed(rest.substr(word.size()));
      }
      if (rest.starts_with('"')) {
        const std::size_t close = rest.find('"', 1);
        rest =
            close == std::string_view::npos ? std::string_view() : Trimmed(rest.substr(close + 1));
      }
      word = rest.substr(0, rest.find_first_of(kBlanks));
      const std::size_t slash = word.rfind('/');
      entry.vintrella =
          (slash == std::string_view::npos ? word : word.substr(slash + 1)) == "vintrella";
      entries.push_back(entry);
    }
    at = entry.pastEnd;
    if (next == std::string_view::npos) {
      break;
    }
  }
  return entries;
}

Listed StandingIn(const std::vector<Entry>& entries) {
  Listed listed = Listed::kNo;
  for (const Entry& entry : entries) {
    if (entry.vintrella) {
      if (entry.switchedOff == std::string_view::npos) {
        return Listed::kOn;
      }
      listed = Listed::kOff;
    }
  }
  return listed;
}

// The list the daemon reads in the user's file: its line and where its value starts, if it has
// one that counts.
struct UserList {
  LogicalLine line;
  std::size_t valueStart;
  Value value;
  std::vector<Entry> entries;
};

std::optional<UserList> ListRead(std::string_view text) {
  std::optional<UserList> last;
  for (const LogicalLine& line : LogicalLines(text)) {
    if (const auto value = UserProgramsValue(text.substr(line.begin, line.end - line.begin))) {
      last = UserList{line, line.begin + *value, {}, {}};
    }
  }
  if (!last) {
    return std::nullopt;
  }
  last->value = Joined(text, last->valueStart, last->line.end);
  last->entries = Entries(last->value.text);
  if (last->entries.empty()) {
    return std::nullopt;  // an empty list is none: the daemon takes its defaults
  }
  return last;
}

// `text` with one entry added to the end of the list.
std::string WithEntry(std::string_view text, const LogicalLine& line, const Value& value) {
  const std::string_view kept = Trimmed(value.text);
  const bool needsSeparator = !kept.empty() && !kept.ends_with(kSeparator);
  // A continuation at the very end of the file already stands before where the entry goes; a
  // carriage return ends the line after the entry, as it ended the line before.
  const bool carriageReturn =
      !line.continuesAtEnd && line.end > line.begin && text[line.end - 1] == '\r';
  const std::size_t cut = line.continuesAtEnd || carriageReturn ? line.end - 1 : line.end;
  std::string result(text.substr(0, cut));
  if (needsSeparator) {
    result += " \\n";
  }
  result += "\\\n";
  result += kEntryLine;
  if (carriageReturn) {
    result += '\r';
  }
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
    if (const auto value = SystemProgramsValue(raw)) {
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
                                 std::string_view systemDefaults, bool switchOn) {
  std::string text = current.value_or(
      "# XScreenSaver Preferences File\n# Written by vintrella --add-to-list.\n\n");
  if (const std::optional<UserList> list = ListRead(text)) {
    const Listed before = StandingIn(list->entries);
    if (before == Listed::kOn) {
      return {std::move(text), false, before};
    }
    if (before == Listed::kOff) {
      if (!switchOn) {
        return {std::move(text), false, before};
      }
      // Every switched-off vintrella entry loses its "-", from the last, so offsets hold.
      for (auto entry = list->entries.rbegin(); entry != list->entries.rend(); ++entry) {
        if (entry->vintrella && entry->switchedOff != std::string_view::npos) {
          text.erase(list->value.at[entry->switchedOff], 1);
        }
      }
      return {std::move(text), true, before};
    }
    return {WithEntry(text, list->line, list->value), true, before};
  }
  // No list that counts: the daemon reads its defaults, which the file now gets with the entry.
  const std::string defaults = DefaultProgramsLine(systemDefaults);
  const std::size_t valueStart = std::string_view("programs:").size();
  const Listed before = StandingIn(Entries(Joined(defaults, valueStart, defaults.size() - 1).text));
  if (before != Listed::kNo) {
    return {current.value_or(""), false, before};
  }
  if (!text.empty() && text.back() != '\n') {
    text += '\n';
  }
  const std::size_t start = text.size();
  text += defaults;
  LogicalLine line = LogicalLines(std::string_view(text).substr(start)).front();
  line.begin += start;
  line.end += start;
  return {WithEntry(text, line, Joined(text, start + valueStart, line.end)), true, before};
}

ProgramListEdit RemoveFromProgramList(const std::optional<std::string>& current) {
  std::string text = current.value_or("");
  const std::optional<UserList> list = ListRead(text);
  if (!list) {
    return {std::move(text), false, Listed::kNo};
  }
  const Listed before = StandingIn(list->entries);
  if (before == Listed::kNo) {
    return {std::move(text), false, before};
  }
  // From the last, so that the offsets of those before hold; none reaches into one cut after it.
  std::size_t cutFrom = text.size();
  for (auto entry = list->entries.rbegin(); entry != list->entries.rend(); ++entry) {
    if (!entry->vintrella) {
      continue;
    }
    const Entry* previous = entry + 1 != list->entries.rend() ? &*(entry + 1) : nullptr;
    // From just past the separator before it (or the value's start), through its own separator
    // and the continuation after that, so that an entry on a line of its own takes the line.
    const std::size_t from = previous != nullptr ? previous->pastEnd : 0;
    std::size_t begin = from < list->value.at.size() ? list->value.at[from] : list->line.end;
    if (from == 0) {
      begin = list->valueStart;
    }
    std::size_t end =
        entry->pastEnd > entry->begin ? list->value.at[entry->pastEnd - 1] + 1 : list->line.end;
    if (text.compare(end, 2, "\\\n") == 0) {
      end += 2;
    }
    // The last entry goes with the separator before it, which would otherwise end the list.
    if (entry->pastEnd == entry->end && previous != nullptr) {
      begin = list->value.at[previous->end];
    }
    end = std::min(end, cutFrom);
    text.erase(begin, end - begin);
    cutFrom = begin;
  }
  return {std::move(text), true, before};
}
