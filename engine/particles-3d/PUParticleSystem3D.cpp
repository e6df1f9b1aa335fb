/*
 * Runs one particle technique as a scene node: it owns its emitters, affectors, observers and
 * behaviour templates plus a render, and keeps pools of particle records. Visual particles live in
 * one pool. Particles that are themselves emitters or whole techniques live in per-name pools
 * whose records carry retained clones. Start, stop, pause and resume cascade to child techniques.
 * Each update, forceUpdate lazily prepares parts and fills pools, then emits, pre-updates,
 * processes every record and post-updates. Record counts across a whole effect are charged to its
 * root against MAX_EFFECT_RECORDS. Listeners are linked both ways, so either side can end the
 * link.
 */
#include "particles-3d/PUParticleSystem3D.h"

#include <algorithm>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "particles-3d/PUAffector.h"
#include "particles-3d/PUAffectorManager.h"
#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUObserverManager.h"
#include "particles-3d/PURender.h"
#include "particles-3d/PUScriptCompiler.h"
#include "particles-3d/PUTranslateManager.h"

namespace kite {

namespace {

// Folders whose materials were loaded in this run.
std::vector<std::string>& puSystemLoadedMaterialFolders() {
  // A function-local static shared by every system in the process and never cleared, so each
  // materials folder is scanned at most once per run.
  static std::vector<std::string> folders;
  return folders;
}

// Example: "a/b/effects/fire.pu" gives folder "a/b/effects" and returns "a/b/materials". A path
// with no slash, or whose folder has no parent slash such as "effects/fire.pu", gives plain
// "materials".
std::string puSystemMaterialFolder(const std::string& fullPath) {
  size_t slash = fullPath.find_last_of('/');
  if (slash != std::string::npos) {
    std::string folder = fullPath.substr(0, slash);
    size_t parentSlash = folder.find_last_of('/');
    if (parentSlash != std::string::npos) return folder.substr(0, parentSlash + 1) + "materials";
  }
  return "materials";
}

// Null or already-present items are refused without a retain. Each listed item therefore holds
// exactly one reference, which puSystemReleaseAll gives back.
template <typename T>
bool puSystemAddUnique(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  item->retain();
  list.push_back(item);
  return true;
}

// Removes the first match without a release, for lists that hold no references such as a
// listener's _listenedSystems.
template <typename T>
void puSystemForget(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Releases the one reference puSystemAddUnique took for each item, then empties the list.
template <typename T>
void puSystemReleaseAll(std::vector<T*>& list) {
  for (T* item : list) item->release();
  list.clear();
}

}  // namespace

// Visits only active records, casting particleEntity back to the emitter clone fillPools stored
// there.
template <typename F>
void PUParticleSystem3D::forEachEmittedEmitter(F f) {
  for (auto& entry : _emittedEmitterParticlePool) {
    for (Particle3D* record : entry.second.getActiveDataList())
      f(static_cast<PUEmitter*>(static_cast<PUParticle3D*>(record)->particleEntity));
  }
}

template <typename F>
void PUParticleSystem3D::forEachEmittedSystem(F f) {
  for (auto& entry : _emittedSystemParticlePool) {
    for (Particle3D* record : entry.second.getActiveDataList())
      f(static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(record)->particleEntity));
  }
}

// Default of 500 visual particle records, used when fillPools first runs.
PUParticleSystem3D::PUParticleSystem3D() { _particleQuota = 500; }

PUListener::~PUListener() { stopListening(); }

// Each removeListener call erases the last system from _listenedSystems, so the loop shrinks the
// list and ends.
void PUListener::stopListening() {
  while (!_listenedSystems.empty()) _listenedSystems.back()->removeListener(this);
}

// The listener list is swapped out first, so a listener that calls removeListener from
// listeningEnded finds nothing and cannot alter the list being walked. Teardown then unprepares
// parts and locks records, frees the pools and returns their record count to the root, and only
// after that releases the parts.
PUParticleSystem3D::~PUParticleSystem3D() {
  std::vector<PUListener*> listeners;
  listeners.swap(_listeners);
  for (PUListener* listener : listeners) {
    puSystemForget(listener->_listenedSystems, this);
    listener->listeningEnded(this);
  }
  // Nothing below reaches up into a parent being destroyed.
  expireWeakHandle();
  stopParticleSystem();
  unPrepared();
  releasePools();
  removeAllEmitter();
  removerAllObserver();
  removeAllBehaviourTemplate();
}

PUParticleSystem3D* PUParticleSystem3D::create() {
  auto* system = new PUParticleSystem3D();
  system->autorelease();
  return system;
}

// On failure the object is not yet autoreleased, so it is deleted directly and null is returned.
PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath) {
  auto* system = new PUParticleSystem3D();
  if (!system->initWithFilePath(filePath)) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath, const std::string& materialPath) {
  auto* system = new PUParticleSystem3D();
  if (!system->initWithFilePathAndMaterialPath(filePath, materialPath)) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

// The materials folder beside the script's folder is loaded only the first time any system uses
// it, then the script is compiled.
bool PUParticleSystem3D::initWithFilePath(const std::string& filePath) {
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filePath);
  std::string folder = puSystemMaterialFolder(fullPath);
  auto& loaded = puSystemLoadedMaterialFolders();
  if (std::find(loaded.begin(), loaded.end(), folder) == loaded.end()) {
    PUMaterialCache::Instance()->loadMaterialsFromSearchPaths(folder);
    loaded.push_back(folder);
  }
  return initSystem(fullPath);
}

