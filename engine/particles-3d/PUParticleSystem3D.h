// The node of a particle effect read from a particle script: the system, and
// each of its techniques as a child of the same class.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "particles-3d/PUParticle3D.h"
#include "particles-3d/ParticleSystem3D.h"

namespace kite {

class PUAffector;
class PUBehaviour;
class PUEmitter;
class PUObserver;
class PUParticleSystem3D;

// Told of every emission and expiry; not owned. A registration is undone
// from both sides when either the listener or the technique goes.
class PUListener {
 public:
  PUListener() = default;
  PUListener(const PUListener&) = delete;
  PUListener& operator=(const PUListener&) = delete;
  // Leaves every technique it listens to.
  virtual ~PUListener();
  virtual void particleEmitted(PUParticleSystem3D* /*system*/, PUParticle3D* /*particle*/) {}
  virtual void particleExpired(PUParticleSystem3D* /*system*/, PUParticle3D* /*particle*/) {}

  void stopListening();
  const std::vector<PUParticleSystem3D*>& getListenedSystems() const { return _listenedSystems; }

 protected:
  // A registration was undone: removed by either side, or the technique is
  // being destroyed. Not called from the listener's own destructor.
  virtual void listeningEnded(PUParticleSystem3D* /*system*/) {}

 private:
  friend class PUParticleSystem3D;
  std::vector<PUParticleSystem3D*> _listenedSystems;  // not retained
};

class PUParticleSystem3D : public ParticleSystem3D {
 public:
  typedef std::map<std::string, ParticlePool> ParticlePoolMap;

  // Limits on what scripts and scripts' callers may ask for; larger values are clamped.
  static constexpr unsigned int MAX_EMITTED_EMITTER_QUOTA = 1024;
  static constexpr unsigned int MAX_EMITTED_SYSTEM_QUOTA = 64;
  // Records one effect may hold with all its techniques and their copies.
  static constexpr unsigned int MAX_EFFECT_RECORDS = 262144;
  // Emitted techniques nested deeper than this are not filled.
  static constexpr int MAX_EMISSION_DEPTH = 4;

  static PUParticleSystem3D* create();
  static PUParticleSystem3D* create(const std::string& filePath);
  static PUParticleSystem3D* create(const std::string& filePath, const std::string& materialPath);

  PUParticleSystem3D();
  ~PUParticleSystem3D() override;

  bool initWithFilePath(const std::string& filePath);
  bool initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath);
  bool initSystem(const std::string& filePath);

  void startParticleSystem() override;
  void stopParticleSystem() override;
  void pauseParticleSystem() override;
  void resumeParticleSystem() override;
  int getAliveParticleCount() const override;

  void update(float delta) override;
  // A technique moved to another parent drops the system it ran under.
  void setParent(Node* parent) override;
  void forceUpdate(float delta);
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // Autoreleased.
  virtual PUParticleSystem3D* clone();
  virtual void copyAttributesTo(PUParticleSystem3D* system);

  void addEmitter(PUEmitter* emitter);
  PUEmitter* getEmitter(const std::string& name);
  void removeAllEmitter();
  const std::vector<PUEmitter*>& getEmitters() const { return _emitters; }

  using ParticleSystem3D::getAffector;
  PUAffector* getAffector(const std::string& name);

  void addObserver(PUObserver* observer);
  PUObserver* getObserver(const std::string& name);
  void removerAllObserver();
  const std::vector<PUObserver*>& getObservers() const { return _observers; }

  void addBehaviourTemplate(PUBehaviour* behaviour);
  void removeAllBehaviourTemplate();
  const std::vector<PUBehaviour*>& getBehaviourTemplates() const { return _behaviourTemplates; }

  void addListener(PUListener* listener);
  void removeListener(PUListener* listener);
  void removeAllListener();
  const std::vector<PUListener*>& getListeners() const { return _listeners; }

  void forceEmission(PUEmitter* emitter, unsigned int requested);
  void clearAllParticles();

  bool makeParticleLocal(PUParticle3D* particle);
  void rotationOffset(Vec3& pos);
  void calulateRotationOffset();
  Vec3 getDerivedPosition();
  Quaternion getDerivedOrientation();
  Vec3 getDerivedScale();
  // A part's world position: this technique's derived position plus its
  // orientation applied to the part's position scaled by the part's scale.
  Vec3 derivedPositionOfPart(const Vec3& position, const Vec3& scale);

  void notifyRescaled(const Vec3& scale);
  void prepared();
  void unPrepared();
  void preUpdator(float elapsedTime);
  void updator(float elapsedTime);
  void postUpdator(float elapsedTime);
  void forceStopParticleSystem();

