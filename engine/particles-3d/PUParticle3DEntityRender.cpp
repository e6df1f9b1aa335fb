/*
 * Holds the steps that the processor-built renders share. initRender sets up the geometry and its
 * state block. Each frame a render calls countParticles, then prepareBuffers, fills the vertices
 * and indices, and ends with submit. The depth flags live both in PURender and in the geometry's
 * own block, so every setter and copy writes to both.
 */
#include "particles-3d/PUParticle3DEntityRender.h"

#include "foundation/Log.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

PUParticle3DEntityRender::PUParticle3DEntityRender() : _geometry("PUParticle3DEntityRender") {}

bool PUParticle3DEntityRender::initRender(const std::string& texFile) {
  _geometry.init(texFile);
  RenderState::StateBlock* block = _geometry.getStateBlock();
  // The block starts from the depth flags PURender already holds, and back faces are culled by
  // default.
  block->setDepthTest(_depthTest);
  block->setDepthWrite(_depthWrite);
  block->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
  block->setCullFace(true);
  return true;
}

void PUParticle3DEntityRender::setDepthTest(bool isDepthTest) {
  PURender::setDepthTest(isDepthTest);
  _geometry.getStateBlock()->setDepthTest(isDepthTest);
}

void PUParticle3DEntityRender::setDepthWrite(bool isDepthWrite) {
  PURender::setDepthWrite(isDepthWrite);
  _geometry.getStateBlock()->setDepthWrite(isDepthWrite);
}

void PUParticle3DEntityRender::copyEntityAttributesTo(PUParticle3DEntityRender* render) {
  PURender::copyAttributesTo(render);
  // The target draws with its own block: the copied flags go there too.
  render->getRenderStateBlock()->setDepthTest(_depthTest);
  render->getRenderStateBlock()->setDepthWrite(_depthWrite);
}

Vec3 PUParticle3DEntityRender::cameraBackward() {
  const Mat4 view = PUParticleGeometry::visitingCameraWorld();
  return Vec3(view.m[8], view.m[9], view.m[10]);
}

bool PUParticle3DEntityRender::countParticles(ParticleSystem3D* particleSystem, unsigned int* alive,
                                              unsigned int* records) const {
  if (!_isVisible || !particleSystem) return false;
  ParticlePool& pool = particleSystem->getParticlePool();
  // Hidden renders, missing systems and empty pools all stop here before any buffer work is done.
  if (pool.empty()) return false;
  // Only the script-driven system's records carry what these renders read.
  if (!dynamic_cast<PUParticleSystem3D*>(particleSystem)) {
    log("PUParticle3DEntityRender: draws only script-driven particle systems");
    return false;
  }
  *alive = static_cast<unsigned int>(pool.getActiveDataList().size());
  *records = *alive + static_cast<unsigned int>(pool.getUnActiveDataList().size());
  return true;
}

unsigned int PUParticle3DEntityRender::prepareBuffers(unsigned int records, unsigned int alive,
                                                      unsigned int verticesEach, unsigned int indicesEach) {
  // Reset first, so a frame that returns before submit reports no geometry left over from the
  // previous frame.
  _usedVertices = 0;
  _usedIndices = 0;
  return _geometry.prepareBuffers(records, alive, verticesEach, indicesEach);
}

void PUParticle3DEntityRender::submit(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem,
                                      size_t vertexCount, size_t indexCount) {
  // Recorded even when nothing is drawn, so the getters always describe this frame.
  _usedVertices = vertexCount;
  _usedIndices = indexCount;
  // Without a renderer the counts are still kept, but nothing is uploaded or queued.
  if (vertexCount == 0 || indexCount == 0 || !renderer) return;
  _geometry.uploadVertices(vertexCount);
  _geometry.uploadIndices(indexCount);
  _geometry.draw(renderer, transform, particleSystem->getBlendFunc(), indexCount);
}

}  // namespace kite
