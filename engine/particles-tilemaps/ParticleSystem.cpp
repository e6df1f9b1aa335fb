#include "particles-tilemaps/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Vec4.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

int g_maxTotalParticles = 100000;

// One draw in [-1, 1) from the process-wide generator.
float randomMinus1To1() { return 2.0f * (static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX)) - 1.0f; }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v < 1.0f ? v : 1.0f); }

}  // namespace

void ParticleSystem::setMaxTotalParticles(int count) { g_maxTotalParticles = std::max(0, count); }
int ParticleSystem::getMaxTotalParticles() { return g_maxTotalParticles; }

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
  auto* system = new (std::nothrow) ParticleSystem();
  if (!system) return nullptr;
  if (!system->initWithTotalParticles(numberOfParticles)) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
  std::free(_particles);
  if (_texture) _texture->release();
}

bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
  if (numberOfParticles < 0 || numberOfParticles > g_maxTotalParticles) {
    log("ParticleSystem: capacity %d is outside 0..%d; refused", numberOfParticles, g_maxTotalParticles);
    return false;
  }
  // One record more than asked, so a capacity of 0 still gets a valid pool.
  auto* pool = static_cast<sParticle*>(std::calloc(static_cast<size_t>(numberOfParticles) + 1, sizeof(sParticle)));
  if (!pool) {
    log("ParticleSystem: no memory for %d particles", numberOfParticles);
    return false;
  }
  std::free(_particles);
  _particles = pool;
  _totalParticles = numberOfParticles;
  _allocatedCount = numberOfParticles;
  _particleCount = 0;
  if (_batchNode) {
    for (int i = 0; i < _totalParticles; ++i) _particles[i].atlasSlot = static_cast<uint32_t>(i);
  }
  _active = true;
  _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  _positionType = PositionType::Free;
  _emitterMode = EmitterMode::Gravity;
  _autoRemoveOnFinish = false;
  return true;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

bool ParticleSystem::addParticle() {
  if (isFull()) return false;
  initParticle(&_particles[_particleCount]);
  ++_particleCount;
  return true;
}

