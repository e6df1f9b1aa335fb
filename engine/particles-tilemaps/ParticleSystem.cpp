/*
 * Simulates a pool of particles and hands each live one to updateQuadWithParticle for drawing.
 * Initialisation allocates the pool and reads emitter settings from a property-list dictionary,
 * including a texture file or an embedded compressed image. onEnter schedules update, which emits
 * new particles at the emission rate and ages and moves the live ones in gravity or radius mode.
 * Dead particles are compacted by copying the last live record into their slot. Under a
 * ParticleBatchNode each record keeps an atlasSlot so its quad can be disabled in the shared
 * atlas; otherwise postStep runs after each update.
 */
#include "particles-tilemaps/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "app/Director.h"
#include "foundation/Base64.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/TGAlib.h"
#include "foundation/Vec4.h"
#include "foundation/ZipUtils.h"
#include "particles-tilemaps/ParticleBatchNode.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Upper bound on every system's capacity, shared across the process. setMaxTotalParticles clamps
// negative values to 0.
int g_maxTotalParticles = 100000;
// Embedded texture images inflate to at most this.
constexpr ssize_t kMaxEmbeddedImageBytes = 16 * 1024 * 1024;

// One draw in [-1, 1) from the process-wide generator.
float randomMinus1To1() { return 2.0f * (static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX)) - 1.0f; }

// Keeps colour channels within 0 to 1.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v < 1.0f ? v : 1.0f); }

}  // namespace

void ParticleSystem::setMaxTotalParticles(int count) { g_maxTotalParticles = std::max(0, count); }
int ParticleSystem::getMaxTotalParticles() { return g_maxTotalParticles; }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  auto* system = new (std::nothrow) ParticleSystem();
  if (!system) return nullptr;
  if (!system->initWithFile(plistFile)) {
    delete system;
    return nullptr;
  }
  system->autorelease();
  return system;
}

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

// The default capacity is 150 particles.
bool ParticleSystem::init() { return initWithTotalParticles(150); }

// Refuses counts outside 0 to the shared maximum. The new pool replaces the old one only after
// allocation succeeds, so a failure leaves the previous pool in place. On success the live count,
// blend, position type, emitter mode and auto-removal are reset.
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
  // The allocated size bounds setTotalParticles, which can shrink the capacity but never raise it
  // past the pool.
  _allocatedCount = numberOfParticles;
  _particleCount = 0;
  // Under a batch node each record's atlas slot starts at its own index.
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

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  FileUtils* files = FileUtils::getInstance();
  // The full path is kept and later forms part of the cache key for an embedded texture.
  _plistPath = files->fullPathForFilename(plistFile);
  ValueMap dictionary = files->getValueMapFromFile(_plistPath);
  // Read on as an empty list: a system of capacity 0 that never emits.
  if (dictionary.empty()) log("ParticleSystem: \"%s\" reads as no property list", plistFile.c_str());
  // The folder part with its trailing slash is passed on to resolve the texture name. For example,
  // "fx/fire.plist" gives "fx/", and a bare file name gives an empty folder.
  const size_t slash = plistFile.rfind('/');
  const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
  return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary) { return initWithDictionary(dictionary, ""); }

bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname) {
  auto& d = dictionary;
  // The pool is made first, so a failed capacity stops the read before any other field changes.
  if (!initWithTotalParticles(d["maxParticles"].asInt())) return false;
  _configName = d["configName"].asString();
  // A non-empty configName selects a different way of reading the blend source and some radius
  // values.
  const bool configured = !_configName.empty();
  _angle = d["angle"].asFloat();
  _angleVar = d["angleVariance"].asFloat();
  _duration = d["duration"].asFloat();
  if (configured) {
    const float source = d["blendFuncSource"].asFloat();
    // The source factor, read as a float, is kept only when it lies strictly between 0 and 2^32,
    // so the cast to uint32_t stays in range. Anything else becomes 0.
    _blendFunc.src = source > 0.0f && source < 4294967296.0f ? static_cast<uint32_t>(source) : 0u;
  } else {
    _blendFunc.src = static_cast<uint32_t>(d["blendFuncSource"].asInt());
  }
  _blendFunc.dst = static_cast<uint32_t>(d["blendFuncDestination"].asInt());

  auto color = [&d](const char* prefix) {
    const std::string p(prefix);
    return Color4F(d[p + "Red"].asFloat(), d[p + "Green"].asFloat(), d[p + "Blue"].asFloat(), d[p + "Alpha"].asFloat());
  };
  _startColor = color("startColor");
  _startColorVar = color("startColorVariance");
  _endColor = color("finishColor");
  _endColorVar = color("finishColorVariance");

  _startSize = d["startParticleSize"].asFloat();
  _startSizeVar = d["startParticleSizeVariance"].asFloat();
  _endSize = d["finishParticleSize"].asFloat();
  _endSizeVar = d["finishParticleSizeVariance"].asFloat();
  const float x = d["sourcePositionx"].asFloat();
  const float y = d["sourcePositiony"].asFloat();
  // The list's source position becomes the node's position.
  setPosition(x, y);
  _posVar.x = d["sourcePositionVariancex"].asFloat();
  _posVar.y = d["sourcePositionVariancey"].asFloat();
  _startSpin = d["rotationStart"].asFloat();
  _startSpinVar = d["rotationStartVariance"].asFloat();
  _endSpin = d["rotationEnd"].asFloat();
  _endSpinVar = d["rotationEndVariance"].asFloat();

  const int mode = d["emitterType"].asInt();
  if (mode == static_cast<int>(EmitterMode::Gravity)) {
    _emitterMode = EmitterMode::Gravity;
    _gravity.x = d["gravityx"].asFloat();
    _gravity.y = d["gravityy"].asFloat();
    _speed = d["speed"].asFloat();
    _speedVar = d["speedVariance"].asFloat();
    _radialAccel = d["radialAcceleration"].asFloat();
    _radialAccelVar = d["radialAccelVariance"].asFloat();
    _tangentialAccel = d["tangentialAcceleration"].asFloat();
    _tangentialAccelVar = d["tangentialAccelVariance"].asFloat();
    _rotationIsDir = d["rotationIsDir"].asBool();
  } else if (mode == static_cast<int>(EmitterMode::Radius)) {
    _emitterMode = EmitterMode::Radius;
    // When configName is set, these radius values are read as ints and then converted to float.
    auto number = [&d, configured](const char* key) {
      return configured ? static_cast<float>(d[key].asInt()) : d[key].asFloat();
    };
    _startRadius = number("maxRadius");
    _startRadiusVar = d["maxRadiusVariance"].asFloat();
    _endRadius = number("minRadius");
    // minRadiusVariance is optional and defaults to 0.
    auto it = d.find("minRadiusVariance");
    _endRadiusVar = it != d.end() ? it->second.asFloat() : 0.0f;
    _rotatePerSecond = number("rotatePerSecond");
    _rotatePerSecondVar = d["rotatePerSecondVariance"].asFloat();
  } else {
    // Any other emitter type fails initialisation even though the pool was already made.
    log("ParticleSystem: emitter type %d is neither 0 nor 1", mode);
    return false;
  }

  _life = d["particleLifespan"].asFloat();
  _lifeVar = d["particleLifespanVariance"].asFloat();
  // For example, 200 particles with a lifespan of 4 give 50 per second, so the pool refills over
  // one lifespan.
  _emissionRate = static_cast<float>(_totalParticles) / _life;

  // Under a batch node, the texture, premultiplied opacity and the flip flag are all left
  // untouched.
  if (!_batchNode) {
    _opacityModifyRGB = false;
    if (!readTexture(d, dirname)) return false;
    auto it = d.find("yCoordFlipped");
    // The flip flag defaults to 1 and scales vertical movement in update.
    _yCoordFlipped = it != d.end() ? it->second.asInt() : 1;
  }
  return true;
}

