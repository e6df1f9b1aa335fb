// Render commands: the base the renderer orders by global z, and the custom
// command that runs a function at draw time.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/Mat4.h"

namespace kite {

// The renderer reads the type, order, transparency and depth from this base; each subclass sets
// _type in its constructor.
class RenderCommand {
 public:
  enum class Type { UNKNOWN_COMMAND = 0, QUAD_COMMAND, CUSTOM_COMMAND, BATCH_COMMAND, GROUP_COMMAND, MESH_COMMAND,
                    PRIMITIVE_COMMAND, TRIANGLES_COMMAND };

  virtual ~RenderCommand() = default;

  void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);
  float getGlobalOrder() const { return _globalOrder; }
  Type getType() const { return _type; }
  bool isTransparent() const { return _isTransparent; }
  bool is3D() const { return _is3D; }
  float getDepth() const { return _depth; }

 protected:
  RenderCommand() = default;

  Type _type = Type::UNKNOWN_COMMAND;
  float _globalOrder = 0.0f;
  // A command counts as transparent unless a subclass clears this.
  bool _isTransparent = true;
  bool _skipBatching = false;
  bool _is3D = false;
  float _depth = 0.0f;
};

class CustomCommand : public RenderCommand {
 public:
  CustomCommand() { _type = Type::CUSTOM_COMMAND; }

  void init(float globalZOrder);
  // Forwards to the base, so only the global order is kept here as well.
  void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
  }
  void execute() const {
    // An empty function makes execution a no-op.
    if (func) func();
  }

  std::function<void()> func;
};

}  // namespace kite
