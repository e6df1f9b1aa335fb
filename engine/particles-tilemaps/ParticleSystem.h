// A 2D particle emitter: a fixed pool of particles emitted at a steady rate
// and moved by gravity or around a centre. It simulates only; subclasses draw.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Types.h"
#include "foundation/Value.h"
#include "foundation/Vec2.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"

namespace kite {

// Only pointers to these types are held here, so forward declarations are enough.
class ParticleBatchNode;
class Texture2D;

// One pooled particle. ParticleSystemQuad allocates the pool with realloc and fills it with zero
// bytes, so these member initialisers do not run for pooled records and every field starts at
// zero.
struct sParticle {
  Vec2 position;
  Vec2 startPosition;
  // ParticleSystemQuad reads this each time it builds a quad and uses it to colour all four
  // corners.
  Color4F color;
  Color4F deltaColor;
  // Full side length of the square quad: corners sit size / 2 either way of the drawn position, so
  // size 10 at (100, 50) spans x 95..105 and y 45..55.
  float size = 0.0f;
  float deltaSize = 0.0f;
  // Zero takes an unrotated path; any other value turns the corners about the centre by -rotation
  // * kTurnDegToRad radians.
  float rotation = 0.0f;
  float deltaRotation = 0.0f;
  float remainingLife = 0.0f;
  // Offset of this particle's quad from _atlasIndex in the batch node's atlas. When batched,
  // ParticleSystemQuad::setTotalParticles gives record i slot i, and a slot past the atlas's total
  // quads is not written.
  uint32_t atlasSlot = 0;
  // Gravity mode.
  Vec2 velocity;
  float radialAccel = 0.0f;
  float tangentialAccel = 0.0f;
  // Radius mode.
  float angle = 0.0f;
  float angularSpeed = 0.0f;
  float radius = 0.0f;
  float deltaRadius = 0.0f;
};

// Holds the emitter settings and the particle pool shared with subclasses. Subclasses such as
// ParticleSystemQuad turn particles into quads through updateQuadWithParticle, either in storage
// they own or in a borrowed range of a ParticleBatchNode's atlas.
class ParticleSystem : public Node, public TextureProtocol {
 public:
  // Selects between the two labelled groups of settings and sParticle fields below.
  enum class EmitterMode : int32_t { Gravity = 0, Radius = 1 };
  enum class PositionType : int32_t { Free = 0, Relative = 1, Grouped = 2 };

  // From a property list; it simulates but draws nothing.
  static ParticleSystem* create(const std::string& plistFile);
  static ParticleSystem* createWithTotalParticles(int numberOfParticles);

  // The largest capacity a system accepts (100,000 unless set).
  static void setMaxTotalParticles(int count);
  static int getMaxTotalParticles();

  ParticleSystem();
  ~ParticleSystem() override;

  void setScaleX(float scaleX) override { Node::setScaleX(scaleX); }
  void setScaleY(float scaleY) override { Node::setScaleY(scaleY); }
  void setScale(float scale) override { Node::setScale(scale); }
  void setRotation(float rotation) override { Node::setRotation(rotation); }
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  // When true, ParticleSystemQuad multiplies each particle's r, g and b by its alpha before
  // converting them to vertex bytes.
  void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
  bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
  bool init() override;

  // Writes one particle's colour and corner positions at newPosition. In ParticleSystemQuad the
  // target is the atlas slot _atlasIndex + atlasSlot when batched, otherwise the owned quad at
  // _quadCursor.
  virtual void updateQuadWithParticle(sParticle* particle, const Vec2& newPosition);
  // ParticleSystemQuad's version does nothing.
  virtual void postStep();
  virtual void updateWithNoTime();
  virtual bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
  virtual void setAutoRemoveOnFinish(bool value) { _autoRemoveOnFinish = value; }

