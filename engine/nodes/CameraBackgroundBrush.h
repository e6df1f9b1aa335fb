// What a camera paints behind its scene before drawing it: nothing, a fixed
// depth over the viewport, a colour with that depth, or a sky box.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Ref.h"
#include "foundation/Types.h"

namespace kite {

class Camera;
class CameraBackgroundColorBrush;
class CameraBackgroundDepthBrush;
class CameraBackgroundSkyBoxBrush;
class GLProgramState;
class TextureCube;

// The sky-box cube (also drawn by Skybox): eight corners at +-1, three floats
// each, and twelve triangles as byte indices, two per face.
extern const float kSkyboxVertices[8 * 3];
extern const unsigned char kSkyboxIndices[36];

// The cube's GL objects, shared by the brush and Skybox: a vertex and an index
// buffer of the tables above, and a vertex array holding them with the state's
// attributes when the driver shares vertex arrays. Delete frees the names that
// are not 0 and zeroes them.
void createSkyboxBuffers(GLProgramState* state, unsigned int& vertexArray, unsigned int& vertexBuffer,
                         unsigned int& indexBuffer);
void deleteSkyboxBuffers(unsigned int& vertexArray, unsigned int& vertexBuffer, unsigned int& indexBuffer);

class CameraBackgroundBrush : public Ref {
 public:
  enum class BrushType : int32_t { NONE = 0, DEPTH = 1, COLOR = 2, SKYBOX = 3 };

  static CameraBackgroundBrush* createNoneBrush();
  static CameraBackgroundDepthBrush* createDepthBrush(float depth);
  static CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);
  // Null when the cube map cannot be made.
  static CameraBackgroundSkyBoxBrush* createSkyboxBrush(
      const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
      const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

  CameraBackgroundBrush();
  ~CameraBackgroundBrush() override;

  virtual BrushType getBrushType() const { return BrushType::NONE; }
  virtual void drawBackground(Camera* camera);
  virtual bool init();

  // A depth or colour brush makes its program when first asked or drawn
  // with: a camera that only clears its depth never compiles it.
  GLProgramState* getGLProgramState() const;

 protected:
  // Makes _glProgramState where the brush makes it on first use.
  virtual void makeGLProgramState() {}

  GLProgramState* _glProgramState = nullptr;  // retained
};

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
 public:
  // Depth in the clear program's terms: 1 is the far plane.
  static CameraBackgroundDepthBrush* create(float depth);

  BrushType getBrushType() const override { return BrushType::DEPTH; }
  void drawBackground(Camera* camera) override;
  bool init() override;

  void setDepth(float depth) { _depth = depth; }
  float getDepth() const { return _depth; }

 protected:
  void makeGLProgramState() override;

  float _depth = 0.0f;
  // Whether colour is written along with depth.
  uint8_t _clearColor = 0;
  V3F_C4B_T2F_Quad _quad;

 private:
  bool _saidNoProgram = false;
  // Whether a depth clear of the viewport writes what the quad would.
  bool clearsLikeTheQuad() const;
  void clearDepthInViewport();
};

class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
 public:
  static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

  BrushType getBrushType() const override { return BrushType::COLOR; }
  bool init() override;

  // The colour goes to the quad's vertices.
  void setColor(const Color4F& color);

 protected:
  Color4F _color = Color4F(0, 0, 0, 0);
};

class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
 public:
  // Null when the cube map cannot be made.
  static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX,
                                             const std::string& negativeX,
                                             const std::string& positiveY,
                                             const std::string& negativeY,
                                             const std::string& positiveZ,
                                             const std::string& negativeZ);
  // A brush without a texture.
  static CameraBackgroundSkyBoxBrush* create();

  CameraBackgroundSkyBoxBrush();
  ~CameraBackgroundSkyBoxBrush() override;

  BrushType getBrushType() const override { return BrushType::SKYBOX; }
  void drawBackground(Camera* camera) override;
  bool init() override;

  void setTexture(TextureCube* texture);
  TextureCube* getTexture() const { return _texture; }
  uint32_t getVAO() const { return _vao; }

 protected:
  void initBuffer();

  uint32_t _vao = 0;
  uint32_t _vertexBuffer = 0;
  uint32_t _indexBuffer = 0;
  TextureCube* _texture = nullptr;  // retained
};

}  // namespace kite
