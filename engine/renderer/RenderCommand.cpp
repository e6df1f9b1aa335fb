/*
 * Implements the command kinds along with helpers for material keys and cheaper draws.
 * RenderCommand::init sets the global order and the depth, and each kind's init calls it first.
 * QuadCommand hashes program, texture and blend into a material ID, and it rehashes only when one
 * of them changes. CustomCommand runs its callback. BatchCommand keeps its program and atlas alive
 * until the next init or its destruction, and draws either the whole atlas or the runs it was
 * given.
 */
#include "renderer/RenderCommand.h"

#include <cstring>
#include <string>

#include <xxhash.h>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderCamera.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite {

uint32_t hashMaterial(uint32_t program, uint32_t texture, const BlendFunc& blend) {
  // The four values go in as int32s, so the hash covers 16 bytes with seed 0, and equal materials
  // always get equal IDs.
  const int32_t key[4] = {static_cast<int32_t>(program), static_cast<int32_t>(texture),
                          static_cast<int32_t>(blend.src), static_cast<int32_t>(blend.dst)};
  return XXH32(key, sizeof(key), 0);
}

uint32_t programNameOf(const GLProgramState* state) {
  const GLProgram* program = state ? state->getGLProgram() : nullptr;
  return program ? program->getProgram() : 0;
}

bool keepsOpaqueSource(const BlendFunc& blend) {
  // With source alpha 1, GL_ONE or GL_SRC_ALPHA times the source plus (1 - 1) times the
  // destination leaves exactly the source.
  return blend.dst == GL_ONE_MINUS_SRC_ALPHA && (blend.src == GL_ONE || blend.src == GL_SRC_ALPHA);
}

GLProgram* untintedProgram() {
  static const std::string key(GLProgram::SHADER_NAME_POSITION_TEXTURE);
  // The key string is built once. The builtin-key check rejects any other program cached under
  // that name.
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
  return program && program->getBuiltinKey() == GLProgram::SHADER_NAME_POSITION_TEXTURE ? program
                                                                                        : nullptr;
}

uint8_t plainDrawOf(uint32_t texture, const BlendFunc& blend, uint32_t tint) {
  unsigned char c[4];
  // The tint's bytes are read in memory order: c[3] is taken as alpha and c[0..2] as colour. An
  // all-255 tint can earn both flags.
  std::memcpy(c, &tint, sizeof c);
  uint8_t plain = 0;
  if (c[3] == 255 && keepsOpaqueSource(blend) && GL::isTextureOpaque(texture)) plain |= kPlainBlendOff;
  if (c[0] == 255 && c[1] == 255 && c[2] == 255 && c[3] == 255) plain |= kPlainUntinted;
  return plain;
}

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalOrder, const Mat4& modelView, uint32_t flags) {
  _globalOrder = globalOrder;
  // A 3D command gets its depth from the visiting camera, while a 2D command resets its depth to
  // 0.
  if (flags & FLAGS_RENDER_AS_3D) {
    // With no camera visiting the depth keeps its value.
    if (RenderCamera* camera = RenderCamera::getVisiting()) _depth = camera->getDepthInView(modelView);
    _is3D = true;
  } else {
    _is3D = false;
    _depth = 0.0f;
  }
}

QuadCommand::QuadCommand() { _type = Type::QUAD_COMMAND; }
QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, uint32_t textureID, GLProgramState* programState,
                       const BlendFunc& blend, V3F_C4B_T2F_Quad* quads, ssize_t quadCount,
                       const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  _quads = quads;
  _quadsCount = quadCount;
  _mv = modelView;
  // If nothing that feeds the hash changed, the earlier material ID and skip-batching flag stay as
  // they were.
  if (_textureID != textureID || _blendType.src != blend.src || _blendType.dst != blend.dst ||
      _programState != programState) {
    _textureID = textureID;
    _blendType = blend;
    _programState = programState;
    generateMaterialID();
  }
}

void QuadCommand::generateMaterialID() {
  // This is cleared first so that a state that has lost its uniforms can batch again.
  _skipBatching = false;
  if (_programState && _programState->getUniformCount() != 0) {
    // Its uniform values belong to this quad alone.
    _materialID = 0;
    _skipBatching = true;
    return;
  }
  // A null program state hashes with program name 0.
  _materialID = hashMaterial(programNameOf(_programState), _textureID, _blendType);
}

void QuadCommand::useMaterial() const {
  GL::bindTexture2D(_textureID);
  GL::blendFunc(_blendType.src, _blendType.dst);
  // Texture and blend are always set, but the program and its uniforms are set only when there is
  // a state, with the model-view applied before the uniforms.
  if (!_programState) return;
  _programState->applyGLProgram(_mv);
  _programState->applyUniforms();
}

CustomCommand::CustomCommand() { _type = Type::CUSTOM_COMMAND; }
CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalOrder) { _globalOrder = globalOrder; }

void CustomCommand::execute() {
  // An empty callback does nothing.
  if (func) func();
}

BatchCommand::BatchCommand() { _type = Type::BATCH_COMMAND; }
// The program and atlas it will use are held until the next init or the end.
BatchCommand::~BatchCommand() {
  KT_SAFE_RELEASE(_shader);
  KT_SAFE_RELEASE(_textureAtlas);
}

void BatchCommand::init(float globalOrder, GLProgram* program, BlendFunc blend,
                        TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
  Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
  _textureID = texture ? texture->getName() : 0;
  // The new program is retained before the old one is released, so passing the same program again
  // cannot drop its last reference.
  KT_SAFE_RETAIN(program);
  KT_SAFE_RELEASE(_shader);
  _shader = program;
  _blendType = blend;
  KT_SAFE_RETAIN(textureAtlas);
  KT_SAFE_RELEASE(_textureAtlas);
  _textureAtlas = textureAtlas;
  _mv = modelView;
  // Every init returns to drawing the whole atlas, so setRuns has to come after init.
  _allQuads = true;
}

void BatchCommand::setRuns(const std::vector<TextureAtlas::QuadRun>& runs) {
  // The runs are copied, so the caller's vector may change afterwards.
  _runs = runs;
  _allQuads = false;
}

void BatchCommand::execute() {
  // Without both an atlas and a program it logs and draws nothing.
  if (!_textureAtlas || !_shader) {
    log("BatchCommand: nothing to draw without an atlas and a program");
    return;
  }
  _shader->use();
  _shader->setUniformsForBuiltins(_mv);
  GL::bindTexture2D(_textureID);
  GL::blendFunc(_blendType.src, _blendType.dst);
  if (_allQuads)
    _textureAtlas->drawQuads();
  else
    _textureAtlas->drawRuns(_runs.data(), _runs.size());
}

}  // namespace kite
