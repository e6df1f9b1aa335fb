// An indexed triangle list of textured, coloured vertices; the renderer
// merges consecutive commands of one material into one draw.
#pragma once

#include "renderer/RenderCommand.h"

namespace kite {

class TrianglesCommand : public RenderCommand {
 public:
  // init copies only these pointers and counts, so the vertex and index arrays stay with the
  // caller.
  struct Triangles {
    V3F_C4B_T2F* verts = nullptr;
    // Each index is an unsigned short, so with 16-bit shorts only the first 65536 vertices can be
    // reached.
    unsigned short* indices = nullptr;
    ssize_t vertCount = 0;
    // After init this is always a multiple of three.
    ssize_t indexCount = 0;
  };

  TrianglesCommand();
  ~TrianglesCommand() override;

  void init(float globalOrder, uint32_t textureID, GLProgramState* programState,
            const BlendFunc& blendType, const Triangles& triangles, const Mat4& modelView,
            uint32_t flags);
  void useMaterial() const;

  uint32_t getMaterialID() const { return _materialID; }
  uint32_t getTextureID() const { return _textureID; }
  GLProgramState* getGLProgramState() const { return _programState; }
  const BlendFunc& getBlendType() const { return _blendType; }
  const Triangles& getTriangles() const { return _triangles; }
  const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
  const unsigned short* getIndices() const { return _triangles.indices; }
  ssize_t getVertexCount() const { return _triangles.vertCount; }
  ssize_t getIndexCount() const { return _triangles.indexCount; }
  const Mat4& getModelView() const { return _mv; }

 protected:
  void generateMaterialID();

  // What batching reads of every command first.
  Triangles _triangles;
  // Zero when the program state has uniforms, otherwise a hash of program, texture and blend
  // factors.
  uint32_t _materialID = 0;
  uint32_t _textureID = 0;
  // Retained by init and released on the next change or in the destructor.
  GLProgramState* _programState = nullptr;
  BlendFunc _blendType = BlendFunc::DISABLE;
  // The model view handed to the program state when the material is used.
  Mat4 _mv;
};

}  // namespace kite
