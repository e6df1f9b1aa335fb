/*
 * File-scope storage behind these getters and setters. Capabilities start all false with
 * maxTextureSize 0, and the scale factor starts at 1.
 */
#include "foundation/RenderEnvironment.h"

namespace kite {

namespace {
TextureCapabilities s_capabilities;
float s_contentScaleFactor = 1.0f;
}  // namespace

const TextureCapabilities& textureCapabilities() { return s_capabilities; }
void setTextureCapabilities(const TextureCapabilities& capabilities) { s_capabilities = capabilities; }

float contentScaleFactor() { return s_contentScaleFactor; }
void setContentScaleFactor(float factor) { s_contentScaleFactor = factor; }

}  // namespace kite
