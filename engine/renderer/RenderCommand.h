// The render commands nodes hand to the renderer each frame: the common
// base and the quad, custom and batch kinds. Commands belong to the nodes
// that queue them; the renderer only points at them until the frame ends.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "renderer/TextureAtlas.h"

#include <sys/types.h>

namespace kite {

class GLProgram;
class GLProgramState;

class RenderCommand {
 public:
  enum class Type : int32_t {
    UNKNOWN_COMMAND = 0,
    QUAD_COMMAND = 1,
    CUSTOM_COMMAND = 2,
    BATCH_COMMAND = 3,
    GROUP_COMMAND = 4,
    MESH_COMMAND = 5,
    PRIMITIVE_COMMAND = 6,
    TRIANGLES_COMMAND = 7,
  };

  // The node flag that asks for 3D rendering.
  static constexpr uint32_t FLAGS_RENDER_AS_3D = 1u << 3;

  virtual ~RenderCommand();

  void init(float globalOrder, const Mat4& modelView, uint32_t flags);

  Type getType() const { return _type; }
  float getGlobalOrder() const { return _globalOrder; }
  bool isTransparent() const { return _isTransparent; }
  void setTransparent(bool transparent) { _isTransparent = transparent; }
  bool isSkipBatching() const { return _skipBatching; }
  void setSkipBatching(bool skip) { _skipBatching = skip; }
  bool is3D() const { return _is3D; }
  void set3D(bool value) { _is3D = value; }
  float getDepth() const { return _depth; }

 protected:
  RenderCommand() = default;

  Type _type = Type::UNKNOWN_COMMAND;
  float _globalOrder = 0.0f;
  bool _isTransparent = true;
  bool _skipBatching = false;
  bool _is3D = false;
  float _depth = 0.0f;
};

// Quads the renderer batches with neighbours of the same material.
class QuadCommand : public RenderCommand {
 public:
  QuadCommand();
  ~QuadCommand() override;

  void init(float globalOrder, uint32_t textureID, GLProgramState* programState,
            const BlendFunc& blend, V3F_C4B_T2F_Quad* quads, ssize_t quadCount,
            const Mat4& modelView, uint32_t flags);
  void generateMaterialID();
  void useMaterial() const;

  uint32_t getMaterialID() const { return _materialID; }
  uint32_t getTextureID() const { return _textureID; }
  GLProgramState* getGLProgramState() const { return _programState; }
  const BlendFunc& getBlendType() const { return _blendType; }
  V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
  ssize_t getQuadCount() const { return _quadsCount; }
  const Mat4& getModelView() const { return _mv; }

 protected:
  uint32_t _materialID = 0;
  uint32_t _textureID = 0;
  GLProgramState* _programState = nullptr;
  BlendFunc _blendType = BlendFunc::DISABLE;
  V3F_C4B_T2F_Quad* _quads = nullptr;
  ssize_t _quadsCount = 0;
  Mat4 _mv;
};

// A callback run at draw time.
class CustomCommand : public RenderCommand {
 public:
  CustomCommand();
  ~CustomCommand() override;

  using RenderCommand::init;
  // Only the global order; 3D and depth keep their values.
  void init(float globalOrder);
  void execute();

  std::function<void()> func;
};

// A whole texture atlas drawn in one call.
class BatchCommand : public RenderCommand {
 public:
  BatchCommand();
  ~BatchCommand() override;

  void init(float globalOrder, GLProgram* program, BlendFunc blend, TextureAtlas* textureAtlas,
            const Mat4& modelView, uint32_t flags);
  // Draws only these runs of the atlas's quads, in their order, until the
  // next init (which draws the whole atlas again).
  void setRuns(const std::vector<TextureAtlas::QuadRun>& runs);
  void execute();

  uint32_t getTextureID() const { return _textureID; }

 protected:
  std::vector<TextureAtlas::QuadRun> _runs;
  bool _allQuads = true;
  uint32_t _textureID = 0;
  GLProgram* _shader = nullptr;
  BlendFunc _blendType = BlendFunc::DISABLE;
  TextureAtlas* _textureAtlas = nullptr;
  Mat4 _mv;
};

// The 32-bit hash of (program, texture, blend source, blend destination).
uint32_t hashMaterial(uint32_t program, uint32_t texture, const BlendFunc& blend);
// The GL name of the state's program; 0 for a null state or program.
uint32_t programNameOf(const GLProgramState* state);
// Whether the blend gives the source itself wherever the source alpha is 1:
// opaque texels under opaque vertices then draw the same without blending.
bool keepsOpaqueSource(const BlendFunc& blend);
// The built-in texture-only program; null when its key holds another.
GLProgram* untintedProgram();
// Cheaper ways to draw quads of a texture through a textured, coloured
// program with the same pixels, given their vertex colours ANDed (tint).
constexpr uint8_t kPlainBlendOff = 1;  // opaque texels under opaque vertices: blending keeps the source
constexpr uint8_t kPlainUntinted = 2;  // white vertices: the texture alone (untintedProgram)
uint8_t plainDrawOf(uint32_t texture, const BlendFunc& blend, uint32_t tint);

}  // namespace kite