// Resolves the texture name against the list's folder. A name whose folder differs from dirname
// keeps only its file name, placed under dirname, and a bare name is prefixed with dirname. For
// example, dirname "fx/" with "art/spot.png" gives "fx/spot.png".
bool ParticleSystem::readTexture(ValueMap& d, const std::string& dirname) {
  std::string textureName = d["textureFileName"].asString();
  const size_t slash = textureName.rfind('/');
  if (slash != std::string::npos) {
    if (!dirname.empty() && textureName.compare(0, slash + 1, dirname) != 0) {
      textureName = dirname + textureName.substr(slash + 1);
    }
  } else if (!dirname.empty() && !textureName.empty()) {
    textureName = dirname + textureName;
  }

  // The part that comes from the file must stay within the list's folder.
  const bool underDir = !dirname.empty() && textureName.compare(0, dirname.size(), dirname) == 0;
  // Only the part after dirname goes through the isContainedRelativePath check.
  const std::string ownPart = underDir ? textureName.substr(dirname.size()) : textureName;
  auto embedded = d.find("textureImageData");
  const bool hasEmbedded = embedded != d.end() && !embedded->second.asString().empty();
  FileUtils* files = FileUtils::getInstance();
  bool loaded = false;
  if (!textureName.empty()) {
    if (!FileUtils::isContainedRelativePath(ownPart)) {
      log("ParticleSystem: texture name \"%s\" leaves its folder; refused", textureName.c_str());
    } else if (hasEmbedded && !files->isFileExist(files->fullPathForFilename(textureName))) {
      // The embedded image stands in for a missing file without a notice.
    } else {
      // The popup-notify setting is switched off around addImage and restored to its previous
      // value afterward.
      const bool popup = files->isPopupNotify();
      files->setPopupNotify(false);
      Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureName);
      files->setPopupNotify(popup);
      if (texture) {
        setTexture(texture);
        loaded = true;
      }
    }
  }
  // A texture loaded from a file takes precedence over embedded data.
  if (loaded) return true;

  // Having neither a file nor embedded data still succeeds, leaving the system without a texture.
  if (!hasEmbedded) return true;
  const std::string data = embedded->second.asString();

  // The cache key combines the list's full path and the texture name.
  const std::string key = _plistPath + textureName;
  TextureCache* cache = Director::getInstance()->getTextureCache();
  unsigned char* decoded = nullptr;
  const int decodedLength =
      base64Decode(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()), &decoded);
  if (!decoded) {
    log("ParticleSystem: embedded texture is not base64");
    return false;
  }
  unsigned char* inflated = nullptr;
  ssize_t inflatedLength = 0;
  const int status = ZipUtils::inflateMemoryWithHint(decoded, decodedLength, &inflated, &inflatedLength, 256 * 1024,
                                                     kMaxEmbeddedImageBytes + 1);
  std::free(decoded);
  // Refuses a non-zero status, an empty result or output beyond 16 MiB, freeing the inflated
  // buffer in each case.
  if (status != 0 || !inflated || inflatedLength <= 0 || inflatedLength > kMaxEmbeddedImageBytes) {
    std::free(inflated);
    log("ParticleSystem: embedded texture does not inflate to at most %zd bytes", kMaxEmbeddedImageBytes);
    return false;
  }
  auto* image = new (std::nothrow) Image();
  // The pixel count is capped by KT_MAX_IMAGE_PIXELS, and width times height is computed in 64
  // bits.
  const bool ok = image && image->initWithImageData(inflated, inflatedLength) &&
                  int64_t(image->getWidth()) * image->getHeight() <= KT_MAX_IMAGE_PIXELS;
  std::free(inflated);
  if (!ok) {
    if (image) image->release();
    log("ParticleSystem: embedded texture is no image");
    return false;
  }
  Texture2D* texture = cache->addImage(image, key);
  image->release();
  // A null texture from the cache still counts as success.
  if (texture) setTexture(texture);
  return true;
}

// Updates run only while the node is in a running scene, at priority 1. onExit stops them before
// the base exit.
void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

// Returns false without changes when isFull reports true. Otherwise it initialises the record just
// past the live ones.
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
  // An end size of -1 keeps the particle at its start size throughout its life.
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

  // Free records the emitter's world position and Relative its local position. Any other type
  // leaves startPosition as the record already held it.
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
    // Rotation follows the direction of travel, given as negated degrees of the velocity's angle.
    if (_rotationIsDir) p->rotation = std::atan2(p->velocity.y, p->velocity.x) * -kRadToDeg;
  } else {
    const float startRadius = _startRadius + _startRadiusVar * randomMinus1To1();
    const float endRadius = _endRadius + _endRadiusVar * randomMinus1To1();
    p->radius = startRadius;
    // An end radius of -1 keeps the radius constant.
    p->deltaRadius = _endRadius == -1.0f ? 0.0f : (endRadius - startRadius) / life;
    p->angle = theta;
    p->angularSpeed = (_rotatePerSecond + _rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
  }
}

// Setting elapsed to the duration marks the run as finished. Live particles keep ageing until they
// die.
void ParticleSystem::stopSystem() {
  _active = false;
  _elapsed = _duration;
  _emitCounter = 0.0f;
}

// Live particles get zero life, so the next update removes them, and emission restarts from zero
// elapsed time.
void ParticleSystem::resetSystem() {
  _active = true;
  _elapsed = 0.0f;
  for (int i = 0; i < _particleCount; ++i) _particles[i].remainingLife = 0.0f;
  _quadCursor = _particleCount;
}