void ParticleSystem::initParticle(sParticle* p) {
  p->remainingLife = std::max(0.0f, _life + _lifeVar * randomMinus1To1());
  p->position.x = _sourcePosition.x + _posVar.x * randomMinus1To1();
  p->position.y = _sourcePosition.y + _posVar.y * randomMinus1To1();

  Color4F start;
  start.r = clamp01(_startColor.r + _startColorVar.r * randomMinus1To1());
  start.g = clamp01(_startColor.g + _startColorVar.g * randomMinus1To1());
  start.b = clamp01(_startColor.b + _startColorVar.b * randomMinus1To1());
  start.a = clamp01(_startColor.a + _startColorVar.a * randomMinus1To1());
  Color4F end;
  end.r = clamp01(_endColor.r + _endColorVar.r * randomMinus1To1());
  end.g = clamp01(_endColor.g + _endColorVar.g * randomMinus1To1());
  end.b = clamp01(_endColor.b + _endColorVar.b * randomMinus1To1());
  end.a = clamp01(_endColor.a + _endColorVar.a * randomMinus1To1());
  const float life = p->remainingLife;
  p->color = start;
  p->deltaColor.r = (end.r - start.r) / life;
  p->deltaColor.g = (end.g - start.g) / life;
  p->deltaColor.b = (end.b - start.b) / life;
  p->deltaColor.a = (end.a - start.a) / life;

  const float startSize = std::max(0.0f, _startSize + _startSizeVar * randomMinus1To1());
  p->size = startSize;
  if (_endSize == -1.0f) {
    p->deltaSize = 0.0f;
  } else {
    const float endSize = std::max(0.0f, _endSize + _endSizeVar * randomMinus1To1());
    p->deltaSize = (endSize - startSize) / life;
  }

  const float startSpin = _startSpin + _startSpinVar * randomMinus1To1();
  const float endSpin = _endSpin + _endSpinVar * randomMinus1To1();
  p->rotation = startSpin;
  p->deltaRotation = (endSpin - startSpin) / life;

  if (_positionType == PositionType::Free) {
    p->startPosition = convertToWorldSpace(Vec2::ZERO);
  } else if (_positionType == PositionType::Relative) {
    p->startPosition = getPosition();
  }

  const float theta = (_angle + _angleVar * randomMinus1To1()) * kDegToRad;
  if (_emitterMode == EmitterMode::Gravity) {
    const float speed = _speed + _speedVar * randomMinus1To1();
    p->velocity = Vec2(std::cos(theta) * speed, std::sin(theta) * speed);
    p->radialAccel = _radialAccel + _radialAccelVar * randomMinus1To1();
    p->tangentialAccel = _tangentialAccel + _tangentialAccelVar * randomMinus1To1();
    if (_rotationIsDir) p->rotation = std::atan2(p->velocity.y, p->velocity.x) * -kRadToDeg;
  } else {
    const float startRadius = _startRadius + _startRadiusVar * randomMinus1To1();
    const float endRadius = _endRadius + _endRadiusVar * randomMinus1To1();
    p->radius = startRadius;
    p->deltaRadius = _endRadius == -1.0f ? 0.0f : (endRadius - startRadius) / life;
    p->angle = theta;
    p->angularSpeed = (_rotatePerSecond + _rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
  }
}

void ParticleSystem::stopSystem() {
  _active = false;
  _elapsed = _duration;
  _emitCounter = 0.0f;
}

void ParticleSystem::resetSystem() {
  _active = true;
  _elapsed = 0.0f;
  for (int i = 0; i < _particleCount; ++i) _particles[i].remainingLife = 0.0f;
  _quadCursor = _particleCount;
}

void ParticleSystem::update(float dt) {
  if (_active && _emissionRate != 0.0f) {
    const float rate = 1.0f / _emissionRate;
    if (_particleCount < _totalParticles) _emitCounter += dt;
    while (_particleCount < _totalParticles && _emitCounter > rate) {
      addParticle();
      _emitCounter -= rate;
    }
    _elapsed += dt;
    if (_duration != -1.0f && _duration < _elapsed) stopSystem();
  }

  _quadCursor = 0;
  Vec2 currentPosition = Vec2::ZERO;
  if (_positionType == PositionType::Free) {
    currentPosition = convertToWorldSpace(Vec2::ZERO);
  } else if (_positionType == PositionType::Relative) {
    currentPosition = getPosition();
  }
  const Mat4 worldToNode = getWorldToNodeTransform();

  while (_quadCursor < _particleCount) {
    sParticle* p = &_particles[_quadCursor];
    p->remainingLife -= dt;
    if (p->remainingLife > 0.0f) {
      if (_emitterMode == EmitterMode::Gravity) {
        Vec2 radial = Vec2::ZERO;
        if (p->position.x != 0.0f || p->position.y != 0.0f) radial = p->position.getNormalized();
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = radial * p->radialAccel + tangential * p->tangentialAccel + _gravity;
        p->velocity += accel * dt;
        p->position += p->velocity * dt * static_cast<float>(_yCoordFlipped);
      } else {
        p->angle += p->angularSpeed * dt;
        p->radius += p->deltaRadius * dt;
        p->position.x = -std::cos(p->angle) * p->radius;
        p->position.y = -std::sin(p->angle) * p->radius * static_cast<float>(_yCoordFlipped);
      }
      p->color.r += p->deltaColor.r * dt;
      p->color.g += p->deltaColor.g * dt;
      p->color.b += p->deltaColor.b * dt;
      p->color.a += p->deltaColor.a * dt;
      p->size = std::max(0.0f, p->size + p->deltaSize * dt);
      p->rotation += p->deltaRotation * dt;

      Vec2 drawPosition = p->position;
      if (_positionType == PositionType::Free) {
        Vec4 now;
        Vec4 born;
        worldToNode.transformVector(Vec4(currentPosition.x, currentPosition.y, 0.0f, 1.0f), &now);
        worldToNode.transformVector(Vec4(p->startPosition.x, p->startPosition.y, 0.0f, 1.0f), &born);
        drawPosition.x = p->position.x - (now.x - born.x);
        drawPosition.y = p->position.y - (now.y - born.y);
      } else if (_positionType == PositionType::Relative) {
        drawPosition = p->position - (currentPosition - p->startPosition);
      }
      updateQuadWithParticle(p, drawPosition);
      ++_quadCursor;
    } else {
      const uint32_t slot = p->atlasSlot;
      if (_quadCursor != _particleCount - 1) *p = _particles[_particleCount - 1];
      if (_batchNode) _particles[_particleCount - 1].atlasSlot = slot;
      --_particleCount;
      if (_particleCount == 0 && _autoRemoveOnFinish) {
        unscheduleUpdate();
        if (Node* parent = getParent()) parent->removeChild(this, true);
        return;
      }
    }
  }

  if (isVisible() && !_batchNode) postStep();
}

void ParticleSystem::updateWithNoTime() { update(0.0f); }
void ParticleSystem::updateQuadWithParticle(sParticle*, const Vec2&) {}
void ParticleSystem::postStep() {}

void ParticleSystem::setTotalParticles(int count) {
  if (count < 0 || count > _allocatedCount) {
    log("ParticleSystem::setTotalParticles: %d is outside the pool of %d; clamped", count, _allocatedCount);
    count = std::clamp(count, 0, _allocatedCount);
  }
  _totalParticles = count;
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
  if (_batchNode == batchNode) return;
  _batchNode = batchNode;
  if (batchNode) {
    for (int i = 0; i < _totalParticles; ++i) _particles[i].atlasSlot = static_cast<uint32_t>(i);
  }
}

void ParticleSystem::setTexture(Texture2D* texture) {
  if (_texture == texture) return;
  if (texture) texture->retain();
  if (_texture) _texture->release();
  _texture = texture;
  updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
  if (!_texture) return;
  _opacityModifyRGB = false;
  if (_blendFunc.src == BlendFunc::ALPHA_PREMULTIPLIED.src && _blendFunc.dst == BlendFunc::ALPHA_PREMULTIPLIED.dst) {
    if (_texture->hasPremultipliedAlpha()) {
      _opacityModifyRGB = true;
    } else {
      _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
  }
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
  if (_blendFunc.src == blendFunc.src && _blendFunc.dst == blendFunc.dst) return;
  _blendFunc = blendFunc;
  updateBlendFunc();
}

bool ParticleSystem::isBlendAdditive() const {
  return _blendFunc.src == BlendFunc::ADDITIVE.src && _blendFunc.dst == BlendFunc::ADDITIVE.dst;
}

void ParticleSystem::setBlendAdditive(bool additive) {
  if (additive) {
    _blendFunc = BlendFunc::ADDITIVE;
  } else if (!_texture || _texture->hasPremultipliedAlpha()) {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  } else {
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  }
}

}  // namespace kite
