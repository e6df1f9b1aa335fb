// Triangle meshes a sprite can be drawn with, and their automatic making from
// the opaque pixels of an image.
#pragma once

#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Types.h"
#include "renderer/TrianglesCommand.h"

namespace kite {

class Image;

class PolygonInfo {
 public:
  PolygonInfo();
  PolygonInfo(const PolygonInfo& other);
  PolygonInfo& operator=(const PolygonInfo& other);
  ~PolygonInfo();

  // Points at the caller's quad (not owned) with the shared quad indices.
  void setQuad(V3F_C4B_T2F_Quad* quad);
  unsigned int getVertCount() const;
  unsigned int getTriaglesCount() const;
  // Signed sum of the triangles' areas (counter-clockwise positive).
  float getArea() const;

  Rect rect;
  std::string filename;
  TrianglesCommand::Triangles triangles;

 protected:
  void releaseVertsAndIndices();

  bool isVertsOwner = true;
};

// Two triangles over a quad's top-left, bottom-left, top-right, bottom-right.
extern const unsigned short quadIndices[6];

class AutoPolygon {
 public:
  explicit AutoPolygon(const std::string& filename);
  ~AutoPolygon();
  AutoPolygon(const AutoPolygon&) = delete;
  AutoPolygon& operator=(const AutoPolygon&) = delete;

  // An image that did not load, is not RGBA8888 or has no opaque pixel in
  // the rectangle gives an empty mesh (logged).
  PolygonInfo generateTriangles(const Rect& rect = Rect::ZERO, float epsilon = 2.0f, float threshold = 0.05f);
  static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO,
                                     float epsilon = 2.0f, float threshold = 0.05f);

  // The stages of the pipeline; rectangles are in image pixels.
  Vec2 findFirstNoneTransparentPixel(const Rect& rect, float threshold);
  std::vector<Vec2> marchSquare(const Rect& rect, const Vec2& start, float threshold);
  unsigned int getSquareValue(unsigned int x, unsigned int y, const Rect& rect, float threshold);
  std::vector<Vec2> reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
  std::vector<Vec2> rdp(const std::vector<Vec2>& v, float optimization);
  float perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end);
  std::vector<Vec2> expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
  // Meshes index their vertices in 16 bits: an outline of n points makes
  // n - 2 triangles, so outlines above kMaxOutlinePoints are refused (logged).
  static constexpr size_t kMaxOutlinePoints = 0xFFFF / 3 + 2;
  TrianglesCommand::Triangles triangulate(const std::vector<Vec2>& points);
  void calculateUV(const Rect& rect, V3F_C4B_T2F* verts, ssize_t count);
  // The whole image for Rect::ZERO, else the points rectangle in pixels,
  // kept inside the image.
  Rect getRealRect(const Rect& rect);

  bool isUsable() const { return _data != nullptr; }

 protected:
  bool isOpaque(unsigned int x, unsigned int y, float threshold) const;

  Image* _image = nullptr;
  unsigned char* _data = nullptr;
  std::string _filename;
  unsigned int _width = 0;
  unsigned int _height = 0;
  float _scaleFactor = 1.0f;
};

}  // namespace kite
