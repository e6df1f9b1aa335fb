// The audio output's backend: openal-soft picks it once per process, at its
// first call, from ALSOFT_DRIVERS or its config file. The host chooses before
// that call.
#pragma once

#include <functional>
#include <string>

namespace kite {
namespace host {

struct AudioOutputProbes {
  // Every run of this build is headless.
  bool headless = true;
  // A playback device under /dev/snd.
  std::function<bool()> hasPlaybackDevice;
  // A sound server's socket in $XDG_RUNTIME_DIR.
  std::function<bool()> hasSoundServer;
};

// The probes that look at this machine.
AudioOutputProbes systemAudioOutputProbes();

// Sets ALSOFT_DRIVERS=null when headless or when no device nor sound server is
// found, unless ALSOFT_DRIVERS or ALSOFT_CONF is set already; logs the choice.
// Returns the driver it set ("null"), or "" when it left the choice alone.
std::string chooseAudioDriver(const AudioOutputProbes& probes);

// chooseAudioDriver with the system probes, once per process; call it before
// the first OpenAL call.
void prepareAudioOutput();

}  // namespace host
}  // namespace kite
