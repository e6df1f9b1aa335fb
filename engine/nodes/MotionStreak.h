// A fading textured ribbon behind a moving point. Setting the position moves
// the streak's head; the node itself stays at its parent's origin.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kite {

class Texture2D;

// Inherits Node for its place in the tree and TextureProtocol for texture and blend access. Every
// position setter and getter is overridden, and the getters report _positionR instead of the
// Node's own position.
class MotionStreak : public Node, public TextureProtocol {
 public:
  static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
  static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

  MotionStreak();
  ~MotionStreak() override;

  // False (logged) for a fade that is not positive and finite, or no texture.
  bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
  bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

  void tintWithColor(const Color3B& colors);
  void reset();

  bool isFastMode() const { return _fastMode; }
  void setFastMode(bool fastMode) { _fastMode = fastMode; }
  float getStroke() const { return _stroke; }
  void setStroke(float stroke) { _stroke = stroke; }
  bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
  void setStartingPositionInitialized(bool value) { _startingPositionInitialized = value; }

  void setPosition(const Vec2& position) override;
  const Vec2& getPosition() const override { return _positionR; }
  void setPosition(float x, float y) override;
  void getPosition(float* x, float* y) const override;
  void setPositionX(float x) override;
  float getPositionX() const override { return _positionR.x; }
  void setPositionY(float y) override;
  float getPositionY() const override { return _positionR.y; }
  Vec3 getPosition3D() const override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void update(float delta) override;
  // Opacity is not tracked here: getOpacity always reports 0, isOpacityModifyRGB always reports
  // false, and the two setters below ignore their argument.
  uint8_t getOpacity() const override { return 0; }
  void setOpacity(uint8_t /*opacity*/) override {}
  void setOpacityModifyRGB(bool /*value*/) override {}
  bool isOpacityModifyRGB() const override { return false; }

  // Returns the held pointer as it is; replacing it goes through setTexture rather than a plain
  // field write.
  Texture2D* getTexture() const override { return _texture; }
  void setTexture(Texture2D* texture) override;
  // The blend function is copied in and out by value with no other effect, unlike the texture.
  void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return _blendFunc; }

  // The history (for tests and scripts).
  unsigned int getPointCount() const { return _nuPoints; }
  unsigned int getMaxPoints() const { return _maxPoints; }
  float getMinSegmentSquared() const { return _minSeg; }
  // Both return the node's own buffers rather than copies, and both are null until something
  // allocates them, as the field defaults show.
  const Vec2* getPoints() const { return _pointVertexes; }
  const uint8_t* getColors() const { return _colorPointer; }

 protected:
  void onDraw(const Mat4& transform, uint32_t flags);

  bool _fastMode = false;
  bool _startingPositionInitialized = false;
  Texture2D* _texture = nullptr;
  // Non-premultiplied alpha blending is used until setBlendFunc replaces it.
  BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  Vec2 _positionR;
  float _stroke = 0.0f;
  float _fadeDelta = 0.0f;
  float _minSeg = 0.0f;
  unsigned int _maxPoints = 0;
  unsigned int _nuPoints = 0;
  unsigned int _previousNuPoints = 0;
  // Raw buffers, all null by default; the points, their states, the vertices, the colours and the
  // texture coordinates are separate allocations.
  Vec2* _pointVertexes = nullptr;
  float* _pointState = nullptr;
  Vec2* _vertices = nullptr;
  uint8_t* _colorPointer = nullptr;
  Tex2F* _texCoords = nullptr;
  // Held by value, so each streak carries its own renderer command object.
  CustomCommand _customCommand;
};

}  // namespace kite
