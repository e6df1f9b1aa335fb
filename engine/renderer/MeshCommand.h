// Draws one indexed mesh part, either through a material's passes or with a
// program state, render state block and texture. Consecutive commands with
// the same material id share their buffer and state set-up.
#pragma once

#include <cstdint>

#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace kite {

class GLProgramState;
class Material;

class MeshCommand : public RenderCommand {
 public:
  MeshCommand();
  ~MeshCommand() override;

  void init(float globalZOrder, Material* material, uint32_t vertexBuffer, uint32_t indexBuffer,
            uint32_t primitive, uint32_t indexFormat, long indexCount, const Mat4& mv,
            uint32_t flags);
  void init(float globalZOrder, uint32_t textureID, GLProgramState* glProgramState,
            RenderState::StateBlock* stateBlock, uint32_t vertexBuffer, uint32_t indexBuffer,
            uint32_t primitive, uint32_t indexFormat, long indexCount, const Mat4& mv,
            uint32_t flags);

  void genMaterialID(uint32_t texID, void* glProgramState, uint32_t vertexBuffer,
                     uint32_t indexBuffer, const BlendFunc& blend);
  uint32_t getMaterialID() const { return _materialID; }
  // Equal ids alone are not enough: the hash of the seven words can collide.
  bool sameMaterial(const MeshCommand& other) const;

  // Batch protocol used by the renderer: pre once, draw per command, post once.
  void preBatchDraw();
  void batchDraw();
  void postBatchDraw();
  // Draws this command alone.
  void execute();

  uint32_t getVAO() const { return _vao; }
  Material* getMaterial() const { return _material; }
  GLProgramState* getGLProgramState() const { return _glProgramState; }
  const Mat4& getModelView() const { return _mv; }

 protected:
  void initDraw(float globalZOrder, uint32_t vertexBuffer, uint32_t indexBuffer,
                uint32_t primitive, uint32_t indexFormat, long indexCount, const Mat4& mv,
                uint32_t flags);
  void buildVAO();
  void releaseVAO();
  void draw();
  GLProgramState* firstProgramState() const;

  uint32_t _materialID = 0;
  uint32_t _materialWords[7] = {0, 0, 0, 0, 0, 0, 0};  // what _materialID hashes
  uint32_t _vao = 0;
  uint32_t _vertexBuffer = 0;
  uint32_t _indexBuffer = 0;
  uint32_t _primitive = 0;
  uint32_t _indexFormat = 0;
  int64_t _indexCount = 0;
  Mat4 _mv;
  Material* _material = nullptr;              // not retained
  GLProgramState* _glProgramState = nullptr;  // not retained
  RenderState::StateBlock* _stateBlock = nullptr;  // not retained
  uint32_t _textureID = 0;
};

}  // namespace kite
