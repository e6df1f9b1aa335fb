// The client's command-line options on this host.
#pragma once

#include <cstdint>
#include <string>

struct HostOptions {
  bool window = false;        // --window; --headless (the default) clears it
  uint64_t frames = 0;        // --frames N: stop after N drawn frames; 0 runs on
  double fixedDelta = 0.0;    // --fixed-dt S: fixed-step mode with this delta
  std::string captureDir;     // --capture DIR: the last frame as a PNG at exit
  uint64_t captureEvery = 0;  // --capture-every N: also every N frames
  std::string inputFile;      // --input FILE: timed touches and keys
  std::string writableDir;    // --writable DIR; empty: the host's default folder
  std::string resourcesDir;   // --resources DIR or DIR alone; empty: the shipped game folder
  bool stats = false;         // --stats: frame time, draw calls and vertices at exit
  bool help = false;          // --help
};

// Parses argv[1..]. False with a one-line reason in `error` on a bad option.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

// The usage text printed by --help and after a bad option.
const char* hostOptionsUsage();
