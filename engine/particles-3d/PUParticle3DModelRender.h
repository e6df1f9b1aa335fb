// Draws every live particle as a 3D model scaled to the particle's size,
// from a pool of sprites made once at the first draw.
#pragma once

#include <string>
#include <vector>

#include "foundation/Vec3.h"
#include "particles-3d/PURender.h"

namespace kite {

class Sprite3D;

class PUParticle3DModelRender : public PURender {
 public:
  // Autoreleased; the sprites are made at the first draw.
  static PUParticle3DModelRender* create(const std::string& modelFile, const std::string& texFile = "");

  void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
  PURender* clone() override;

  const std::string& getModelFile() const { return _modelFile; }
  const std::string& getTextureFile() const { return _texFile; }
  const std::vector<Sprite3D*>& getSprites() const { return _spriteList; }
  const Vec3& getSpriteSize() const { return _spriteSize; }

 protected:
  PUParticle3DModelRender() { rotateWithSystem = true; }
  ~PUParticle3DModelRender() override;

  // One sprite per particle of the quota; false when the model does not load.
  bool makeSprites(ParticleSystem3D* particleSystem);

  std::vector<Sprite3D*> _spriteList;  // retained
  std::string _modelFile;
  std::string _texFile;
  Vec3 _spriteSize;
};

}  // namespace kite
