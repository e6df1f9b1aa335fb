// The headless GL context of the targets that build textured nodes: made on
// the first call, with the GPU facts gathered, and kept for the process.
#pragma once

#include <memory>

#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"

inline void fuzzHeadlessContext() {
  static std::unique_ptr<kite::host::GLContext> context = [] {
    auto made = kite::host::GLContext::createHeadless();
    if (made) kite::Configuration::getInstance()->gatherGPUInfo();
    return made;
  }();
}