  float getParticleSystemScaleVelocity() const { return _particleSystemScaleVelocity; }
  void setParticleSystemScaleVelocity(float scaleVelocity) { _particleSystemScaleVelocity = scaleVelocity; }
  unsigned int getEmittedEmitterQuota() const { return _emittedEmitterQuota; }
  void setEmittedEmitterQuota(unsigned int quota);
  unsigned int getEmittedSystemQuota() const { return _emittedSystemQuota; }
  void setEmittedSystemQuota(unsigned int quota);
  float getDefaultWidth() const { return _defaultWidth; }
  void setDefaultWidth(float width) { _defaultWidth = width; }
  float getDefaultHeight() const { return _defaultHeight; }
  void setDefaultHeight(float height) { _defaultHeight = height; }
  float getDefaultDepth() const { return _defaultDepth; }
  void setDefaultDepth(float depth) { _defaultDepth = depth; }
  float getMaxVelocity() const { return _maxVelocity; }
  void setMaxVelocity(float maxVelocity);
  const std::string& getMaterialName() const { return _matName; }
  void setMaterialName(const std::string& name) { _matName = name; }
  bool isMarkedForEmission() const { return _isMarkedForEmission; }
  void setMarkedForEmission(bool isMarked) { _isMarkedForEmission = isMarked; }
  float getTimeElapsedSinceStart() const { return _timeElapsedSinceStart; }
  PUParticleSystem3D* getParentParticleSystem() const { return _parentParticleSystem; }
  const Vec3& getLatestPositionDiff() const { return _latestPositionDiff; }

  const ParticlePoolMap& getEmittedEmitterParticlePool() const { return _emittedEmitterParticlePool; }
  const ParticlePoolMap& getEmittedSystemParticlePool() const { return _emittedSystemParticlePool; }

 private:
  void executeEmitParticles(PUEmitter* emitter, unsigned int requested, float elapsedTime);
  void emitParticles(float elapsedTime);
  void emitParticlesIntoPool(PUEmitter* emitter, ParticlePool& pool, unsigned int requested, float elapsedTime);
  void processParticle(ParticlePool& pool, bool& firstActiveParticle, bool& firstParticle, float elapsedTime);
  void processMotion(PUParticle3D* particle, float timeElapsed, const Vec3& scale);
  void initParticleForExpiration(PUParticle3D* particle, float timeElapsed);
  void fillPools();
  // Releases the carried copies and destroys every record of the emitted pools.
  void destroyEmittedPools();
  // Calls f on the carried entity of every record in use in the emitted pools.
  template <typename F>
  void forEachEmittedEmitter(F f);
  template <typename F>
  void forEachEmittedSystem(F f);
  // The system whose record count bounds this one: the top of the technique tree.
  PUParticleSystem3D* effectRoot();
  // Charges count records to the effect root; false (logged) beyond its bound.
  bool takeRecords(unsigned int count);
  // Gives the records this system was charged back to the system charged.
  void returnRecords();
  // Destroys every record of the pools and gives their count back.
  void releasePools();

  std::vector<PUEmitter*> _emitters;
  std::vector<PUObserver*> _observers;
  ParticlePoolMap _emittedEmitterParticlePool;
  ParticlePoolMap _emittedSystemParticlePool;
  unsigned int _emittedEmitterQuota = 50;
  unsigned int _emittedSystemQuota = 10;
  std::vector<PUBehaviour*> _behaviourTemplates;
  std::vector<PUListener*> _listeners;
  bool _prepared = false;
  bool _poolPrepared = false;
  bool _preparing = false;
  float _particleSystemScaleVelocity = 1.0f;
  float _timeElapsedSinceStart = 0.0f;
  Quaternion _rotationOffset;
  Vec3 _rotationCentre;
  float _defaultWidth = 50.0f;
  float _defaultHeight = 50.0f;
  float _defaultDepth = 50.0f;
  float _maxVelocity = 9999.0f;
  bool _maxVelocitySet = false;
  std::string _matName;
  bool _isMarkedForEmission = false;
  Vec3 _latestPositionDiff;
  Vec3 _latestPosition;
  Quaternion _latestOrientation;
  WeakRef<PUParticleSystem3D> _parentParticleSystem;  // set on start, cleared when detached
  // Set on the copies an emitter carries: the effect root their records count on.
  WeakRef<PUParticleSystem3D> _recordOwner;
  unsigned int _effectRecords = 0;  // on the effect root: records of the whole effect
  // What this system's pools were charged, and to which root.
  WeakRef<PUParticleSystem3D> _recordsFrom;
  unsigned int _recordsTaken = 0;
  // 0 for a technique of the effect, n for a copy emitted n levels down.
  int _emissionDepth = 0;
};

}  // namespace kite
