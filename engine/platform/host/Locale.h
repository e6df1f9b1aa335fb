// The user's preferred language identifier (such as "pt-BR"), the host's
// stand-in for the first entry of the phone's language preference list.
#pragma once

#include <string>

namespace kite {
namespace host {

// From LANGUAGE (its first entry), else LC_ALL, LC_MESSAGES or LANG; the
// codeset and modifier are dropped and '_' becomes '-'. "en" when none is
// set or the locale is "C" or "POSIX".
std::string preferredLanguage();

// The language-code component of an identifier: "pt" for "pt-BR".
std::string languageCodeOf(const std::string& identifier);

}  // namespace host
}  // namespace kite