// Unlike initWithFilePath, the given material file is loaded on every call.
bool PUParticleSystem3D::initWithFilePathAndMaterialPath(const std::string& filePath,
                                                         const std::string& materialPath) {
  PUMaterialCache::Instance()->loadMaterials(FileUtils::getInstance()->fullPathForFilename(materialPath));
  return initSystem(FileUtils::getInstance()->fullPathForFilename(filePath));
}

// A null or empty node list from the compiler fails the init. Otherwise the translator fills this
// system from the nodes.
bool PUParticleSystem3D::initSystem(const std::string& filePath) {
  bool isFirstCompile = true;
  const PUAbstractNodeList* nodes = PUScriptCompiler::Instance()->compile(filePath, isFirstCompile);
  if (!nodes || nodes->empty()) return false;
  PUTranslateManager::Instance()->translateParticleSystem(this, nodes);
  return true;
}

// stopParticleSystem has just set STOPPED, so the branch runs on every call. Parts are told to
// stop and are unprepared, then told to start, so the next update prepares afresh.
void PUParticleSystem3D::startParticleSystem() {
  stopParticleSystem();
  if (_state != State::RUNNING) {
    forceStopParticleSystem();
    if (_render) _render->notifyStart();
    for (PUObserver* observer : _observers) observer->notifyStart();
    for (PUEmitter* emitter : _emitters) emitter->notifyStart();
    for (Particle3DAffector* affector : _affectors) static_cast<PUAffector*>(affector)->notifyStart();
    scheduleUpdate();
    _state = State::RUNNING;
  }
  // The child gets a link back to this system, which prepared uses to copy the scale velocity and
  // processMotion uses for locality; then the child is started in turn.
  for (Node* child : _children) {
    auto* system = dynamic_cast<PUParticleSystem3D*>(child);
    if (!system) continue;
    system->_parentParticleSystem = this;
    system->startParticleSystem();
  }
}

// The parent-system link survives only while the node parent is that same system.
void PUParticleSystem3D::setParent(Node* parent) {
  Node::setParent(parent);
  if (parent != _parentParticleSystem.get()) _parentParticleSystem = nullptr;
}

// Only marks the state. update keeps ticking until the alive particles die out, and new emission
// is refused in executeEmitParticles.
void PUParticleSystem3D::stopParticleSystem() {
  _state = State::STOPPED;
  for (Node* child : _children) {
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->stopParticleSystem();
  }
}

// The per-frame update is unscheduled and parts are unprepared, but the pools and their records
// stay.
void PUParticleSystem3D::forceStopParticleSystem() {
  if (_render) _render->notifyStop();
  for (PUObserver* observer : _observers) observer->notifyStop();
  for (PUEmitter* emitter : _emitters) emitter->notifyStop();
  for (Particle3DAffector* affector : _affectors) static_cast<PUAffector*>(affector)->notifyStop();
  unscheduleUpdate();
  unPrepared();
}

// Only a running system pauses, but children are paused whatever this system's state.
void PUParticleSystem3D::pauseParticleSystem() {
  if (_state == State::RUNNING) {
    for (PUEmitter* emitter : _emitters) emitter->notifyPause();
    for (Particle3DAffector* affector : _affectors) static_cast<PUAffector*>(affector)->notifyPause();
    _state = State::PAUSED;
  }
  for (Node* child : _children) {
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->pauseParticleSystem();
  }
}

void PUParticleSystem3D::resumeParticleSystem() {
  if (_state == State::PAUSED) {
    for (PUEmitter* emitter : _emitters) emitter->notifyResume();
    for (Particle3DAffector* affector : _affectors) static_cast<PUAffector*>(affector)->notifyResume();
    _state = State::RUNNING;
  }
  for (Node* child : _children) {
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) system->resumeParticleSystem();
  }
}

// Counts visual records, emitted-emitter records and emitted-technique records, plus each
// technique clone's own count, recursively. Example: 10 visual and 2 technique records holding 5
// each give 10 + 2 + 10 = 22.
int PUParticleSystem3D::getAliveParticleCount() const {
  size_t count = _particlePool.getActiveDataList().size();
  for (const auto& entry : _emittedEmitterParticlePool) count += entry.second.getActiveDataList().size();
  for (const auto& entry : _emittedSystemParticlePool) {
    const auto& active = entry.second.getActiveDataList();
    count += active.size();
    for (Particle3D* record : active) {
      auto* system = static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(record)->particleEntity);
      count += system->getAliveParticleCount();
    }
  }
  return static_cast<int>(count);
}

