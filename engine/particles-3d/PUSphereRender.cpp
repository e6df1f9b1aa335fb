/*
 * Draws each live particle as a sphere built from one unit-sphere template of
 * (rings+1)×(segments+1) vertices, which is made once. The index buffer holds quads for as many
 * spheres as have been indexed so far. Each render call counts particles, sizes the shared
 * geometry through prepareBuffers and rebuilds indices when needed. It then writes one placed copy
 * of the template per particle and submits them all in one draw.
 */
#include "particles-3d/PUSphereRender.h"

#include <cmath>
#include <new>

#include "particles-3d/PUParticle3D.h"

namespace kite {

PUSphereRender* PUSphereRender::create(const std::string& texFile) {
  auto* render = new (std::nothrow) PUSphereRender();
  if (!render) return nullptr;
  render->initRender(texFile);
  render->autorelease();
  return render;
}

void PUSphereRender::buildBuffers(unsigned int count) {
  const unsigned int rings = _numberOfRings;
  const unsigned int segments = _numberOfSegments;
  if (_vertexTemplate.empty()) {
    // Theta runs from pole to pole in rings steps and phi goes round in segments steps; the column
    // k = segments repeats k = 0 with u = 1, so the texture wraps.
    const float ringStep = static_cast<float>(M_PI) / rings;
    const float segmentStep = 2.0f * static_cast<float>(M_PI) / segments;
    for (unsigned int j = 0; j <= rings; ++j) {
      const float theta = ringStep * j;
      for (unsigned int k = 0; k <= segments; ++k) {
        const float phi = segmentStep * k;
        VertexInfo v;
        v.position = Vec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
        v.uv = Vec2(static_cast<float>(k) / segments, 1.0f - static_cast<float>(j) / rings);
        v.color = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        _vertexTemplate.push_back(v);
      }
    }
  }
  // With the default 16 rings and 16 segments, each sphere has 289 vertices and 16×17×6 = 1632
  // indices.
  _geometry.ensureIndices(static_cast<size_t>(count) * getIndicesPerSphere());
  size_t at = 0;
  unsigned int v = 0;
  for (unsigned int s = 0; s < count; ++s) {
    for (unsigned int j = 0; j <= rings; ++j) {
      // v counts through every vertex of every sphere, so each sphere's base lands on a multiple
      // of the vertices per sphere.
      for (unsigned int k = 0; k <= segments; ++k, ++v) {
        // The last ring has no ring below it, so it adds vertices but no quads; continue still
        // advances v.
        if (j == rings) continue;
        const unsigned int quad[6] = {v + segments + 1, v, v + segments, v + segments + 1, v + 1, v};
        for (unsigned int value : quad) _geometry.putIndex(at++, value);
      }
    }
  }
  _indexedSpheres = count;
}

void PUSphereRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
  unsigned int alive = 0;
  unsigned int records = 0;
  if (!countParticles(particleSystem, &alive, &records)) return;
  const Vec3 backward = cameraBackward();
  const unsigned int verticesEach = getVerticesPerSphere();
  const unsigned int drawable = prepareBuffers(records, alive, verticesEach, getIndicesPerSphere());
  if (drawable == 0) return;
  // Indices are rebuilt only when the buffers were reallocated or more spheres are drawn than are
  // indexed; drawing fewer reuses the existing indices.
  if (_geometry.takeBuffersRemade() || drawable > _indexedSpheres) buildBuffers(drawable);

  size_t vertex = 0;
  unsigned int drawn = 0;
  for (Particle3D* record : particleSystem->getParticlePool().getActiveDataList()) {
    // Stops at the count prepareBuffers allowed, which can be below the live count.
    if (drawn++ == drawable) break;
    auto* particle = static_cast<PUParticle3D*>(record);
    Mat4 place;
    Mat4::createRotation(particle->orientation, &place);
    // Width is a diameter, so the unit sphere is scaled by half of it.
    const float radius = particle->width * 0.5f;
    Mat4 scale;
    Mat4::createScale(radius, radius, radius, &scale);
    place.multiply(scale);
    // Translation goes straight into the matrix's last column, after rotation times scale.
    place.m[12] = particle->position.x;
    place.m[13] = particle->position.y;
    place.m[14] = particle->position.z;
    Mat4 texRotation;
    // Texture coordinates turn about the camera's backward axis by the particle's zRotation.
    Mat4::createRotation(backward, particle->zRotation, &texRotation);
    for (const VertexInfo& unit : _vertexTemplate) {
      VertexInfo& v = _geometry.vertices[vertex++];
      place.transformVector(unit.position.x, unit.position.y, unit.position.z, 1.0f, &v.position);
      Vec3 uv(unit.uv.x, unit.uv.y, 0.0f);
      texRotation.transformVector(&uv);
      v.uv = Vec2(uv.x, uv.y);
      v.color = particle->color;
    }
  }
  // The index count follows from the spheres actually written: vertex / verticesEach of them.
  submit(renderer, transform, particleSystem, vertex, vertex / verticesEach * getIndicesPerSphere());
}

PURender* PUSphereRender::clone() {
  // The clone's template starts empty, so it builds its own, with the copied ring and segment
  // counts, on its first draw.
  PUSphereRender* render = create(getTextureFile());
  if (!render) return nullptr;
  copyEntityAttributesTo(render);
  render->_numberOfRings = _numberOfRings;
  render->_numberOfSegments = _numberOfSegments;
  return render;
}

}  // namespace kite
