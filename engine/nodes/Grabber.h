// Redirects drawing into a texture through a frame buffer of its own.
#pragma once

#include <cstdint>

#include "foundation/Ref.h"

namespace kite {

class Texture2D;

class Grabber : public Ref {
 public:
  Grabber();
  ~Grabber() override;

  // Attaches the texture; false (logged) when the frame buffer is then incomplete.
  bool grab(Texture2D* texture);
  // Starts drawing into the attached texture, cleared to transparent.
  void beforeRender(Texture2D* texture);
  // Back to the frame buffer and clear colour of before beforeRender.
  void afterRender(Texture2D* texture);

 protected:
  uint32_t _FBO = 0;
  int32_t _oldFBO = 0;
  float _oldClearColor[4] = {0, 0, 0, 0};
};

}  // namespace kite