// Disabled systems and systems marked for emission do nothing here. A paused system keeps its
// particles frozen.
void PUParticleSystem3D::update(float delta) {
  if (!_isEnabled || _isMarkedForEmission) return;
  if (_state == State::PAUSED) return;
  if (_state == State::RUNNING) {
    forceUpdate(delta);
    return;
  }
  // Stopped: the particles alive die out one frame at a time, then the update ends.
  if (getAliveParticleCount() > 0) {
    forceUpdate(delta);
  } else {
    forceStopParticleSystem();
  }
}

// The rotation offset is computed before _latestOrientation is overwritten below, so it is the
// rotation since the previous frame. Likewise _latestPositionDiff is this frame's movement, which
// makeParticleLocal adds to particles.
void PUParticleSystem3D::forceUpdate(float delta) {
  if (!_emitters.empty()) calulateRotationOffset();
  prepared();
  if (!_emitters.empty()) {
    emitParticles(delta);
    preUpdator(delta);
    updator(delta);
    postUpdator(delta);
  }
  Vec3 derivedPosition = getDerivedPosition();
  _latestPositionDiff = derivedPosition - _latestPosition;
  _latestPosition = derivedPosition;
  _latestOrientation = getDerivedOrientation();
  _timeElapsedSinceStart += delta;
}

// Clones made by fillPools are not node children, so they carry _recordOwner. Other systems walk
// node parents for as long as each parent is a technique.
PUParticleSystem3D* PUParticleSystem3D::effectRoot() {
  if (PUParticleSystem3D* owner = _recordOwner.get()) return owner;
  PUParticleSystem3D* root = this;
  while (auto* parent = dynamic_cast<PUParticleSystem3D*>(root->getParent())) root = parent;
  return root;
}

// When the root has changed since the last take, records charged to the old root are returned
// first. Example with a bound of 1000 and 900 in use: asking for 200 fails and leaves the count
// unchanged, while asking for 100 succeeds.
bool PUParticleSystem3D::takeRecords(unsigned int count) {
  PUParticleSystem3D* root = effectRoot();
  if (root != _recordsFrom.get()) {
    returnRecords();
    _recordsFrom = root;
  }
  // The root's count never exceeds the bound, so the difference does not wrap.
  if (count > MAX_EFFECT_RECORDS - root->_effectRecords) {
    log("PUParticleSystem3D: effect '%s' reached %u records; no more are made", root->getName().c_str(),
        MAX_EFFECT_RECORDS);
    return false;
  }
  root->_effectRecords += count;
  _recordsTaken += count;
  return true;
}

// The min keeps the root's count from dropping below zero if it holds fewer than this system took.
void PUParticleSystem3D::returnRecords() {
  if (PUParticleSystem3D* root = _recordsFrom.get())
    root->_effectRecords -= std::min(_recordsTaken, root->_effectRecords);
  _recordsTaken = 0;
}

// _poolPrepared is cleared so the next prepared call refills the pools from scratch.
void PUParticleSystem3D::releasePools() {
  _particlePool.removeAllDatas();
  // The carried copies give their own records back as they go.
  destroyEmittedPools();
  returnRecords();
  _poolPrepared = false;
}

// Each technique or emitter emitter gets its quota of retained clones, one record each. When the
// effect's record budget runs out, fillPools returns at once, leaving the visual pool unfilled as
// well.
void PUParticleSystem3D::fillPools() {
  PUParticleSystem3D* root = effectRoot();
  for (PUEmitter* emitter : _emitters) {
    if (emitter->getEmitsType() == PUParticle3D::TECHNIQUE) {
      auto* technique = static_cast<PUParticleSystem3D*>(emitter->getEmitsEntityPtr());
      if (!technique) continue;
      // While this template's clone prepares, _preparing is true on the template. A clone emitting
      // the same technique is caught here, as is nesting past MAX_EMISSION_DEPTH.
      if (technique->_preparing || _emissionDepth + 1 > MAX_EMISSION_DEPTH) {
        log("PUParticleSystem3D: technique '%s' emitted inside itself or nested too deep; it emits nothing",
            technique->getName().c_str());
        continue;
      }
      // Keyed by the technique's name; executeEmitParticles reaches it through the emitter's emits
      // name.
      ParticlePool& pool = _emittedSystemParticlePool[technique->getName()];
      for (unsigned int i = 0; i < _emittedSystemQuota; ++i) {
        if (!takeRecords(1)) return;
        PUParticleSystem3D* copy = technique->clone();
        copy->retain();
        // The clone's own pools are charged to this effect's root, since it has no node parent to
        // walk up.
        copy->_recordOwner = root;
        copy->_emissionDepth = _emissionDepth + 1;
        auto* record = new PUParticle3D();
        record->particleType = PUParticle3D::TECHNIQUE;
        record->particleEntity = copy;
        record->copyBehaviours(_behaviourTemplates);
        pool.addData(record);
        // Preparing the clone now fills its pools; the template is flagged meanwhile so a
        // self-emitting technique is detected at the check above.
        copy->_preparing = false;
        technique->_preparing = true;
        copy->prepared();
        technique->_preparing = false;
      }
    } else if (emitter->getEmitsType() == PUParticle3D::EMITTER) {
      auto* emitted = static_cast<PUEmitter*>(emitter->getEmitsEntityPtr());
      if (!emitted) continue;
      ParticlePool& pool = _emittedEmitterParticlePool[emitted->getName()];
      for (unsigned int i = 0; i < _emittedEmitterQuota; ++i) {
        if (!takeRecords(1)) return;
        PUEmitter* copy = emitted->clone();
        copy->retain();
        auto* record = new PUParticle3D();
        record->particleType = PUParticle3D::EMITTER;
        record->particleEntity = copy;
        record->copyBehaviours(_behaviourTemplates);
        pool.addData(record);
      }
    }
  }
  // When the full quota does not fit, only what the root has left is taken; with 800 of a 1000
  // bound used, a quota of 500 becomes 200.
  unsigned int quota = _particleQuota;
  if (!takeRecords(quota)) {
    quota = MAX_EFFECT_RECORDS - effectRoot()->_effectRecords;
    takeRecords(quota);
  }
  for (unsigned int i = 0; i < quota; ++i) {
    auto* record = new PUParticle3D();
    record->copyBehaviours(_behaviourTemplates);
    _particlePool.addData(record);
  }
}

