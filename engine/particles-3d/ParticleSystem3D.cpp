/*
 * Implements the base particle system node: a stopped, running or paused state, a retained
 * emitter, render and affector list, and an update that passes each active record to the emitter
 * and then to every affector in order. Start and stop also schedule or unschedule the update and
 * show or hide the render. Pause and resume only change the state, so a paused system stays
 * scheduled but update returns early. The base emitter, affector and alive count do nothing.
 */
#include "particles-3d/ParticleSystem3D.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "particles-3d/Particle3DRender.h"

namespace kite {

void Particle3DEmitter::updateEmitter(Particle3D*, float) {}
void Particle3DEmitter::emit(int) {}
void Particle3DAffector::updateAffector(Particle3D*, float) {}

ParticleSystem3D::ParticleSystem3D() = default;

ParticleSystem3D::~ParticleSystem3D() {
  ScriptEngineManager::sendObjectGone(&_particlePool);  // script values of the pool read as no object
  removeAllAffector();
  KT_SAFE_RELEASE_NULL(_emitter);
  KT_SAFE_RELEASE_NULL(_render);
  _particlePool.lockAllDatas();
  // The records belong to whoever filled the pool; only the lists go.
  _particlePool = ParticlePool();
}

void ParticleSystem3D::startParticleSystem() {
  // Repeated starts do nothing, so notifyStart and scheduleUpdate run once per start; starting a
  // paused system runs them again.
  if (_state == State::RUNNING) return;
  if (_render) _render->notifyStart();
  scheduleUpdate();
  _state = State::RUNNING;
}

void ParticleSystem3D::stopParticleSystem() {
  if (_state == State::STOPPED) return;
  if (_render) _render->notifyStop();
  unscheduleUpdate();
  _state = State::STOPPED;
}

void ParticleSystem3D::pauseParticleSystem() {
  // Only a running system pauses; pausing a stopped one leaves it stopped.
  if (_state == State::RUNNING) _state = State::PAUSED;
}

void ParticleSystem3D::resumeParticleSystem() {
  if (_state == State::PAUSED) _state = State::RUNNING;
}

int ParticleSystem3D::getAliveParticleCount() const { return 0; }

void ParticleSystem3D::update(float delta) {
  if (_state != State::RUNNING) return;
  // The cursor walk lets a call free the current record with lockLatestData partway through
  // without breaking the loop.
  for (Particle3D* particle = _particlePool.getFirst(); particle; particle = _particlePool.getNext()) {
    if (_emitter) _emitter->updateEmitter(particle, delta);
    for (Particle3DAffector* affector : _affectors) affector->updateAffector(particle, delta);
  }
}

void ParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
  // Draws only when the alive count is non-zero and a render is set; the base alive count is
  // always 0.
  if (getAliveParticleCount() != 0 && _render) _render->render(renderer, transform, this);
}

void ParticleSystem3D::setBlendFunc(const BlendFunc& blendFunc) { _blend = blendFunc; }

const BlendFunc& ParticleSystem3D::getBlendFunc() const { return _blend; }

void ParticleSystem3D::setEmitter(Particle3DEmitter* emitter) {
  // Without this check, setting the same emitter again would release it first and could destroy it
  // before it is retained.
  if (_emitter == emitter) return;
  KT_SAFE_RELEASE(_emitter);
  if (emitter) {
    emitter->_particleSystem = this;
    emitter->retain();
  }
  _emitter = emitter;
}

void ParticleSystem3D::setRender(Particle3DRender* render) {
  if (_render == render) return;
  KT_SAFE_RELEASE(_render);
  if (render) {
    render->_particleSystem = this;
    render->retain();
  }
  _render = render;
}

void ParticleSystem3D::addAffector(Particle3DAffector* affector) {
  // Null and an affector already in the list are ignored, so each affector is retained once and
  // released once.
  if (!affector || std::find(_affectors.begin(), _affectors.end(), affector) != _affectors.end()) return;
  affector->_particleSystem = this;
  affector->retain();
  _affectors.push_back(affector);
}

void ParticleSystem3D::removeAffector(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _affectors.size()) {
    log("ParticleSystem3D::removeAffector: index %d outside the %zu affectors", index, _affectors.size());
    return;
  }
  // The list held one reference, which is released before the entry is erased.
  _affectors[index]->release();
  _affectors.erase(_affectors.begin() + index);
}

void ParticleSystem3D::removeAllAffector() {
  for (Particle3DAffector* affector : _affectors) affector->release();
  _affectors.clear();
}

void ParticleSystem3D::setParticleQuota(unsigned int quota) {
  // For example, a quota of 100000 becomes 65536, with a log line.
  if (quota > MAX_PARTICLE_QUOTA) {
    log("ParticleSystem3D: particle quota %u clamped to %u", quota, MAX_PARTICLE_QUOTA);
    quota = MAX_PARTICLE_QUOTA;
  }
  _particleQuota = quota;
}

Particle3DAffector* ParticleSystem3D::getAffector(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _affectors.size()) return nullptr;
  return _affectors[index];
}

}  // namespace kite
