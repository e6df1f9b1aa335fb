// Draws one primitive with a program, texture and blend function.
#pragma once

#include "renderer/RenderCommand.h"

namespace kite {

class Primitive;

class PrimitiveCommand : public RenderCommand {
 public:
  PrimitiveCommand();
  ~PrimitiveCommand() override;

  void init(float globalOrder, uint32_t textureID, GLProgramState* programState,
            const BlendFunc& blendType, Primitive* primitive, const Mat4& modelView,
            uint32_t flags);
  void execute() const;

  uint32_t getMaterialID() const { return _materialID; }
  uint32_t getTextureID() const { return _textureID; }
  GLProgramState* getGLProgramState() const { return _programState; }
  const BlendFunc& getBlendType() const { return _blendType; }
  const Mat4& getModelView() const { return _mv; }

 protected:
  uint32_t _materialID = 0;
  uint32_t _textureID = 0;
  GLProgramState* _programState = nullptr;
  BlendFunc _blendType = BlendFunc::DISABLE;
  Primitive* _primitive = nullptr;
  Mat4 _mv;
};

}  // namespace kite