// Runs once per prepare cycle. Pools are filled only while _poolPrepared is false, so records
// survive unPrepared and are reused. Elapsed time and the latest position are reset, so the first
// position difference is near zero.
void PUParticleSystem3D::prepared() {
  if (!_prepared) {
    _preparing = true;
    if (_render) static_cast<PURender*>(_render)->prepare();
    for (PUBehaviour* behaviour : _behaviourTemplates) behaviour->prepare();
    for (PUEmitter* emitter : _emitters) emitter->prepare();
    for (Particle3DAffector* affector : _affectors) static_cast<PUAffector*>(affector)->prepare();
    if (!_poolPrepared) {
      fillPools();
      _poolPrepared = true;
    }
    _preparing = false;
    _prepared = true;
    _timeElapsedSinceStart = 0.0f;
    _latestPosition = getDerivedPosition();
    if (_parentParticleSystem) _particleSystemScaleVelocity = _parentParticleSystem->_particleSystemScaleVelocity;
  }
  // Scale is pushed to every part on each update of a system with emitters.
  if (!_emitters.empty()) notifyRescaled(getDerivedScale());
}

// Only enabled emitters and affectors are unprepared. Records are locked back to inactive but
// kept, and each technique clone is unprepared in turn.
void PUParticleSystem3D::unPrepared() {
  if (!_prepared) return;
  if (_render) static_cast<PURender*>(_render)->unPrepare();
  for (PUBehaviour* behaviour : _behaviourTemplates) behaviour->unPrepare();
  for (PUEmitter* emitter : _emitters) {
    if (emitter->isEnabled()) emitter->unPrepare();
  }
  for (Particle3DAffector* affector : _affectors) {
    if (affector->isEnabled()) static_cast<PUAffector*>(affector)->unPrepare();
  }
  _particlePool.lockAllDatas();
  forEachEmittedEmitter([](PUEmitter* emitter) { emitter->unPrepare(); });
  for (auto& entry : _emittedEmitterParticlePool) entry.second.lockAllDatas();
  forEachEmittedSystem([](PUParticleSystem3D* system) { system->unPrepared(); });
  for (auto& entry : _emittedSystemParticlePool) entry.second.lockAllDatas();
  _prepared = false;
}

void PUParticleSystem3D::emitParticles(float elapsedTime) {
  // An index walk: emission may add emitters through event handlers.
  for (size_t i = 0; i < _emitters.size(); ++i) {
    PUEmitter* emitter = _emitters[i];
    // Emitters marked for emission emit only when driven through emitter records in
    // processParticle.
    if (!emitter->isMarkedForEmission())
      executeEmitParticles(emitter, emitter->calculateRequestedParticles(elapsedTime), elapsedTime);
  }
}

void PUParticleSystem3D::executeEmitParticles(PUEmitter* emitter, unsigned int requested, float elapsedTime) {
  // A stopped system emits nothing new, so its alive particles can fade out.
  if (_state == State::STOPPED) return;
  switch (emitter->getEmitsType()) {
    case PUParticle3D::VISUAL:
      emitParticlesIntoPool(emitter, _particlePool, requested, elapsedTime);
      break;
    case PUParticle3D::EMITTER:
      emitParticlesIntoPool(emitter, _emittedEmitterParticlePool[emitter->getEmitsName()], requested, elapsedTime);
      break;
    case PUParticle3D::TECHNIQUE:
      emitParticlesIntoPool(emitter, _emittedSystemParticlePool[emitter->getEmitsName()], requested, elapsedTime);
      break;
    default:
      break;
  }
}

