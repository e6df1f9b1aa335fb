// Reads the GL implementation's facts from the current context into the
// configuration (vendor, limits, extension text).
#pragma once

namespace kite {

class Configuration;

// Needs a current GL context; called by Configuration::gatherGPUInfo.
void gatherGLCapabilities(Configuration* configuration);

}  // namespace kite