  // Gravity mode.
  virtual const Vec2& getGravity() const { return _gravity; }
  virtual void setGravity(const Vec2& g) { _gravity = g; }
  virtual float getSpeed() const { return _speed; }
  virtual void setSpeed(float v) { _speed = v; }
  virtual float getSpeedVar() const { return _speedVar; }
  virtual void setSpeedVar(float v) { _speedVar = v; }
  virtual float getTangentialAccel() const { return _tangentialAccel; }
  virtual void setTangentialAccel(float v) { _tangentialAccel = v; }
  virtual float getTangentialAccelVar() const { return _tangentialAccelVar; }
  virtual void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
  virtual float getRadialAccel() const { return _radialAccel; }
  virtual void setRadialAccel(float v) { _radialAccel = v; }
  virtual float getRadialAccelVar() const { return _radialAccelVar; }
  virtual void setRadialAccelVar(float v) { _radialAccelVar = v; }
  virtual bool getRotationIsDir() const { return _rotationIsDir; }
  virtual void setRotationIsDir(bool v) { _rotationIsDir = v; }
  // Radius mode.
  virtual float getStartRadius() const { return _startRadius; }
  virtual void setStartRadius(float v) { _startRadius = v; }
  virtual float getStartRadiusVar() const { return _startRadiusVar; }
  virtual void setStartRadiusVar(float v) { _startRadiusVar = v; }
  virtual float getEndRadius() const { return _endRadius; }
  virtual void setEndRadius(float v) { _endRadius = v; }
  virtual float getEndRadiusVar() const { return _endRadiusVar; }
  virtual void setEndRadiusVar(float v) { _endRadiusVar = v; }
  virtual float getRotatePerSecond() const { return _rotatePerSecond; }
  virtual void setRotatePerSecond(float v) { _rotatePerSecond = v; }
  virtual float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
  virtual void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }

  virtual bool isActive() const { return _active; }
  virtual bool isBlendAdditive() const;
  virtual void setBlendAdditive(bool additive);
  virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
  // ParticleSystemQuad's override moves quads between its own array and the batch atlas when the
  // system joins or leaves a batch.
  virtual void setBatchNode(ParticleBatchNode* batchNode);
  virtual int getTotalParticles() const { return _totalParticles; }
  // Stores the capacity, clamped to the allocated pool.
  virtual void setTotalParticles(int count);
  Texture2D* getTexture() const override { return _texture; }
  void setTexture(Texture2D* texture) override;
  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override { return _blendFunc; }
  // False (logged) for a capacity outside 0..getMaxTotalParticles().
  virtual bool initWithTotalParticles(int numberOfParticles);
  virtual void updateBlendFunc();

