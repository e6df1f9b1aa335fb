// Draws every live particle as one camera-aligned (or otherwise oriented)
// textured quad; all of a system's quads make one draw.
#pragma once

#include <string>

#include "particles-3d/PUParticle3DEntityRender.h"

namespace kite {

struct PUParticle3D;

class PUParticle3DQuadRender : public PUParticle3DEntityRender {
 public:
  enum Type {
    POINT,
    ORIENTED_COMMON,
    ORIENTED_SELF,
    ORIENTED_SHAPE,
    PERPENDICULAR_COMMON,
    PERPENDICULAR_SELF,
  };
  enum Origin {
    TOP_LEFT,
    TOP_CENTER,
    TOP_RIGHT,
    CENTER_LEFT,
    CENTER,
    CENTER_RIGHT,
    BOTTOM_LEFT,
    BOTTOM_CENTER,
    BOTTOM_RIGHT,
  };
  enum RotateType {
    TEXCOORD,
    VERTEX,
  };

  // Autoreleased; an empty or unloadable texture draws untextured.
  static PUParticle3DQuadRender* create(const std::string& texFile = "");

  void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
  PURender* clone() override;
  void copyAttributesTo(PUParticle3DQuadRender* render);

  // The perpendicular types draw back faces; the others cull them.
  void setType(Type type);
  Type getType() const { return _type; }
  void setOrigin(Origin origin) { _origin = origin; }
  Origin getOrigin() const { return _origin; }
  void setRotateType(RotateType type) { _rotateType = type; }
  RotateType getRotateType() const { return _rotateType; }
  void setCommonDirection(const Vec3& direction) { _commonDir = direction; }
  const Vec3& getCommonDirection() const { return _commonDir; }
  void setCommonUpVector(const Vec3& up) { _commonUp = up; }
  const Vec3& getCommonUpVector() const { return _commonUp; }
  // 0 is refused with a log line: the cell index is divided by the columns.
  void setTextureCoordsRows(unsigned short rows);
  unsigned short getTextureCoordsRows() const { return _textureCoordsRows; }
  void setTextureCoordsColumns(unsigned short columns);
  unsigned short getTextureCoordsColumns() const { return _textureCoordsColumns; }

  // The corner offset of the origin, in half widths and heights.
  void getOriginOffset(int& offsetX, int& offsetY) const;
  // The particle's texture cell from its current cell index.
  void determineUVCoords(PUParticle3D* particle) const;

 protected:
  PUParticle3DQuadRender() = default;

  Type _type = POINT;
  Origin _origin = CENTER;
  RotateType _rotateType = TEXCOORD;
  Vec3 _commonDir{0.0f, 0.0f, 1.0f};
  Vec3 _commonUp{0.0f, 1.0f, 0.0f};
  unsigned short _textureCoordsRows = 1;
  unsigned short _textureCoordsColumns = 1;
  float _textureCoordsRowStep = 1.0f;
  float _textureCoordsColStep = 1.0f;
};

}  // namespace kite
