// One way of drawing a mesh: a program state plus the fixed-function state
// of its render-state chain (pass, technique, material).
#pragma once

#include <cstdint>

#include "renderer/RenderState.h"

namespace kite {

class GLProgramState;
class Mat4;
class Technique;
class VertexAttribBinding;

class Pass : public RenderState {
 public:
  static Pass* create(Technique* technique);
  static Pass* createWithGLProgramState(Technique* technique, GLProgramState* programState);

  GLProgramState* getGLProgramState() const { return _glProgramState; }
  void setGLProgramState(GLProgramState* programState);
  // Retains the new binding (null removes it) and releases the old one.
  void setVertexAttribBinding(VertexAttribBinding* binding);
  VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding; }

  // Equal for passes that draw with the same program, texture and state.
  uint32_t getHash();

  void bind(const Mat4& modelView);
  void bind(const Mat4& modelView, bool bindAttributes);
  void unbind();
  Pass* clone() const;
  // The own program state, else the material target's; with neither, bind
  // logs and a draw would take whatever program GL has bound.
  GLProgramState* programStateInUse() const;

 protected:
  Pass() = default;
  ~Pass() override;

  GLProgramState* _glProgramState = nullptr;  // retained
  VertexAttribBinding* _vertexAttribBinding = nullptr;  // retained
};

}  // namespace kite
