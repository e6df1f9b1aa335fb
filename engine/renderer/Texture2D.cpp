#include "renderer/Texture2D.h"

namespace kite {

Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = Texture2D::PixelFormat::DEFAULT;

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() = default;

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

}  // namespace kite