// Emission times are spread over the frame. With 4 requested over 0.1 s, timeStep is 0.025, and
// particles are pushed 0, 0.025, 0.05 and 0.075 s along their scaled direction. When the pool is
// exhausted, createData gives null and emission stops early.
void PUParticleSystem3D::emitParticlesIntoPool(PUEmitter* emitter, ParticlePool& pool, unsigned int requested,
                                               float elapsedTime) {
  Vec3 scale = getDerivedScale();
  Mat4 rotation;
  Mat4::createRotation(getDerivedOrientation(), &rotation);
  if (requested == 0) return;
  float timePoint = 0.0f;
  float timeStep = elapsedTime / requested;
  for (unsigned int i = 0; i < requested; ++i) {
    auto* particle = static_cast<PUParticle3D*>(pool.createData());
    if (!particle) return;
    particle->timeFraction = 0.0f;
    particle->eventFlags = PUParticle3D::EMITTED;
    particle->frozen = false;
    for (PUBehaviour* behaviour : particle->behaviours) behaviour->initParticleForEmission(particle);
    emitter->initParticleForEmission(particle);
    // The emitter sets directions in the technique's frame; they are turned here by its world
    // orientation.
    rotation.transformVector(&particle->direction);
    rotation.transformVector(&particle->originalDirection);
    for (Particle3DAffector* affector : _affectors) {
      if (affector->isEnabled()) static_cast<PUAffector*>(affector)->initParticleForEmission(particle);
    }
    // An index walk: a listener may emit in turn and register others.
    for (size_t l = 0; l < _listeners.size(); ++l) _listeners[l]->particleEmitted(this, particle);
    Vec3 step(particle->direction.x * scale.x, particle->direction.y * scale.y, particle->direction.z * scale.z);
    particle->position += step * (_particleSystemScaleVelocity * timePoint);
    timePoint += timeStep;
  }
}

void PUParticleSystem3D::preUpdator(float elapsedTime) {
  for (PUEmitter* emitter : _emitters) {
    if (!emitter->isEmitterDone()) emitter->preUpdateEmitter(elapsedTime);
  }
  for (Particle3DAffector* affector : _affectors) {
    if (affector->isEnabled()) static_cast<PUAffector*>(affector)->preUpdateAffector(elapsedTime);
  }
  for (PUObserver* observer : _observers) {
    if (observer->isEnabled()) observer->preUpdateObserver(elapsedTime);
  }
  forEachEmittedEmitter([&](PUEmitter* emitter) { emitter->preUpdateEmitter(elapsedTime); });
  forEachEmittedSystem([&](PUParticleSystem3D* system) { system->preUpdator(elapsedTime); });
}

void PUParticleSystem3D::updator(float elapsedTime) {
  // These flags are shared across all pools, so affectors, the render and observers see "first"
  // once per frame, not once per pool.
  bool firstActiveParticle = true;
  bool firstParticle = true;
  processParticle(_particlePool, firstActiveParticle, firstParticle, elapsedTime);
  for (auto& entry : _emittedEmitterParticlePool)
    processParticle(entry.second, firstActiveParticle, firstParticle, elapsedTime);
  for (auto& entry : _emittedSystemParticlePool)
    processParticle(entry.second, firstActiveParticle, firstParticle, elapsedTime);
}

void PUParticleSystem3D::processParticle(ParticlePool& pool, bool& firstActiveParticle, bool& firstParticle,
                                         float elapsedTime) {
  Vec3 scale = getDerivedScale();
  for (auto* particle = static_cast<PUParticle3D*>(pool.getFirst()); particle;
       particle = static_cast<PUParticle3D*>(pool.getNext())) {
    // A record whose remaining life is under this frame's time expires now. lockLatestData retires
    // it from the pool's active list.
    if (particle->timeToLive < elapsedTime) {
      particle->addEventFlags(PUParticle3D::EXPIRED);
      initParticleForExpiration(particle, elapsedTime);
      pool.lockLatestData();
    } else {
      particle->process(elapsedTime);
      for (PUEmitter* emitter : _emitters) {
        if (emitter->isEnabled() && !emitter->isMarkedForEmission()) emitter->updateEmitter(particle, elapsedTime);
      }
      for (Particle3DAffector* affector : _affectors) {
        if (affector->isEnabled())
          static_cast<PUAffector*>(affector)->process(particle, elapsedTime, firstActiveParticle);
      }
      if (_render) static_cast<PURender*>(_render)->updateRender(particle, elapsedTime, firstActiveParticle);
      // A technique record places its clone at the particle's position and orientation and updates
      // it directly. An emitter record moves its clone and emits into this system's pools.
      if (_isEnabled) {
        if (particle->particleType == PUParticle3D::TECHNIQUE) {
          auto* system = static_cast<PUParticleSystem3D*>(particle->particleEntity);
          system->setPosition3D(particle->position);
          system->setRotationQuat(particle->orientation);
          system->forceUpdate(elapsedTime);
        } else if (particle->particleType == PUParticle3D::EMITTER) {
          auto* emitter = static_cast<PUEmitter*>(particle->particleEntity);
          emitter->setLocalPosition(particle->position);
          executeEmitParticles(emitter, emitter->calculateRequestedParticles(elapsedTime), elapsedTime);
        }
      }
      firstActiveParticle = false;
      // The position from before this frame's motion is kept on the particle.
      particle->latestPosition = particle->position;
      processMotion(particle, elapsedTime, scale);
    }
    for (PUObserver* observer : _observers) {
      if (observer->isEnabled()) observer->updateObserver(particle, elapsedTime, firstParticle);
    }
    // Every flag except EXPIRED is cleared, so EMITTED and other event flags last a single frame.
    particle->eventFlags &= PUParticle3D::EXPIRED;
    particle->timeToLive -= elapsedTime;
    firstParticle = false;
  }
}

