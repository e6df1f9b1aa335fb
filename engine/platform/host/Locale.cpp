/*
 * Derives a language identifier from the locale environment variables, and cuts an identifier down
 * to its language part.
 */
#include "platform/host/Locale.h"

#include <cstdlib>

namespace kite {
namespace host {

std::string preferredLanguage() {
  std::string value;
  if (const char* language = getenv("LANGUAGE")) {
    value = language;
    // LANGUAGE "fr:en" keeps "fr". An empty first entry, as in ":fr", leaves value empty, so the
    // loop below still consults the other variables.
    value = value.substr(0, value.find(':'));
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (!value.empty()) break;
    if (const char* v = getenv(name)) value = v;
  }
  // "pt_BR.UTF-8@euro" is cut to "pt_BR" here, and the loop below turns it into "pt-BR".
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return "en";
  for (char& c : value) {
    if (c == '_') c = '-';
  }
  return value;
}

std::string languageCodeOf(const std::string& identifier) {
  return identifier.substr(0, identifier.find_first_of("-_"));
}

}  // namespace host
}  // namespace kite
