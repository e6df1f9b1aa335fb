// Shows part of a sprite's image as a radial sweep or a growing bar, set by a
// percentage; draws its own polygon cut from the sprite's quad.
#pragma once

#include <cstdint>

#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kite {

class Sprite;

class ProgressTimer : public Node {
 public:
  // RADIAL sweeps a fan around the midpoint; BAR grows a rectangle from it.
  enum class Type : int32_t { RADIAL = 0, BAR = 1 };

  static ProgressTimer* create(Sprite* sp);

  ProgressTimer();
  ~ProgressTimer() override;

  bool initWithSprite(Sprite* sp);

  Type getType() const { return _type; }
  void setType(Type type);
  float getPercentage() const { return _percentage; }
  void setPercentage(float percentage);
  Sprite* getSprite() const { return _sprite; }
  void setSprite(Sprite* sprite);
  // Changing the direction drops the polygon; only a later update rebuilds it.
  void setReverseProgress(bool reverse);
  void setReverseDirection(bool value) { setReverseProgress(value); }
  bool isReverseDirection() const { return _reverseDirection; }
  void setMidpoint(const Vec2& point);
  const Vec2& getMidpoint() const { return _midpoint; }
  // Stored without a rebuild; it takes effect at the next updateBar.
  void setBarChangeRate(const Vec2& barChangeRate) { _barChangeRate = barChangeRate; }
  const Vec2& getBarChangeRate() const { return _barChangeRate; }

  void setAnchorPoint(const Vec2& anchorPoint) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  uint8_t getOpacity() const override;
  void setOpacity(uint8_t opacity) override;
  const Color3B& getColor() const override;
  void setColor(const Color3B& color) override;
  void updateColor() override;

  // The polygon (for tests and scripts): count records, null when none is built.
  int getVertexCount() const { return _vertexDataCount; }
  const V2F_C4B_T2F* getVertexData() const { return _vertexData; }

 protected:
  void onDraw(const Mat4& transform, uint32_t flags);
  void updateProgress();
  void updateBar();
  void updateRadial();
  void releaseVertexData();
  Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
  Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
  Vec2 boundaryTexCoord(char index) const;
  void setRecord(int index, const Vec2& alpha);

  Type _type = Type::RADIAL;
  // A unit-square point, each coordinate clamped to 0..1 by setMidpoint: the centre of the fan or
  // of the bar.
  Vec2 _midpoint;
  Vec2 _barChangeRate;
  // Kept within 0..100 by setPercentage.
  float _percentage = 0.0f;
  // Retained while held, released when replaced and in the destructor.
  Sprite* _sprite = nullptr;
  // Number of records in _vertexData, 0 when none is built. The array is owned here and freed by
  // releaseVertexData.
  int _vertexDataCount = 0;
  V2F_C4B_T2F* _vertexData = nullptr;
  // Reused each frame; draw reinitialises it before queuing it.
  CustomCommand _customCommand;
  bool _reverseDirection = false;
};

}  // namespace kite