// Frozen particles do not move. Locality is tried on particles that were not just emitted, in
// order: parent emitter, then this system, then the parent system.
void PUParticleSystem3D::processMotion(PUParticle3D* particle, float timeElapsed, const Vec3& scale) {
  if (particle->frozen) return;
  if (!particle->hasEventFlags(PUParticle3D::EMITTED)) {
    bool local = particle->parentEmitter && particle->parentEmitter->makeParticleLocal(particle);
    if (!local) local = makeParticleLocal(particle);
    if (!local && _parentParticleSystem) _parentParticleSystem->makeParticleLocal(particle);
  }
  // When the parent keeps local but this system does not, and the render does not rotate with the
  // system, the particle is turned by the parent's rotation since last frame.
  if (_parentParticleSystem && _parentParticleSystem->isKeepLocal() && !_keepLocal && _render &&
      !static_cast<PURender*>(_render)->rotateWithSystem) {
    _parentParticleSystem->rotationOffset(particle->position);
  }
  // A just-emitted particle was already placed in emitParticlesIntoPool, so it does not move this
  // frame.
  if (particle->hasEventFlags(PUParticle3D::EMITTED)) return;
  // Speeds over the set maximum are cut by rescaling the direction to length _maxVelocity.
  if (_maxVelocitySet && particle->calculateVelocity() > _maxVelocity) {
    particle->direction.normalize();
    particle->direction *= _maxVelocity;
  }
  Vec3 step(particle->direction.x * scale.x, particle->direction.y * scale.y, particle->direction.z * scale.z);
  particle->position += step * (_particleSystemScaleVelocity * timeElapsed);
}

// An expiring technique or emitter record unprepares its clone before behaviours and listeners see
// the expiry.
void PUParticleSystem3D::initParticleForExpiration(PUParticle3D* particle, float timeElapsed) {
  if (particle->particleType == PUParticle3D::TECHNIQUE) {
    static_cast<PUParticleSystem3D*>(particle->particleEntity)->unPrepared();
  } else if (particle->particleType == PUParticle3D::EMITTER) {
    static_cast<PUEmitter*>(particle->particleEntity)->unPrepare();
  }
  for (PUBehaviour* behaviour : particle->behaviours) behaviour->initParticleForExpiration(particle, timeElapsed);
  for (size_t l = 0; l < _listeners.size(); ++l) _listeners[l]->particleExpired(this, particle);
}

void PUParticleSystem3D::postUpdator(float elapsedTime) {
  for (PUEmitter* emitter : _emitters) {
    if (emitter->isEnabled()) emitter->postUpdateEmitter(elapsedTime);
  }
  for (Particle3DAffector* affector : _affectors) {
    if (affector->isEnabled()) static_cast<PUAffector*>(affector)->postUpdateAffector(elapsedTime);
  }
  for (PUObserver* observer : _observers) {
    if (observer->isEnabled()) observer->postUpdateObserver(elapsedTime);
  }
  forEachEmittedEmitter([&](PUEmitter* emitter) { emitter->postUpdateEmitter(elapsedTime); });
  forEachEmittedSystem([&](PUParticleSystem3D* system) { system->postUpdator(elapsedTime); });
}

// A null particle counts as handled. Without keep-local it returns false, so the caller tries the
// next owner; otherwise the particle moves with the system's displacement since last frame.
bool PUParticleSystem3D::makeParticleLocal(PUParticle3D* particle) {
  if (!particle) return true;
  if (!_keepLocal) return false;
  particle->position += _latestPositionDiff;
  return true;
}

// Scales the local position per axis, turns it by the world orientation, then adds the world
// position.
Vec3 PUParticleSystem3D::derivedPositionOfPart(const Vec3& position, const Vec3& scale) {
  Mat4 rotation;
  Mat4::createRotation(getDerivedOrientation(), &rotation);
  Vec3 local(position.x * scale.x, position.y * scale.y, position.z * scale.z);
  rotation.transformVector(&local);
  return getDerivedPosition() + local;
}

// Systems marked for emission use their own node position, set from their particle in
// processParticle. Otherwise the world translation sits in m[12], m[13], m[14].
Vec3 PUParticleSystem3D::getDerivedPosition() {
  if (_isMarkedForEmission) return getPosition3D();
  Mat4 world = getNodeToWorldTransform();
  return Vec3(world.m[12], world.m[13], world.m[14]);
}

