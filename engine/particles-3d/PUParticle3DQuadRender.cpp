/*
 * Builds one quad per live particle on the processor, with four corners around the particle's
 * position along a right axis and an up axis. Each Type takes those axes from the camera, a common
 * direction, or the particle's own direction or orientation, and the chosen origin shifts the
 * corners. The texture comes from the particle's current cell of a rows-by-columns atlas. The z
 * rotation turns either the corners or the texture coordinates. All quads go into one vertex and
 * index buffer and one draw, through the shared entity-render steps.
 */
#include "particles-3d/PUParticle3DQuadRender.h"

#include <cmath>
#include <new>

#include "foundation/Log.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

namespace {

Vec3 puQuadCross(const Vec3& a, const Vec3& b) {
  Vec3 out;
  Vec3::cross(a, b, &out);
  return out;
}

Vec3 puQuadUnit(Vec3 v) {
  v.normalize();
  return v;
}

}  // namespace

PUParticle3DQuadRender* PUParticle3DQuadRender::create(const std::string& texFile) {
  auto* render = new (std::nothrow) PUParticle3DQuadRender();
  if (!render) return nullptr;
  render->initRender(texFile);
  render->autorelease();
  return render;
}

void PUParticle3DQuadRender::setType(Type type) {
  _type = type;
  // Perpendicular quads can be seen from either side, so culling is turned off for those two
  // types.
  getRenderStateBlock()->setCullFace(type != PERPENDICULAR_COMMON && type != PERPENDICULAR_SELF);
}

void PUParticle3DQuadRender::setTextureCoordsRows(unsigned short rows) {
  if (rows == 0) {
    log("PUParticle3DQuadRender: 0 texture rows refused; keeping %u", _textureCoordsRows);
    return;
  }
  _textureCoordsRows = rows;
  // The step is a fraction of the texture: 4 rows give 0.25.
  _textureCoordsRowStep = 1.0f / rows;
}

void PUParticle3DQuadRender::setTextureCoordsColumns(unsigned short columns) {
  if (columns == 0) {
    log("PUParticle3DQuadRender: 0 texture columns refused; keeping %u", _textureCoordsColumns);
    return;
  }
  _textureCoordsColumns = columns;
  _textureCoordsColStep = 1.0f / columns;
}

