/*
 * Draws one primitive alone: binds its texture, sets its blend function, applies the program state
 * with the model-view matrix, then draws and adds the primitive's count to the renderer's
 * statistics.
 */
#include "renderer/PrimitiveCommand.h"

#include "app/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace kite {

PrimitiveCommand::PrimitiveCommand() { _type = Type::PRIMITIVE_COMMAND; }
PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, uint32_t textureID, GLProgramState* programState,
                            const BlendFunc& blendType, Primitive* primitive,
                            const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  _primitive = primitive;
  _mv = modelView;
  // Texture, blend and program state are assigned together when any one of them differs.
  if (_textureID != textureID || _blendType.src != blendType.src ||
      _blendType.dst != blendType.dst || _programState != programState) {
    _textureID = textureID;
    _blendType = blendType;
    _programState = programState;
  }
}

void PrimitiveCommand::execute() const {
  GL::bindTexture2D(_textureID);
  GL::blendFunc(_blendType.src, _blendType.dst);
  if (_programState) _programState->apply(_mv);
  // Without a primitive the texture, blend and program are still set, but nothing is drawn or
  // counted.
  if (!_primitive) return;
  _primitive->draw();
  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->addDrawnBatches(1);
  renderer->addDrawnVertices(_primitive->getCount());
}

}  // namespace kite
