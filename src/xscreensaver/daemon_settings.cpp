/*
 * Looks up true-or-false settings in the text of the daemon's files. DesktopGrabAllowed reads the
 * files in order of precedence and hands each text to FindFlag, whose empty result means "not said
 * here" and sends the search on to the next file.
 */
#include "daemon_settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::optional<bool> FindFlag(std::string_view text, std::string_view name) {
  std::optional<bool> found;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack a newline; text then becomes empty and the loop ends after this line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.front() == '*') {
      line.remove_prefix(1);
    }
    const auto colon = line.find(':');
    // "*grabDesktopImages: True" loses its star above and is split at the first colon into the
    // name and " True", which is trimmed before it is compared.
    if (colon == std::string_view::npos || !SameWord(Trimmed(line.substr(0, colon)), name)) {
      continue;
    }
    const std::string_view value = Trimmed(line.substr(colon + 1));
    // As X resources read booleans; a later line of the same name wins.
    if (SameWord(value, "true") || SameWord(value, "on") || SameWord(value, "yes")) {
      found = true;
    } else if (SameWord(value, "false") || SameWord(value, "off") || SameWord(value, "no")) {
      // A value that is none of these words leaves an earlier line's answer standing.
      found = false;
    }
  }
  return found;
}

bool DesktopGrabAllowed(const std::filesystem::path& userFile,
                        const std::filesystem::path& defaultsFile) {
  // An explicit false in the user's file ends the search as well, so the defaults cannot override
  // it.
  for (const auto& path : {userFile, defaultsFile}) {
    if (const auto text = FileText(path)) {
      if (const auto allowed = FindFlag(*text, "grabDesktopImages")) {
        return *allowed;
      }
    }
  }
  return false;
}
