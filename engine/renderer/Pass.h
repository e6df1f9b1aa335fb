// One way of drawing a mesh: a program state plus the fixed-function state
// of its render-state chain (pass, technique, material).
#pragma once

#include <cstdint>

#include "renderer/RenderState.h"

namespace kite {

class GLProgramState;
class Mat4;
class Technique;

class Pass : public RenderState {
 public:
  static Pass* create(Technique* technique);
  static Pass* createWithGLProgramState(Technique* technique, GLProgramState* programState);

  GLProgramState* getGLProgramState() const { return _glProgramState; }
  void setGLProgramState(GLProgramState* programState);

  // Equal for passes that draw with the same program, texture and state.
  uint32_t getHash();

  void bind(const Mat4& modelView);
  void bind(const Mat4& modelView, bool bindAttributes);
  void unbind();
  Pass* clone() const;

 protected:
  Pass() = default;
  ~Pass() override;

  GLProgramState* _glProgramState = nullptr;  // retained
};

}  // namespace kite
