// The base of the renders that draw a particle system's records.
#pragma once

#include "foundation/Mat4.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec3.h"
#include "renderer/RenderState.h"

namespace kite {

class ParticleSystem3D;
class Renderer;

class Particle3DRender : public Ref {
 public:
  Particle3DRender();
  ~Particle3DRender() override;

  virtual void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) = 0;
  // Start shows the render, stop hides it.
  virtual void notifyStart() { _isVisible = true; }
  virtual void notifyStop() { _isVisible = false; }
  virtual void notifyRescaled(const Vec3& scale) { _rendererScale = scale; }

  ParticleSystem3D* getParticleSystem() const { return _particleSystem; }
  bool isVisible() const { return _isVisible; }
  void setVisible(bool visible) { _isVisible = visible; }
  const Vec3& getRendererScale() const { return _rendererScale; }

  virtual void setDepthTest(bool isDepthTest);
  virtual void setDepthWrite(bool isDepthWrite);
  bool isDepthTest() const { return _depthTest; }
  bool isDepthWrite() const { return _depthWrite; }
  void setBlendFunc(const BlendFunc& blendFunc);
  RenderState::StateBlock* getStateBlock() const { return _stateBlock; }

  // The target shares this render's state block afterwards.
  void copyAttributesTo(Particle3DRender* render);

 protected:
  friend class ParticleSystem3D;
  ParticleSystem3D* _particleSystem = nullptr;  // not retained
  RenderState::StateBlock* _stateBlock = nullptr;  // retained
  bool _isVisible = true;
  Vec3 _rendererScale{1.0f, 1.0f, 1.0f};
  bool _depthTest = true;
  bool _depthWrite = false;
};

}  // namespace kite