  // False (logged) for a file that reads as no dictionary.
  bool initWithFile(const std::string& plistFile);
  bool initWithDictionary(ValueMap& dictionary);
  bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);

  bool addParticle();
  void initParticle(sParticle* particle);
  // True only when the live count exactly equals the capacity.
  bool isFull() const { return _particleCount == _totalParticles; }
  void stopSystem();
  void resetSystem();
  int getParticleCount() const { return _particleCount; }
  const sParticle* getParticles() const { return _particles; }
  int getAllocatedCount() const { return _allocatedCount; }

  int getAtlasIndex() const { return _atlasIndex; }
  // A negative index, or one whose range runs past the batch atlas, makes ParticleSystemQuad skip
  // quad and texture-coordinate writes rather than fail.
  void setAtlasIndex(int index) { _atlasIndex = index; }

  float getDuration() const { return _duration; }
  void setDuration(float v) { _duration = v; }
  const Vec2& getSourcePosition() const { return _sourcePosition; }
  void setSourcePosition(const Vec2& v) { _sourcePosition = v; }
  const Vec2& getPosVar() const { return _posVar; }
  void setPosVar(const Vec2& v) { _posVar = v; }
  float getLife() const { return _life; }
  void setLife(float v) { _life = v; }
  float getLifeVar() const { return _lifeVar; }
  void setLifeVar(float v) { _lifeVar = v; }
  float getAngle() const { return _angle; }
  void setAngle(float v) { _angle = v; }
  float getAngleVar() const { return _angleVar; }
  void setAngleVar(float v) { _angleVar = v; }
  EmitterMode getEmitterMode() const { return _emitterMode; }
  void setEmitterMode(EmitterMode mode) { _emitterMode = mode; }
  float getStartSize() const { return _startSize; }
  void setStartSize(float v) { _startSize = v; }
  float getStartSizeVar() const { return _startSizeVar; }
  void setStartSizeVar(float v) { _startSizeVar = v; }
  float getEndSize() const { return _endSize; }
  void setEndSize(float v) { _endSize = v; }
  float getEndSizeVar() const { return _endSizeVar; }
  void setEndSizeVar(float v) { _endSizeVar = v; }
  const Color4F& getStartColor() const { return _startColor; }
  void setStartColor(const Color4F& c) { _startColor = c; }
  const Color4F& getStartColorVar() const { return _startColorVar; }
  void setStartColorVar(const Color4F& c) { _startColorVar = c; }
  const Color4F& getEndColor() const { return _endColor; }
  void setEndColor(const Color4F& c) { _endColor = c; }
  const Color4F& getEndColorVar() const { return _endColorVar; }
  void setEndColorVar(const Color4F& c) { _endColorVar = c; }
  float getStartSpin() const { return _startSpin; }
  void setStartSpin(float v) { _startSpin = v; }
  float getStartSpinVar() const { return _startSpinVar; }
  void setStartSpinVar(float v) { _startSpinVar = v; }
  float getEndSpin() const { return _endSpin; }
  void setEndSpin(float v) { _endSpin = v; }
  float getEndSpinVar() const { return _endSpinVar; }
  void setEndSpinVar(float v) { _endSpinVar = v; }
  float getEmissionRate() const { return _emissionRate; }
  // ParticleSystemQuad::setTotalParticles overwrites this with total / life.
  void setEmissionRate(float v) { _emissionRate = v; }
  PositionType getPositionType() const { return _positionType; }
  void setPositionType(PositionType type) { _positionType = type; }
  int getYCoordFlipped() const { return _yCoordFlipped; }
  void setYCoordFlipped(int v) { _yCoordFlipped = v; }
  float getElapsed() const { return _elapsed; }
  float getEmitCounter() const { return _emitCounter; }
  // Number of owned quads that ParticleSystemQuad's draw submits; below 1 it draws nothing.
  int getQuadCursor() const { return _quadCursor; }
  const std::string& getConfigName() const { return _configName; }
  const std::string& getPlistPath() const { return _plistPath; }

 protected:
  // The texture named by the dictionary, else its embedded image; false when
  // the embedded image does not decode.
  bool readTexture(ValueMap& dictionary, const std::string& dirname);

  std::string _plistPath;
  float _elapsed = 0.0f;
  Vec2 _gravity;
  float _speed = 0.0f;
  float _speedVar = 0.0f;
  float _tangentialAccel = 0.0f;
  float _tangentialAccelVar = 0.0f;
  float _radialAccel = 0.0f;
  float _radialAccelVar = 0.0f;
  bool _rotationIsDir = false;
  float _startRadius = 0.0f;
  float _startRadiusVar = 0.0f;
  float _endRadius = 0.0f;
  float _endRadiusVar = 0.0f;
  float _rotatePerSecond = 0.0f;
  float _rotatePerSecondVar = 0.0f;
  // Pool from realloc. ParticleSystemQuad's setTotalParticles reallocates it only to grow it, to
  // count + 1 records.
  sParticle* _particles = nullptr;
  std::string _configName;
  float _emitCounter = 0.0f;
  // When unbatched, this is the next owned-quad slot for updateQuadWithParticle and also the count
  // of quads that draw submits.
  int _quadCursor = 0;
  WeakRef<ParticleBatchNode> _batchNode;  // not retained
  // First quad of this system's range within the batch node's atlas; unused when not batched.
  int _atlasIndex = 0;
  // Capacity of the pool, not counting its extra record. _totalParticles can move anywhere in
  // 0.._allocatedCount without reallocating, and leaving a batch allocates quads for this many.
  int _allocatedCount = 0;
  bool _active = true;
  int _particleCount = 0;
  float _duration = 0.0f;
  Vec2 _sourcePosition;
  Vec2 _posVar;
  float _life = 0.0f;
  float _lifeVar = 0.0f;
  float _angle = 0.0f;
  float _angleVar = 0.0f;
  EmitterMode _emitterMode = EmitterMode::Gravity;
  float _startSize = 0.0f;
  float _startSizeVar = 0.0f;
  float _endSize = 0.0f;
  float _endSizeVar = 0.0f;
  Color4F _startColor{0, 0, 0, 0};
  Color4F _startColorVar{0, 0, 0, 0};
  Color4F _endColor{0, 0, 0, 0};
  Color4F _endColorVar{0, 0, 0, 0};
  float _startSpin = 0.0f;
  float _startSpinVar = 0.0f;
  float _endSpin = 0.0f;
  float _endSpinVar = 0.0f;
  float _emissionRate = 0.0f;
  // Active capacity. Texture coordinates and the batch range cover exactly this many quads.
  int _totalParticles = 0;
  // Raw pointer. ParticleSystemQuad compares textures by getName to decide whether setting one is
  // a change.
  Texture2D* _texture = nullptr;
  // Passed with every quad batch that ParticleSystemQuad submits from draw.
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  bool _opacityModifyRGB = false;
  int _yCoordFlipped = 1;
  PositionType _positionType = PositionType::Free;
  bool _autoRemoveOnFinish = false;
};

}  // namespace kite
