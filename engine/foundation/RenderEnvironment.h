// What image decoding reads about the GPU and the display: the texture
// capabilities (filled from the GL extensions at start-up) and the content
// scale factor (points to pixels). Read-only after start-up, so safe to read
// from the texture loader's thread.
#pragma once

namespace kite {

struct TextureCapabilities {
  bool npot = false;
  bool pvrtc = false;
  bool etc = false;
  bool s3tc = false;
  bool atitc = false;
  bool bgra8888 = false;
  int maxTextureSize = 0;  // the GL's largest texture side; 0 while not known
};

const TextureCapabilities& textureCapabilities();
void setTextureCapabilities(const TextureCapabilities& capabilities);

float contentScaleFactor();
void setContentScaleFactor(float factor);

}  // namespace kite
