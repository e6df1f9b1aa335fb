/*
 * Implements the engine's application object for this host: it records the shared instance, starts
 * the director's display link once the game's launch hook agrees, and answers the engine's
 * questions about language, device type and opening URLs. Both language queries reduce the host's
 * preferred language to a code. getCurrentLanguageCode copies it into a process-wide buffer, while
 * getCurrentLanguage matches it against a fixed table. A URL is checked for a scheme and for
 * spaces or control characters before the host is asked to open it.
 */
#include "platform/ios/Application.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "foundation/AutoreleasePool.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "platform/host/Application.h"
#include "platform/host/Locale.h"
#include "platform/ios/DirectorCaller.h"

namespace kite {

// Runs for every derived application; the script engine manager is destroyed before the pool
// manager.
ApplicationProtocol::~ApplicationProtocol() {
  ScriptEngineManager::destroyInstance();
  PoolManager::destroyInstance();
}

Application* Application::s_sharedApplication = nullptr;

Application::Application() { s_sharedApplication = this; }

// The most recently constructed instance becomes the shared one, so destroying an older instance
// leaves a newer pointer in place.
Application::~Application() {
  if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

Application* Application::getInstance() { return s_sharedApplication; }

int Application::run() {
  // Returns 0 whether or not the launch hook succeeded; when it fails, no loop is started.
  if (applicationDidFinishLaunching()) KTDirectorCaller::sharedDirectorCaller()->startMainLoop();
  return 0;
}

void Application::setAnimationInterval(float interval) {
  KTDirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(interval));
}

namespace {

// Holds two letters and a terminator; every call overwrites it, so a pointer returned earlier
// shows the newest code.
char s_languageCode[3];

// Compared in this order; the index in the table is not the value.
const struct {
  const char* code;
  LanguageType language;
} kLanguages[] = {
    {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},    {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN},  {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},
    {"tr", LanguageType::TURKISH},   {"uk", LanguageType::UKRAINIAN},  {"ro", LanguageType::ROMANIAN},
    {"bg", LanguageType::BULGARIAN},
};

std::string currentLanguageCode() { return host::languageCodeOf(host::preferredLanguage()); }

}  // namespace

const char* Application::getCurrentLanguageCode() {
  std::string code = currentLanguageCode();
  memset(s_languageCode, 0, sizeof(s_languageCode));
  // A longer code keeps its first two letters.
  memcpy(s_languageCode, code.data(), std::min<size_t>(code.size(), 2));
  s_languageCode[2] = '\0';
  return s_languageCode;
}

LanguageType Application::getCurrentLanguage() {
  std::string code = currentLanguageCode();
  for (const auto& entry : kLanguages) {
    if (code == entry.code) return entry.language;
  }
  // Any code not equal to a table entry, such as "sv", falls back to English.
  return LanguageType::ENGLISH;
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
  host::Application* app = host::Application::getInstance();
  // Without a host application, the device is reported as a phone.
  if (app && app->getUserInterfaceIdiom() == host::Application::Idiom::PAD) return Platform::OS_IPAD;
  return Platform::OS_IPHONE;
}

bool Application::openURL(const char* url) {
  // A URL needs a scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
  if (!url || !isalpha(static_cast<unsigned char>(url[0]))) {
    log("Application: not a URL: %s", url ? url : "(null)");
    return false;
  }
  const char* p = url;
  while (isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.') ++p;
  if (*p != ':' || p[1] == '\0') {
    log("Application: not a URL: %s", url);
    return false;
  }
  for (const char* c = url; *c; ++c) {
    if (isspace(static_cast<unsigned char>(*c)) || iscntrl(static_cast<unsigned char>(*c))) {
      log("Application: not a URL: %s", url);
      return false;
    }
  }
  return host::Application::openURL(url);
}

void Application::applicationScreenSizeChanged(int /*newWidth*/, int /*newHeight*/) {}

}  // namespace kite
