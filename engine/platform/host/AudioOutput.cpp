/*
 * Picks openal-soft's backend before its first use and shares one OpenAL device and context across
 * the process. chooseAudioDriver keeps the user's ALSOFT_DRIVERS or ALSOFT_CONF when set.
 * Otherwise it forces the null driver when headless or when neither an ALSA playback node nor a
 * sound-server socket exists. acquire and release count holders under one mutex: the first acquire
 * opens the device and context, and the last release closes them.
 */
#include "platform/host/AudioOutput.h"

#include <AL/alc.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/Log.h"

namespace kite {
namespace host {

namespace {

// ALSA names playback devices pcmC<card>D<device>p.
bool systemHasPlaybackDevice() {
  DIR* dir = opendir("/dev/snd");
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    size_t length = strlen(name);
    // length > 4 needs something between "pcm" and the final 'p': pcmC0D0p matches, while capture
    // nodes such as pcmC0D0c do not.
    if (length > 4 && strncmp(name, "pcm", 3) == 0 && name[length - 1] == 'p') {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool isSocket(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool systemHasSoundServer() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::string base(runtime);
  // Either a PulseAudio or a PipeWire socket counts.
  return isSocket(base + "/pulse/native") || isSocket(base + "/pipewire-0");
}

std::mutex s_outputMutex;
ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
int s_holders = 0;

bool isSet(const char* name) {
  const char* value = getenv(name);
  return value && *value;
}

}  // namespace

AudioOutputProbes systemAudioOutputProbes() {
  AudioOutputProbes probes;
  probes.hasPlaybackDevice = &systemHasPlaybackDevice;
  probes.hasSoundServer = &systemHasSoundServer;
  return probes;
}

std::string chooseAudioDriver(const AudioOutputProbes& probes) {
  if (isSet("ALSOFT_DRIVERS")) {
    log("Audio output: ALSOFT_DRIVERS=%s is set, kept", getenv("ALSOFT_DRIVERS"));
    // "" signals that the existing choice was left alone.
    return "";
  }
  if (isSet("ALSOFT_CONF")) {
    log("Audio output: ALSOFT_CONF=%s chooses the backend", getenv("ALSOFT_CONF"));
    return "";
  }
  const char* reason = nullptr;
  if (probes.headless) {
    reason = "headless";
  } else {
    // A probe left empty counts as finding nothing.
    bool device = probes.hasPlaybackDevice && probes.hasPlaybackDevice();
    bool server = probes.hasSoundServer && probes.hasSoundServer();
    if (!device && !server) reason = "no sound device";
  }
  if (!reason) {
    log("Audio output: the system's sound device");
    return "";
  }
  // Overwriting is harmless here, since ALSOFT_DRIVERS was found unset above.
  setenv("ALSOFT_DRIVERS", "null", 1);
  log("Audio output: ALSOFT_DRIVERS=null (%s)", reason);
  return "null";
}

void prepareAudioOutput() {
  static std::once_flag once;
  // Later calls do nothing, even if the environment has changed since.
  std::call_once(once, [] { chooseAudioDriver(systemAudioOutputProbes()); });
}

ALCcontext* acquireAudioContext() {
  prepareAudioOutput();
  std::lock_guard<std::mutex> lock(s_outputMutex);
  if (!s_context) {
    s_device = alcOpenDevice(nullptr);
    // On either failure s_holders is unchanged, so no release is owed.
    if (!s_device) {
      log("Audio output: no OpenAL device could be opened");
      return nullptr;
    }
    s_context = alcCreateContext(s_device, nullptr);
    if (!s_context) {
      log("Audio output: no OpenAL context could be made");
      alcCloseDevice(s_device);
      s_device = nullptr;
      return nullptr;
    }
    alcMakeContextCurrent(s_context);
  }
  ++s_holders;
  return s_context;
}

void releaseAudioContext() {
  std::lock_guard<std::mutex> lock(s_outputMutex);
  // A release at zero is ignored; only the one that brings the count to zero closes the context
  // and the device.
  if (s_holders == 0 || --s_holders > 0) return;
  // Unset only when ours is current, so a context another caller made current stays.
  if (alcGetCurrentContext() == s_context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(s_context);
  s_context = nullptr;
  alcCloseDevice(s_device);
  s_device = nullptr;
}

ALCcontext* sharedAudioContext() {
  // Read under the mutex because acquire and release change it.
  std::lock_guard<std::mutex> lock(s_outputMutex);
  return s_context;
}

}  // namespace host
}  // namespace kite