Quaternion PUParticleSystem3D::getDerivedOrientation() {
  if (_isMarkedForEmission) return getRotationQuat();
  Quaternion rotation;
  getNodeToWorldTransform().decompose(nullptr, &rotation, nullptr);
  return rotation;
}

Vec3 PUParticleSystem3D::getDerivedScale() {
  if (_isMarkedForEmission) return Vec3(getScaleX(), getScaleY(), getScaleZ());
  Vec3 scale;
  getNodeToWorldTransform().decompose(&scale, nullptr, nullptr);
  return scale;
}

// Marked copies rotate about their parent's position. The offset is current orientation times the
// inverse of last frame's, which is this frame's change in rotation.
void PUParticleSystem3D::calulateRotationOffset() {
  if (_isMarkedForEmission) {
    _rotationCentre = _parentParticleSystem ? _parentParticleSystem->getDerivedPosition() : getDerivedPosition();
  } else {
    _rotationCentre = getDerivedPosition();
  }
  Quaternion latest = _latestOrientation;
  latest.inverse();
  _rotationOffset = getDerivedOrientation() * latest;
}

// Turns pos about _rotationCentre by the offset computed in calulateRotationOffset.
void PUParticleSystem3D::rotationOffset(Vec3& pos) {
  Mat4 rotation;
  Mat4::createRotation(_rotationOffset, &rotation);
  Vec3 offset = pos - _rotationCentre;
  rotation.transformVector(&offset);
  pos = _rotationCentre + offset;
}

void PUParticleSystem3D::notifyRescaled(const Vec3& scale) {
  if (_render) _render->notifyRescaled(scale);
  for (PUEmitter* emitter : _emitters) emitter->notifyRescaled(scale);
  for (Particle3DAffector* affector : _affectors) static_cast<PUAffector*>(affector)->notifyRescaled(scale);
  for (PUObserver* observer : _observers) observer->notifyRescaled(scale);
  forEachEmittedEmitter([&](PUEmitter* emitter) { emitter->notifyRescaled(scale); });
  forEachEmittedSystem([&](PUParticleSystem3D* system) { system->notifyRescaled(scale); });
}

// Nothing is drawn while disabled or with no alive particles. Technique clones draw with the same
// transform and flags.
void PUParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!_isEnabled || getAliveParticleCount() <= 0) return;
  if (_render) _render->render(renderer, transform, this);
  forEachEmittedSystem([&](PUParticleSystem3D* system) { system->draw(renderer, transform, flags); });
}

// With zero elapsed time every requested particle starts at its emission point, since timeStep is
// 0.
void PUParticleSystem3D::forceEmission(PUEmitter* emitter, unsigned int requested) {
  if (_isEnabled && emitter) executeEmitParticles(emitter, requested, 0.0f);
}

// Locks every record in every pool back to inactive, without calling expiry hooks or listeners.
void PUParticleSystem3D::clearAllParticles() {
  _particlePool.lockAllDatas();
  for (auto& entry : _emittedEmitterParticlePool) entry.second.lockAllDatas();
  for (auto& entry : _emittedSystemParticlePool) entry.second.lockAllDatas();
}

void PUParticleSystem3D::addEmitter(PUEmitter* emitter) {
  // The back-pointer is set only for a newly added emitter; a duplicate is ignored.
  if (puSystemAddUnique(_emitters, emitter)) emitter->_particleSystem = this;
}

PUEmitter* PUParticleSystem3D::getEmitter(const std::string& name) {
  for (PUEmitter* emitter : _emitters) {
    if (emitter->getName() == name) return emitter;
  }
  return nullptr;
}

void PUParticleSystem3D::removeAllEmitter() {
  // An emitter kept alive elsewhere (a listener, a script) forgets this technique.
  for (PUEmitter* emitter : _emitters) emitter->_particleSystem = nullptr;
  puSystemReleaseAll(_emitters);
}

PUAffector* PUParticleSystem3D::getAffector(const std::string& name) {
  for (Particle3DAffector* affector : _affectors) {
    auto* puAffector = static_cast<PUAffector*>(affector);
    if (puAffector->getName() == name) return puAffector;
  }
  return nullptr;
}

void PUParticleSystem3D::addObserver(PUObserver* observer) {
  if (puSystemAddUnique(_observers, observer)) observer->setParticleSystem(this);
}

PUObserver* PUParticleSystem3D::getObserver(const std::string& name) {
  for (PUObserver* observer : _observers) {
    if (observer->getName() == name) return observer;
  }
  return nullptr;
}

void PUParticleSystem3D::removerAllObserver() {
  for (PUObserver* observer : _observers) observer->setParticleSystem(nullptr);
  puSystemReleaseAll(_observers);
}

void PUParticleSystem3D::addBehaviourTemplate(PUBehaviour* behaviour) {
  if (puSystemAddUnique(_behaviourTemplates, behaviour)) behaviour->setParticleSystem(this);
}

void PUParticleSystem3D::removeAllBehaviourTemplate() { puSystemReleaseAll(_behaviourTemplates); }

