/*
 * Turns each live particle into an eight-vertex box around its position, sized by its width,
 * height and depth, and draws all the boxes with one indexed command. Every box uses the same
 * index pattern offset by eight vertices, so the indices are rewritten only when the buffers are
 * remade or more boxes must fit. Positions, rotated texture coordinates and colours are rewritten
 * every frame.
 */
#include "particles-3d/PUParticle3DBoxRender.h"

#include <new>

#include "particles-3d/PUParticle3D.h"

namespace kite {

namespace {

constexpr unsigned int PU_BOX_VERTICES = 8;
constexpr unsigned int PU_BOX_INDICES = 36;

// Corner signs of the half extents and the texture coordinate of each vertex.
const struct {
  float x, y, z, u, v;
} kPUBoxCorners[PU_BOX_VERTICES] = {
    {-1, -1, 1, 0.0f, 0.75f}, {1, -1, 1, 0.0f, 0.25f}, {1, 1, 1, 0.5f, 0.25f},  {-1, 1, 1, 0.5f, 0.75f},
    {1, -1, -1, 0.0f, 0.0f},  {-1, -1, -1, 0.0f, 1.0f}, {-1, 1, -1, 0.5f, 1.0f}, {1, 1, -1, 0.5f, 0.0f},
};

// Twelve triangles, two per face, given as indices into one box's eight corners.
const unsigned short kPUBoxTriangles[PU_BOX_INDICES] = {
    0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6, 5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1,
};

}  // namespace

PUParticle3DBoxRender* PUParticle3DBoxRender::create(const std::string& texFile) {
  auto* render = new (std::nothrow) PUParticle3DBoxRender();
  if (!render) return nullptr;
  render->initRender(texFile);
  render->autorelease();
  return render;
}

void PUParticle3DBoxRender::reBuildIndices(unsigned int count) {
  _geometry.ensureIndices(static_cast<size_t>(count) * PU_BOX_INDICES);
  size_t at = 0;
  for (unsigned int box = 0; box < count; ++box) {
    // Box n's triangles use corners offset by 8 × n, so box 2's first triangle is 16, 18, 19.
    for (unsigned short corner : kPUBoxTriangles) _geometry.putIndex(at++, PU_BOX_VERTICES * box + corner);
  }
  _indexedBoxes = count;
}

void PUParticle3DBoxRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
  unsigned int alive = 0;
  unsigned int records = 0;
  if (!countParticles(particleSystem, &alive, &records)) return;
  const Vec3 backward = cameraBackward();
  const unsigned int drawable = prepareBuffers(records, alive, PU_BOX_VERTICES, PU_BOX_INDICES);
  if (drawable == 0) return;
  // The indices depend only on the box count, so the existing ones are kept unless new buffers
  // arrived or the count grew.
  if (_geometry.takeBuffersRemade() || drawable > _indexedBoxes) reBuildIndices(drawable);

  size_t vertex = 0;
  unsigned int drawn = 0;
  for (Particle3D* record : particleSystem->getParticlePool().getActiveDataList()) {
    // Stops at the count prepareBuffers granted, which may be smaller than the number of live
    // particles.
    if (drawn++ == drawable) break;
    auto* particle = static_cast<PUParticle3D*>(record);
    Mat4 texRotation;
    // The texture coordinates turn about the camera's backward axis by the particle's z rotation,
    // so the texture spins while the box itself stays axis-aligned.
    Mat4::createRotation(backward, particle->zRotation, &texRotation);
    const Vec3 half(particle->width * 0.5f, particle->height * 0.5f, particle->depth * 0.5f);
    for (const auto& corner : kPUBoxCorners) {
      VertexInfo& v = _geometry.vertices[vertex++];
      v.position = particle->position + Vec3(corner.x * half.x, corner.y * half.y, corner.z * half.z);
      Vec3 uv(corner.u, corner.v, 0.0f);
      texRotation.transformVector(&uv);
      v.uv = Vec2(uv.x, uv.y);
      v.color = particle->color;
    }
  }
  // The index count follows the boxes actually filled: 3 boxes give 24 vertices and 108 indices.
  submit(renderer, transform, particleSystem, vertex, vertex / PU_BOX_VERTICES * PU_BOX_INDICES);
}

PURender* PUParticle3DBoxRender::clone() {
  PUParticle3DBoxRender* render = create(getTextureFile());
  if (render) copyEntityAttributesTo(render);
  return render;
}

}  // namespace kite
