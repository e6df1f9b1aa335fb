// The audio output's backend: openal-soft picks it once per process, at its
// first call, from ALSOFT_DRIVERS or its config file. The host chooses before
// that call.
#pragma once

#include <functional>
#include <string>

struct ALCcontext_struct;
typedef struct ALCcontext_struct ALCcontext;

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

// The one OpenAL device and context of the process, which every audio engine
// plays through: sources and buffers of one engine are names in the others'
// context too, so a second context would make each engine address the other's.
// The first acquire opens the device and makes its context current (null when
// there is no device); each acquire that gave a context is matched by one
// release, and the last closes the device.
ALCcontext* acquireAudioContext();
void releaseAudioContext();
// The shared context while someone holds it, else null.
ALCcontext* sharedAudioContext();

}  // namespace host
}  // namespace kite