// Listeners are not retained; the system and listener each record the other so either side can
// unlink.
void PUParticleSystem3D::addListener(PUListener* listener) {
  if (!listener || std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end()) return;
  _listeners.push_back(listener);
  listener->_listenedSystems.push_back(this);
}

// listeningEnded is called only after both links are cut.
void PUParticleSystem3D::removeListener(PUListener* listener) {
  auto it = std::find(_listeners.begin(), _listeners.end(), listener);
  if (it == _listeners.end()) return;
  _listeners.erase(it);
  puSystemForget(listener->_listenedSystems, this);
  listener->listeningEnded(this);
}

void PUParticleSystem3D::removeAllListener() {
  while (!_listeners.empty()) removeListener(_listeners.back());
}

// Takes effect the next time fillPools runs, after releasePools or on a fresh clone.
void PUParticleSystem3D::setEmittedEmitterQuota(unsigned int quota) {
  if (quota > MAX_EMITTED_EMITTER_QUOTA) {
    log("PUParticleSystem3D: emitted emitter quota %u clamped to %u", quota, MAX_EMITTED_EMITTER_QUOTA);
    quota = MAX_EMITTED_EMITTER_QUOTA;
  }
  _emittedEmitterQuota = quota;
}

void PUParticleSystem3D::setEmittedSystemQuota(unsigned int quota) {
  if (quota > MAX_EMITTED_SYSTEM_QUOTA) {
    log("PUParticleSystem3D: emitted technique quota %u clamped to %u", quota, MAX_EMITTED_SYSTEM_QUOTA);
    quota = MAX_EMITTED_SYSTEM_QUOTA;
  }
  _emittedSystemQuota = quota;
}

void PUParticleSystem3D::setMaxVelocity(float maxVelocity) {
  _maxVelocity = maxVelocity;
  _maxVelocitySet = true;
}

// Locking first moves every record to the inactive list, so each clone retained in fillPools is
// released exactly once before the records are removed.
void PUParticleSystem3D::destroyEmittedPools() {
  for (ParticlePoolMap* pools : {&_emittedEmitterParticlePool, &_emittedSystemParticlePool}) {
    for (auto& entry : *pools) {
      entry.second.lockAllDatas();
      for (Particle3D* record : entry.second.getUnActiveDataList())
        static_cast<PUParticle3D*>(record)->particleEntity->release();
      entry.second.removeAllDatas();
    }
  }
  _emittedEmitterParticlePool.clear();
  _emittedSystemParticlePool.clear();
}

// The target is emptied first, including its pools, so records from earlier clones are returned.
// Affectors and observers are rebuilt by type through their managers and skipped when a manager
// returns null. Listeners are not copied. _prepared is cleared so the copy prepares and fills its
// pools on first use.
void PUParticleSystem3D::copyAttributesTo(PUParticleSystem3D* system) {
  system->removeAllEmitter();
  system->removeAllAffector();
  system->removerAllObserver();
  system->removeAllBehaviourTemplate();
  system->removeAllListener();
  // The carried copies are released as on destruction.
  system->releasePools();

  system->setName(getName());
  system->_state = _state;
  if (_render) system->setRender(static_cast<PURender*>(_render)->clone());
  system->_particleQuota = _particleQuota;
  system->_blend = _blend;
  system->_keepLocal = _keepLocal;
  system->_isEnabled = _isEnabled;

  for (Particle3DAffector* affector : _affectors) {
    auto* source = static_cast<PUAffector*>(affector);
    PUAffector* copy = PUAffectorManager::Instance()->createAffector(source->getAffectorType());
    if (!copy) continue;
    source->copyAttributesTo(copy);
    system->addAffector(copy);
  }
  for (PUEmitter* emitter : _emitters) {
    PUEmitter* copy = emitter->clone();
    system->addEmitter(copy);
  }
  for (PUObserver* observer : _observers) {
    PUObserver* copy = PUObserverManager::Instance()->createObserver(observer->getObserverType());
    if (!copy) continue;
    observer->copyAttributesTo(copy);
    system->addObserver(copy);
  }
  for (PUBehaviour* behaviour : _behaviourTemplates) system->addBehaviourTemplate(behaviour->clone());

  system->_emittedEmitterQuota = _emittedEmitterQuota;
  system->_emittedSystemQuota = _emittedSystemQuota;
  system->_particleSystemScaleVelocity = _particleSystemScaleVelocity;
  system->_defaultWidth = _defaultWidth;
  system->_defaultHeight = _defaultHeight;
  system->_defaultDepth = _defaultDepth;
  system->_maxVelocity = _maxVelocity;
  system->_maxVelocitySet = _maxVelocitySet;
  system->_matName = _matName;
  system->_isMarkedForEmission = _isMarkedForEmission;
  system->_prepared = false;
}

// The copy is autoreleased from create. Child techniques are cloned recursively and added as node
// children.
PUParticleSystem3D* PUParticleSystem3D::clone() {
  PUParticleSystem3D* system = create();
  copyAttributesTo(system);
  for (Node* child : _children) {
    if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child)) system->addChild(technique->clone());
  }
  return system;
}

}  // namespace kite
