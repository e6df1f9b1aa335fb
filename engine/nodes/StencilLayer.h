// The stencil steps every stencil clip runs: each nesting level owns one bit of
// the stencil buffer, counted by one layer counter for all of them.
#pragma once

#include <cstdint>
#include <functional>

#include "renderer/GroupCommand.h"
#include "renderer/RenderCommand.h"

namespace kite {

class Renderer;

class StencilLayer {
 public:
  // The layer being drawn, -1 outside every stencil clip.
  static int current();

  // Queues one clip as a group of its own, so nested clips run nested: the
  // layer taken, what visitStencil queues marking it, what visitContent
  // queues drawn inside it, the layer given back.
  void queue(Renderer* renderer, float globalZOrder, bool inverted, const char* owner,
             const std::function<void()>& visitStencil, const std::function<void()>& visitContent);

 private:
  // Takes the next layer: saves the GL stencil state and depth-write mask,
  // clears this layer's bit over the whole screen (sets it when inverted) and
  // leaves GL so that what draws next marks the bit (clears it when inverted).
  // A level beyond the stencil bits is refused, logged once per owner: nothing
  // draws until end().
  void begin(bool inverted, const char* owner);
  // Content then draws only where this layer's bit and every lower one are set.
  void afterStencil();
  // Restores the saved state and gives the layer back.
  void end();
  static void drawFullScreenQuad();

  bool _stencilEnabled = false;
  uint32_t _writeMask = ~0u;
  uint32_t _func = 0x0207;  // GL_ALWAYS
  int32_t _ref = 0;
  uint32_t _valueMask = ~0u;
  uint32_t _fail = 0x1E00;  // GL_KEEP
  uint32_t _passDepthFail = 0x1E00;
  uint32_t _passDepthPass = 0x1E00;
  bool _depthWriteMask = true;
  uint32_t _layerMask = 0;  // this layer's bit with every lower one
  bool _refused = false;
  bool _refusalLogged = false;
  GroupCommand _groupCommand;
  CustomCommand _beforeCommand;
  CustomCommand _afterStencilCommand;
  CustomCommand _afterCommand;
};

}  // namespace kite
