/*
 * Queries the current GL context for its vendor, renderer, version and extension strings and three
 * integer limits, then hands all seven values to the configuration in one setGLInfo call. Integer
 * queries go through a helper that clears the GL error flag, so a limit this GL does not know
 * reads as 0.
 */
#include "renderer/GLCapabilities.h"

#include "platform/GL.h"
#include "renderer/Configuration.h"

namespace kite {

namespace {

// glGetString yields a pointer to unsigned bytes; the cast only changes the pointer type for
// setGLInfo.
const char* glText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

int glInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  // A limit this GL does not know leaves an error and the value 0.
  glGetError();
  return value;
}

}  // namespace

void gatherGLCapabilities(Configuration* configuration) {
  if (!configuration) return;
  const char* vendor = glText(GL_VENDOR);
  const char* renderer = glText(GL_RENDERER);
  const char* version = glText(GL_VERSION);
  const char* extensions = glText(GL_EXTENSIONS);
  const int maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
  const int maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
  const int maxSamples = glInteger(0x8D57);  // GL_MAX_SAMPLES_APPLE
  configuration->setGLInfo(vendor, renderer, version, extensions, maxTextureSize,
                           maxTextureUnits, maxSamples);
}

}  // namespace kite
