/*
 * Sets up one triangle draw. init stores the geometry and transform, and it swaps the retained
 * program state and recomputes the material ID only when the texture, blend factors or program
 * state change. useMaterial later binds that texture, blend and program.
 */
#include "renderer/TrianglesCommand.h"

#include "foundation/Macros.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace kite {

TrianglesCommand::TrianglesCommand() { _type = Type::TRIANGLES_COMMAND; }
// The program state it will apply is held until the next init or the end.
TrianglesCommand::~TrianglesCommand() { KT_SAFE_RELEASE(_programState); }

void TrianglesCommand::init(float globalOrder, uint32_t textureID, GLProgramState* programState,
                            const BlendFunc& blendType, const Triangles& triangles,
                            const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  _triangles = triangles;
  // Drops a trailing partial triangle: 8 indices become 6.
  if (_triangles.indexCount % 3 != 0) _triangles.indexCount -= _triangles.indexCount % 3;
  _mv = modelView;
  if (_textureID != textureID || _blendType.src != blendType.src ||
      _blendType.dst != blendType.dst || _programState != programState) {
    _textureID = textureID;
    _blendType = blendType;
    // Retaining the new state before releasing the old keeps it alive when both are the same
    // object and only the texture or blend changed.
    KT_SAFE_RETAIN(programState);
    KT_SAFE_RELEASE(_programState);
    _programState = programState;
    generateMaterialID();
  }
}

void TrianglesCommand::generateMaterialID() {
  // A program state with uniforms gets ID 0 instead of a hash of program, texture and blend.
  if (_programState && _programState->getUniformCount() > 0) {
    _materialID = 0;
    return;
  }
  _materialID = hashMaterial(programNameOf(_programState), _textureID, _blendType);
}

void TrianglesCommand::useMaterial() const {
  GL::bindTexture2D(_textureID);
  GL::blendFunc(_blendType.src, _blendType.dst);
  if (_programState) _programState->apply(_mv);
}

}  // namespace kite