void PUParticle3DQuadRender::getOriginOffset(int& offsetX, int& offsetY) const {
  // Indexed by Origin. TOP_LEFT gives (1, -1), which shifts the quad right and down so its
  // top-left corner sits on the particle; CENTER gives (0, 0).
  static const int offsets[][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  offsetX = offsets[_origin][0];
  offsetY = offsets[_origin][1];
}

void PUParticle3DQuadRender::determineUVCoords(PUParticle3D* particle) const {
  // A single cell leaves whatever UVs the particle already has.
  if (_textureCoordsRows == 1 && _textureCoordsColumns == 1) return;
  const unsigned short index = particle->textureCoordsCurrent;
  // Cells count row by row: with 4 columns and 2 rows, index 5 is row 1, column 1. The row is then
  // flipped to 0 so the first row maps to the highest v, giving u from 0.25 to 0.5 and v from 0 to
  // 0.5.
  unsigned short row = index / _textureCoordsColumns;
  const unsigned short column = index - _textureCoordsColumns * row;
  row = static_cast<unsigned short>(_textureCoordsRows - 1 - row);
  particle->leftBottomUV.x = _textureCoordsColStep * column;
  particle->leftBottomUV.y = _textureCoordsRowStep * row;
  particle->rightTopUV.x = particle->leftBottomUV.x + _textureCoordsColStep;
  particle->rightTopUV.y = particle->leftBottomUV.y + _textureCoordsRowStep;
}

void PUParticle3DQuadRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
  unsigned int alive = 0;
  unsigned int records = 0;
  if (!countParticles(particleSystem, &alive, &records)) return;
  ParticlePool& pool = particleSystem->getParticlePool();
  const unsigned int drawable = prepareBuffers(records, alive, 4, 6);
  // 0 means no buffers were made for this frame.
  if (drawable == 0) return;

  const Mat4 view = PUParticleGeometry::visitingCameraWorld();
  Vec3 right(view.m[0], view.m[1], view.m[2]);
  Vec3 up(view.m[4], view.m[5], view.m[6]);
  Vec3 backward(view.m[8], view.m[9], view.m[10]);
  int ox = 0;
  int oy = 0;
  getOriginOffset(ox, oy);
  // The common types fix the axes once per frame, while the per-particle types recompute them
  // inside the loop.
  if (_type == ORIENTED_COMMON) {
    up = puQuadUnit(_commonDir);
    // Right is made perpendicular to both the given up and the camera's backward axis, so the quad
    // stretches along the common direction.
    right = puQuadUnit(puQuadCross(up, backward));
  } else if (_type == PERPENDICULAR_COMMON) {
    up = puQuadUnit(_commonUp);
    right = puQuadUnit(puQuadCross(up, _commonDir));
    // The quad lies in the plane that faces the common direction, which also becomes the axis for
    // the vertex rotation below.
    backward = _commonDir;
  }

  size_t vertex = 0;
  size_t index = 0;
  unsigned int drawn = 0;
  for (Particle3D* record : pool.getActiveDataList()) {
    if (drawn++ == drawable) break;
    auto* particle = static_cast<PUParticle3D*>(record);
    determineUVCoords(particle);
    if (_type == ORIENTED_SELF) {
      up = puQuadUnit(particle->direction);
      // Only the cross product's result is normalised, so the length of the particle's direction
      // does not change right.
      right = puQuadUnit(puQuadCross(particle->direction, backward));
    } else if (_type == PERPENDICULAR_SELF) {
      const Vec3 d = puQuadUnit(particle->direction);
      right = puQuadUnit(puQuadCross(_commonUp, d));
      up = puQuadUnit(puQuadCross(d, right));
      backward = d;
    } else if (_type == ORIENTED_SHAPE) {
      // Only the vector part of the orientation quaternion is used as up.
      up = puQuadUnit(Vec3(particle->orientation.x, particle->orientation.y, particle->orientation.z));
      right = puQuadUnit(puQuadCross(up, backward));
    }
    const Vec3 halfWidth = right * (particle->width * 0.5f);
    const Vec3 halfHeight = up * (particle->height * 0.5f);
    // With TOP_LEFT (1, -1) the offset is halfWidth - halfHeight, and it moves every corner.
    const Vec3 offset = halfWidth * static_cast<float>(ox) + halfHeight * static_cast<float>(oy);
    // The corners run left-bottom, right-bottom, left-top, right-top, matching the uvs and the
    // index pattern below.
    Vec3 corners[4] = {-halfWidth - halfHeight + offset, halfWidth - halfHeight + offset,
                       -halfWidth + halfHeight + offset, halfWidth + halfHeight + offset};
    const Vec2& lb = particle->leftBottomUV;
    const Vec2& rt = particle->rightTopUV;
    Vec2 uvs[4] = {Vec2(lb.x, lb.y), Vec2(rt.x, lb.y), Vec2(lb.x, rt.y), Vec2(rt.x, rt.y)};
    if (_rotateType == VERTEX) {
      Mat4 rotation;
      Mat4::createRotation(backward, -particle->zRotation, &rotation);
      for (Vec3& corner : corners) rotation.transformVector(&corner);
    } else if (particle->zRotation != 0.0f) {
      const Vec2 c((lb.x + rt.x) * 0.5f, (lb.y + rt.y) * 0.5f);
      const float cs = std::cos(particle->zRotation);
      // Cosine is even, so cs and sn are the cosine and sine of -zRotation, and the UVs turn by
      // -zRotation.
      const float sn = std::sin(-particle->zRotation);
      for (Vec2& uv : uvs) {
        const float du = uv.x - c.x;
        const float dv = uv.y - c.y;
        uv = Vec2(c.x + cs * du - sn * dv, c.y + sn * du + cs * dv);
      }
    }
    const unsigned int first = static_cast<unsigned int>(vertex);
    for (int k = 0; k < 4; ++k) {
      VertexInfo& v = _geometry.vertices[vertex++];
      v.position = particle->position + corners[k];
      v.uv = uvs[k];
      v.color = particle->color;
    }
    // Two triangles per quad, (0, 1, 3) and (0, 3, 2). Quad 2 starts at vertex 8, giving 8, 9, 11,
    // 8, 11, 10.
    const unsigned int quad[6] = {first, first + 1, first + 3, first, first + 3, first + 2};
    for (unsigned int value : quad) putIndex(index++, value);
  }
  submit(renderer, transform, particleSystem, vertex, index);
}

PURender* PUParticle3DQuadRender::clone() {
  PUParticle3DQuadRender* render = create(getTextureFile());
  if (render) copyAttributesTo(render);
  return render;
}

void PUParticle3DQuadRender::copyAttributesTo(PUParticle3DQuadRender* render) {
  // A null target or the render itself is left untouched.
  if (!render || render == this) return;
  copyEntityAttributesTo(render);
  // Set through setType so the copy's face culling follows its type.
  render->setType(_type);
  render->_origin = _origin;
  render->_rotateType = _rotateType;
  render->_commonDir = _commonDir;
  render->_commonUp = _commonUp;
  render->_textureCoordsRows = _textureCoordsRows;
  render->_textureCoordsColumns = _textureCoordsColumns;
  render->_textureCoordsRowStep = _textureCoordsRowStep;
  render->_textureCoordsColStep = _textureCoordsColStep;
}

}  // namespace kite
