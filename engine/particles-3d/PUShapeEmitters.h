// The emitters that place particles on a shape around their derived
// position (point, box volume, circle, line segment, sphere surface), and the
// translators of their own script properties.
#pragma once

#include "foundation/Quaternion.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUPointEmitter : public PUEmitter {
 public:
  static PUPointEmitter* create();
  PUEmitter* clone() override;
};

class KTPUBoxEmitter : public PUEmitter {
 public:
  static KTPUBoxEmitter* create();
  PUEmitter* clone() override;
  void copyAttributesTo(PUEmitter* emitter) override;
  void initParticlePosition(PUParticle3D* particle) override;

  float getWidth() const { return _width; }
  void setWidth(float width);
  float getHeight() const { return _height; }
  void setHeight(float height);
  float getDepth() const { return _depth; }
  void setDepth(float depth);

 private:
  float _height = 100.0f;
  float _width = 100.0f;
  float _depth = 100.0f;
  float _xRange = 50.0f;
  float _yRange = 50.0f;
  float _zRange = 50.0f;
};

class PUCircleEmitter : public PUEmitter {
 public:
  static const Vec3 DEFAULT_NORMAL;

  static PUCircleEmitter* create();
  PUEmitter* clone() override;
  void copyAttributesTo(PUEmitter* emitter) override;
  void notifyStart() override;
  void initParticlePosition(PUParticle3D* particle) override;
  void initParticleDirection(PUParticle3D* particle) override;

  float getRadius() const { return _radius; }
  void setRadius(float radius) { _radius = radius; }
  float getCircleAngle() const { return _circleAngle; }
  // Also the angle a start goes back to.
  void setCircleAngle(float angle) { _circleAngle = _originalCircleAngle = angle; }
  float getStep() const { return _step; }
  void setStep(float step) { _step = step; }
  bool isRandom() const { return _random; }
  void setRandom(bool random) { _random = random; }
  const Vec3& getNormal() const { return _normal; }
  const Quaternion& getOrientation() const { return _orientation; }
  // Turns the circle's plane from XZ to the plane with this normal.
  void setNormal(const Vec3& normal);

  // The shortest-arc rotation from one direction to another; opposite
  // directions turn by pi about the fallback axis, or about one made from
  // the X or Y axis when the fallback is (0, 0, 0).
  static Quaternion getRotationTo(const Vec3& from, const Vec3& to, const Vec3& fallbackAxis = Vec3::ZERO);

 private:
  float _radius = 100.0f;
  float _circleAngle = 0.0f;
  float _originalCircleAngle = 0.0f;
  float _step = 0.1f;
  float _circleX = 0.0f;
  float _circleZ = 0.0f;
  bool _random = true;
  Quaternion _orientation;
  Vec3 _normal = DEFAULT_NORMAL;
};

class PULineEmitter : public PUEmitter {
 public:
  static const Vec3 DEFAULT_END;

  static PULineEmitter* create();
  PUEmitter* clone() override;
  void copyAttributesTo(PUEmitter* emitter) override;
  void notifyStart() override;
  void notifyRescaled(const Vec3& scale) override;
  unsigned short calculateRequestedParticles(float timeElapsed) override;
  void initParticlePosition(PUParticle3D* particle) override;
  void initParticleDirection(PUParticle3D* particle) override;

  const Vec3& getEnd() const { return _end; }
  void setEnd(const Vec3& end);
  float getMaxIncrement() const { return _maxIncrement; }
  void setMaxIncrement(float value);
  float getMinIncrement() const { return _minIncrement; }
  void setMinIncrement(float value);
  float getMaxDeviation() const { return _maxDeviation; }
  void setMaxDeviation(float value);

 private:
  Vec3 _end = DEFAULT_END;
  Vec3 _perpendicularVector;
  float _maxDeviation = 0.0f;
  float _minIncrement = 0.0f;
  float _maxIncrement = 0.0f;
  float _increment = 0.0f;
  float _length = 0.0f;
  bool _incrementsLeft = true;
  bool _first = true;
  Vec3 _scaledEnd;
  float _scaledMaxDeviation = 0.0f;
  float _scaledMinIncrement = 0.0f;
  float _scaledMaxIncrement = 0.0f;
  float _scaledLength = 0.0f;
};

class PUSphereSurfaceEmitter : public PUEmitter {
 public:
  static PUSphereSurfaceEmitter* create();
  PUEmitter* clone() override;
  void copyAttributesTo(PUEmitter* emitter) override;
  void initParticlePosition(PUParticle3D* particle) override;
  void initParticleDirection(PUParticle3D* particle) override;

  float getRadius() const { return _radius; }
  void setRadius(float radius) { _radius = radius; }

 private:
  float _radius = 10.0f;
  Vec3 _randomVector;
};

// Each reads its type's properties of an emitter block; nested objects are
// never theirs.
class PUPointEmitterTranslator : public PUScriptTranslator {};

class KTPUBoxEmitterTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUCircleEmitterTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PULineEmitterTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSphereSurfaceEmitterTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
