/*
 * Draws each live particle by visiting one sprite from a pool of retained 3D sprites. Each sprite
 * is placed at the particle's position with the system's rotation times the particle's
 * orientation, and scaled so the model's bounding box matches the particle's width, height and
 * depth. The sprites are made at the first draw, one per quota slot; if none load, the render
 * hides itself. Particles beyond the sprite count are not drawn.
 */
#include "particles-3d/PUParticle3DModelRender.h"

#include <algorithm>
#include <new>

#include "3d/Sprite3D.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "nodes/AABB.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/ParticleSystem3D.h"

namespace kite {

namespace {
// Particle colours may leave [0, 1] (affectors, scripts); they saturate.
uint8_t colourByte(float component) {
  // Out-of-range colours saturate: a component of 1.2 becomes 255 and -0.1 becomes 0.
  return static_cast<uint8_t>(utils::truncateToRange(component * 255.0, 0, 255));
}
}  // namespace

PUParticle3DModelRender* PUParticle3DModelRender::create(const std::string& modelFile, const std::string& texFile) {
  auto* render = new (std::nothrow) PUParticle3DModelRender();
  if (!render) return nullptr;
  render->_modelFile = modelFile;
  render->_texFile = texFile;
  render->autorelease();
  return render;
}

PUParticle3DModelRender::~PUParticle3DModelRender() {
  for (Sprite3D* sprite : _spriteList) sprite->release();
}

bool PUParticle3DModelRender::makeSprites(ParticleSystem3D* particleSystem) {
  // One sprite per quota slot, so a quota of 500 tries up to 500 loads of the same file.
  const unsigned int quota = particleSystem->getParticleQuota();
  for (unsigned int i = 0; i < quota; ++i) {
    Sprite3D* sprite = Sprite3D::create(_modelFile);
    // Every attempt reads the same file: one failure stands for all.
    if (!sprite) break;
    if (!_texFile.empty()) sprite->setTexture(_texFile);
    // The blend function is read only here, so the sprites keep the value the system had at the
    // first draw.
    sprite->setBlendFunc(particleSystem->getBlendFunc());
    sprite->setCullFaceEnabled(false);
    // Retained because the list owns the sprites; the destructor releases each one.
    sprite->retain();
    _spriteList.push_back(sprite);
  }
  if (_spriteList.empty()) {
    log("PUParticle3DModelRender: model \"%s\" did not load; hidden until the system starts again",
        _modelFile.c_str());
    return false;
  }
  // The first sprite's box gives the size for all sprites, since every sprite loads the same file.
  Vec3 corners[8];
  _spriteList.front()->getAABB().getCorners(corners);
  Vec3 low = corners[0];
  Vec3 high = corners[0];
  for (const Vec3& c : corners) {
    low.set(std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z));
    high.set(std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z));
  }
  // A box from (-1, 0, -2) to (1, 3, 2) gives a size of (2, 3, 4).
  _spriteSize = high - low;
  return true;
}

void PUParticle3DModelRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
  if (!_isVisible || !particleSystem) return;
  if (_spriteList.empty() && !makeSprites(particleSystem)) {
    // Hiding the render stops a failed load from being retried every frame.
    _isVisible = false;
    return;
  }
  Quaternion q;
  // Only the rotation of the system's transform is kept; the particle's position is written
  // directly as the translation below.
  transform.decompose(nullptr, &q, nullptr);
  // A flat model keeps its own size along the axis it lacks.
  const Vec3 size(_spriteSize.x > 0.0f ? _spriteSize.x : 1.0f, _spriteSize.y > 0.0f ? _spriteSize.y : 1.0f,
                  _spriteSize.z > 0.0f ? _spriteSize.z : 1.0f);
  const unsigned short mask = particleSystem->getCameraMask();
  size_t index = 0;
  for (Particle3D* record : particleSystem->getParticlePool().getActiveDataList()) {
    if (index == _spriteList.size()) break;
    auto* particle = static_cast<PUParticle3D*>(record);
    Mat4 place;
    Mat4::createRotation(q * particle->orientation, &place);
    Mat4 scale;
    // A particle 4 wide on a model 2 wide scales x by 2.
    Mat4::createScale(particle->width / size.x, particle->height / size.y, particle->depth / size.z, &scale);
    place.multiply(scale);
    place.m[12] = particle->position.x;
    place.m[13] = particle->position.y;
    place.m[14] = particle->position.z;
    Sprite3D* sprite = _spriteList[index++];
    // The mask is set only when it differs from the system's.
    if (sprite->getCameraMask() != mask) sprite->setCameraMask(mask, true);
    sprite->setColor(Color3B(colourByte(particle->color.x), colourByte(particle->color.y), colourByte(particle->color.z)));
    sprite->setOpacity(colourByte(particle->color.w));
    sprite->visit(renderer, place, Node::FLAGS_TRANSFORM_DIRTY | Node::FLAGS_CONTENT_SIZE_DIRTY);
  }
}

PURender* PUParticle3DModelRender::clone() {
  PUParticle3DModelRender* render = create(_modelFile, _texFile);
  // Copies only PURender's attributes; the clone makes its own sprites at its first draw.
  if (render) PURender::copyAttributesTo(render);
  return render;
}

}  // namespace kite