// dt accumulates while the pool has room, and one particle is added for each full 1/rate of
// accumulated time. For example, a rate of 50 gives an interval of 0.02 s, so a dt of 0.05 adds
// two particles and leaves 0.01.
void ParticleSystem::update(float dt) {
  if (_active && _emissionRate != 0.0f) {
    const float rate = 1.0f / _emissionRate;
    if (_particleCount < _totalParticles) _emitCounter += dt;
    while (_particleCount < _totalParticles && _emitCounter > rate) {
      addParticle();
      _emitCounter -= rate;
    }
    _elapsed += dt;
    // A duration of -1 emits forever. Otherwise emission stops once elapsed time passes the
    // duration.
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

  // The cursor advances only past live particles, so it ends equal to the number of quads written
  // this frame.
  while (_quadCursor < _particleCount) {
    sParticle* p = &_particles[_quadCursor];
    p->remainingLife -= dt;
    if (p->remainingLife > 0.0f) {
      if (_emitterMode == EmitterMode::Gravity) {
        Vec2 radial = Vec2::ZERO;
        // The radial direction points from the emitter origin to the particle. At the origin it
        // stays zero instead of normalising a zero vector.
        if (p->position.x != 0.0f || p->position.y != 0.0f) radial = p->position.getNormalized();
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = radial * p->radialAccel + tangential * p->tangentialAccel + _gravity;
        p->velocity += accel * dt;
        // The list's flip flag multiplies the movement, so a value of -1 reverses it, and the same
        // applies to vertical movement.
        p->position += p->velocity * dt * static_cast<float>(_yCoordFlipped);
      } else {
        p->angle += p->angularSpeed * dt;
        p->radius += p->deltaRadius * dt;
        // In radius mode the particle circles the origin at its current angle and radius.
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
      // Free mode subtracts how far the emitter has moved since the particle was born, measured in
      // node space, so the particle stays where it was emitted in the world. Relative mode does
      // the same using parent-space positions.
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
      // The batch node draws with its own transform.
      if (_batchNode) drawPosition += _position;
      updateQuadWithParticle(p, drawPosition);
      ++_quadCursor;
    } else {
      // A dead particle is overwritten by the last live record, and the cursor stays in place so
      // the moved record is checked next. Under a batch node the dead quad is collapsed, and its
      // slot goes to the record now past the end, so each live record keeps its own slot.
      const uint32_t slot = p->atlasSlot;
      if (_quadCursor != _particleCount - 1) *p = _particles[_particleCount - 1];
      if (_batchNode) {
        _batchNode->disableParticle(_atlasIndex + static_cast<int>(slot));
        _particles[_particleCount - 1].atlasSlot = slot;
      }
      --_particleCount;
      // With auto-removal, the last death unschedules the update and removes the system from its
      // parent. The method returns at once so nothing more runs after the removal.
      if (_particleCount == 0 && _autoRemoveOnFinish) {
        unscheduleUpdate();
        if (Node* parent = getParent()) parent->removeChild(this, true);
        return;
      }
    }
  }

  // Batched systems skip postStep because their quads already live in the batch node's atlas.
  if (isVisible() && !_batchNode) postStep();
}

void ParticleSystem::updateWithNoTime() { update(0.0f); }
void ParticleSystem::updateQuadWithParticle(sParticle*, const Vec2&) {}
void ParticleSystem::postStep() {}

// Out-of-range counts are clamped to the allocated pool. For example, 200 on a pool of 150 becomes
// 150.
void ParticleSystem::setTotalParticles(int count) {
  if (count < 0 || count > _allocatedCount) {
    log("ParticleSystem::setTotalParticles: %d is outside the pool of %d; clamped", count, _allocatedCount);
    count = std::clamp(count, 0, _allocatedCount);
  }
  _totalParticles = count;
}

// Joining a batch node resets the slots to 0 up to total minus 1, while leaving one keeps them.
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

// Only the premultiplied default reacts to the texture. A premultiplied texture turns on
// opacity-modifies-RGB, and any other texture switches the blend to non-premultiplied. Custom
// blends are kept.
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

// An equal blend is ignored. A change reapplies the texture rule, so the premultiplied blend set
// on a non-premultiplied texture ends up non-premultiplied.
void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
  if (_blendFunc.src == blendFunc.src && _blendFunc.dst == blendFunc.dst) return;
  _blendFunc = blendFunc;
  updateBlendFunc();
}

bool ParticleSystem::isBlendAdditive() const {
  return _blendFunc.src == BlendFunc::ADDITIVE.src && _blendFunc.dst == BlendFunc::ADDITIVE.dst;
}

// Turning additive off picks premultiplied unless the texture set lacks premultiplied alpha.
// Unlike setBlendFunc, this leaves opacity-modifies-RGB as it was.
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
