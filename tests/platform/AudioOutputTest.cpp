/*
 * Tests how host::chooseAudioDriver picks the OpenAL Soft backend from injected probes and the
 * ALSOFT_DRIVERS and ALSOFT_CONF variables, checking its return value, the variable it leaves
 * behind and the line it logs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host/AudioOutput.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

// Sets or clears an environment variable for the scope, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    // The optional tells an unset variable apart from an empty one, so the destructor unsets
    // rather than setting "".
    if (const char* old = getenv(name)) _old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (_old)
      setenv(_name, _old->c_str(), 1);
    else
      unsetenv(_name);
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

}  // namespace

// The backend choice: null when headless or soundless, unless the user already chose.
TEST(AudioOutputTest, ChoosesNullOutputUnlessAlreadyChosen) {
  // Null is chosen when headless, or when neither a playback device nor a sound server is found.
  // Either one being present sets nothing, and a user's ALSOFT_DRIVERS or ALSOFT_CONF wins even
  // when headless.
  struct Case {
    const char* drivers;
    const char* conf;
    bool headless, device, server;
    const char* chosen;  // what ALSOFT_DRIVERS holds afterwards
    const char* line;
  } cases[] = {
      {nullptr, nullptr, true, true, true, "null", "ALSOFT_DRIVERS=null (headless)"},
      {nullptr, nullptr, false, false, false, "null", "ALSOFT_DRIVERS=null (no sound device)"},
      {nullptr, nullptr, false, true, false, nullptr, "the system's sound device"},
      {nullptr, nullptr, false, false, true, nullptr, "the system's sound device"},
      {"pulse", nullptr, true, false, false, "pulse", "ALSOFT_DRIVERS=pulse is set, kept"},
      {nullptr, "/tmp/x.conf", true, false, false, nullptr, "ALSOFT_CONF=/tmp/x.conf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScopedEnv drivers("ALSOFT_DRIVERS", c.drivers);
    ScopedEnv conf("ALSOFT_CONF", c.conf);
    host::AudioOutputProbes probes;
    probes.headless = c.headless;
    probes.hasPlaybackDevice = [&] { return c.device; };
    probes.hasSoundServer = [&] { return c.server; };
    test::LogCapture log;
    std::string set = host::chooseAudioDriver(probes);
    // The return value is only what the call itself set: for the "pulse" case it is empty though
    // the variable holds "pulse".
    EXPECT_EQ(set, c.drivers == nullptr && c.chosen ? c.chosen : "");
    const char* now = getenv("ALSOFT_DRIVERS");
    EXPECT_EQ(now ? std::string(now) : std::string(), c.chosen ? c.chosen : "");
    EXPECT_TRUE(log.contains(c.line));
  }
}
