// The drawable particle system: one textured, coloured, rotated square per
// live particle. Unbatched it submits its own quads; batched it writes them
// into its range of the batch node's atlas.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Types.h"
#include "particles-tilemaps/ParticleSystem.h"
#include "renderer/QuadCommands.h"

namespace kite {

class EventCustom;
class SpriteFrame;

class ParticleSystemQuad : public ParticleSystem {
 public:
  // The most quads one quad command carries; more go in further commands.
  static constexpr int MAX_QUADS_PER_COMMAND = int(QuadCommands::MAX_QUADS);

  static ParticleSystemQuad* create();
  static ParticleSystemQuad* create(const std::string& filename);
  static ParticleSystemQuad* create(ValueMap& dictionary);
  static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

  ParticleSystemQuad();
  ~ParticleSystemQuad() override;

  std::string getDescription() const override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void updateQuadWithParticle(sParticle* particle, const Vec2& newPosition) override;
  void postStep() override;
  void setBatchNode(ParticleBatchNode* batchNode) override;
  // Batched, the batch node makes room first (or the change is refused).
  void setTotalParticles(int count) override;
  // A null texture is refused (logged); the current one stays.
  void setTexture(Texture2D* texture) override;
  bool initWithTotalParticles(int numberOfParticles) override;

  void initTexCoordsWithRect(const Rect& rect);
  void updateTexCoords();
  void setTextureWithRect(Texture2D* texture, const Rect& rect);
  void setDisplayFrame(SpriteFrame* frame);
  // Nothing to rebuild: the system keeps no GPU object.
  void listenRendererRecreated(EventCustom* event);

  // The own quads (null while batched).
  const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }

 protected:
  // A new T run through init(T*): autoreleased, or null after deleting it.
  template <class T, class Init>
  static T* made(Init init) {
    auto* system = new (std::nothrow) T();
    if (!system) return nullptr;
    if (!init(system)) {
      delete system;
      return nullptr;
    }
    system->autorelease();
    return system;
  }
  // The quads of this system's range, own or in the atlas; null when the
  // range does not lie inside the atlas.
  V3F_C4B_T2F_Quad* rangeQuads();
  bool allocateQuads(int count);

  V3F_C4B_T2F_Quad* _quads = nullptr;
  QuadCommands _quadCommands;
};

}  // namespace kite
