/*
 * Builds triangle meshes from the opaque pixels of an RGBA8888 image and holds them in
 * PolygonInfo, which either owns its vertex and index arrays or points at a caller's quad.
 * generateTriangles runs the stages in a fixed order: fit the rectangle to the image in pixels,
 * find the first opaque pixel, trace the outline with marching squares, thin it with
 * Ramer-Douglas-Peucker, grow it by epsilon with Clipper and cut it back to the rectangle,
 * triangulate it, then set texture coordinates from the vertex positions. A failing stage logs and
 * returns an empty or unchanged outline, and the later stages stop on too few points. Traced
 * points are in points (pixels divided by the content scale factor) with y growing upward from the
 * rectangle's bottom edge.
 */
#include "nodes/AutoPolygon.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/Director.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/triangulation/Triangulation.h"

namespace kite {

// Shared by every PolygonInfo given a quad through setQuad; such infos do not own it, so it is
// never deleted.
const unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};

namespace {
// Clipper works on integer coordinates, so points are multiplied by this before offsetting and
// divided by it afterwards, keeping a tenth of a point.
constexpr float kPrecision = 10.0f;
}  // namespace

// ---------------------------------------------------------------- PolygonInfo

PolygonInfo::PolygonInfo() : rect(Rect::ZERO) {}

// Delegates to assignment, so a copy always gets arrays of its own.
PolygonInfo::PolygonInfo(const PolygonInfo& other) : rect(Rect::ZERO) { *this = other; }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
  // Without this guard the release below would free the arrays it is about to copy from.
  if (this == &other) return *this;
  releaseVertsAndIndices();
  filename = other.filename;
  rect = other.rect;
  // The copy owns its arrays even when the source points at a quad, so copying a quad-backed info
  // duplicates its four vertices and six indices.
  isVertsOwner = true;
  const ssize_t vertCount = other.triangles.vertCount, indexCount = other.triangles.indexCount;
  // Zero counts give null arrays instead of zero-length allocations.
  triangles.verts = vertCount > 0 ? new (std::nothrow) V3F_C4B_T2F[static_cast<size_t>(vertCount)] : nullptr;
  triangles.indices = indexCount > 0 ? new (std::nothrow) unsigned short[static_cast<size_t>(indexCount)] : nullptr;
  // On failure the object is left with no mesh, though filename and rect are already copied.
  if ((vertCount > 0 && !triangles.verts) || (indexCount > 0 && !triangles.indices)) {
    log("PolygonInfo: out of memory copying %zd vertices", vertCount);
    releaseVertsAndIndices();
    return *this;
  }
  // Counts are set only once both arrays exist, so a failed copy never reports vertices it lacks.
  triangles.vertCount = vertCount;
  triangles.indexCount = indexCount;
  if (vertCount > 0)
    std::memcpy(triangles.verts, other.triangles.verts, sizeof(V3F_C4B_T2F) * static_cast<size_t>(vertCount));
  if (indexCount > 0)
    std::memcpy(triangles.indices, other.triangles.indices, sizeof(unsigned short) * static_cast<size_t>(indexCount));
  return *this;
}

PolygonInfo::~PolygonInfo() { releaseVertsAndIndices(); }

// Frees only arrays this object owns, but always clears pointers and counts so a second release or
// the destructor cannot free them again.
void PolygonInfo::releaseVertsAndIndices() {
  if (isVertsOwner) {
    delete[] triangles.verts;
    delete[] triangles.indices;
  }
  triangles.verts = nullptr;
  triangles.indices = nullptr;
  triangles.vertCount = 0;
  triangles.indexCount = 0;
}

// Owned arrays are freed first; afterwards the quad and quadIndices are only referenced: 4
// vertices, 6 indices, 2 triangles.
void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
  releaseVertsAndIndices();
  isVertsOwner = false;
  triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
  triangles.indices = const_cast<unsigned short*>(quadIndices);
  triangles.vertCount = 4;
  triangles.indexCount = 6;
}

unsigned int PolygonInfo::getVertCount() const { return static_cast<unsigned int>(triangles.vertCount); }

// Integer division: 6 indices give 2 triangles, and indices left over from an incomplete triangle
// are not counted.
unsigned int PolygonInfo::getTriaglesCount() const { return static_cast<unsigned int>(triangles.indexCount) / 3; }

float PolygonInfo::getArea() const {
  float area = 0;
  const V3F_C4B_T2F* verts = triangles.verts;
  const unsigned short* indices = triangles.indices;
  // Shoelace formula per triangle; e.g. A(0,0), B(2,0), C(0,2) gives (0 + 2*2 + 0) / 2 = 2. The
  // loop stops before an incomplete triangle.
  for (ssize_t i = 0; i + 2 < triangles.indexCount; i += 3) {
    const Vec3& A = verts[indices[i]].vertices;
    const Vec3& B = verts[indices[i + 1]].vertices;
    const Vec3& C = verts[indices[i + 2]].vertices;
    area += (A.x * (B.y - C.y) + B.x * (C.y - A.y) + C.x * (A.y - B.y)) / 2;
  }
  return area;
}

// ---------------------------------------------------------------- AutoPolygon

AutoPolygon::AutoPolygon(const std::string& filename) : _filename(filename) {
  // Read once, so later changes to the content scale factor do not reach this object.
  _scaleFactor = Director::getInstance()->getContentScaleFactor();
  _image = new (std::nothrow) Image();
  // On any failure here _data stays null, which isUsable reports and generateTriangles turns into
  // an empty mesh.
  if (!_image || !_image->initWithImageFile(filename)) {
    log("AUTOPOLYGON: cannot read the image %s", filename.c_str());
    return;
  }
  const auto width = static_cast<unsigned int>(_image->getWidth());
  const auto height = static_cast<unsigned int>(_image->getHeight());
  // At least width * height * 4 bytes are required so that isOpaque's index (y * width + x) * 4 +
  // 3 stays inside the pixel data.
  if (_image->getRenderFormat() != PixelFormat::RGBA8888 ||
      _image->getDataLen() < static_cast<ssize_t>(width) * static_cast<ssize_t>(height) * 4) {
    log("AUTOPOLYGON: %s is not an RGBA image", filename.c_str());
    return;
  }
  _data = _image->getData();
  _width = width;
  _height = height;
}

AutoPolygon::~AutoPolygon() {
  // Released even when loading failed, since the Image was still allocated.
  if (_image) _image->release();
}

bool AutoPolygon::isOpaque(unsigned int x, unsigned int y, float threshold) const {
  // Coordinates outside the image read as transparent; this also catches x - 1 or y - 1 wrapping
  // to a huge unsigned value at 0.
  if (x >= _width || y >= _height) return false;
  const unsigned char alpha = _data[(static_cast<size_t>(y) * _width + x) * 4 + 3];
  // Threshold is compared with the raw alpha byte 0..255, so the default 0.05 accepts any alpha of
  // 1 or more.
  return static_cast<float>(alpha) > threshold;
}

Vec2 AutoPolygon::findFirstNoneTransparentPixel(const Rect& rect, float threshold) {
  const float maxX = rect.origin.x + rect.size.width, maxY = rect.origin.y + rect.size.height;
  // Row by row from the rectangle's origin; returning y + 1 makes the found pixel the top-right
  // one (value 2) of the first corner marchSquare examines.
  for (float y = rect.origin.y; y < maxY; y++)
    for (float x = rect.origin.x; x < maxX; x++)
      if (isOpaque(static_cast<unsigned int>(x), static_cast<unsigned int>(y), threshold)) return Vec2(x, y + 1);
  // generateTriangles detects this result by x reaching the rectangle's right edge.
  return Vec2(maxX, maxY);  // none: just past the far corner
}

unsigned int AutoPolygon::getSquareValue(unsigned int x, unsigned int y, const Rect& rect, float threshold) {
  // 1 2
  // 4 8: the four pixels around the corner (x, y).
  unsigned int sv = 0;
  // Pixels that fixedRect does not contain read as transparent, so the trace treats the region
  // beyond it as empty and can close its outline there.
  const Rect fixedRect(rect.origin, Size(rect.size.width - 2, rect.size.height - 2));
  auto test = [&](unsigned int px, unsigned int py) {
    const Vec2 p(static_cast<float>(px), static_cast<float>(py));
    return fixedRect.containsPoint(p) && isOpaque(px, py, threshold);
  };
  // The sum names the corner's case: e.g. only top-left and bottom-right opaque gives 1 + 8 = 9, a
  // saddle.
  if (test(x - 1, y - 1)) sv += 1;
  if (test(x, y - 1)) sv += 2;
  if (test(x - 1, y)) sv += 4;
  if (test(x, y)) sv += 8;
  return sv;
}

// Walks from corner to corner along the boundary between opaque and transparent pixels, picking
// each step from the corner's 4-bit value, until it returns to the start corner.
std::vector<Vec2> AutoPolygon::marchSquare(const Rect& rect, const Vec2& start, float threshold) {
  int stepx = 0, stepy = 0, prevx = 0, prevy = 0;
  const int startx = static_cast<int>(start.x), starty = static_cast<int>(start.y);
  int curx = startx, cury = starty;
  std::vector<unsigned int> case9s, case6s;
  std::vector<Vec2> points;
  // Each corner of the rectangle is passed at most twice (saddles).
  const size_t maxSteps = 2 * (static_cast<size_t>(rect.size.width) + 2) * (static_cast<size_t>(rect.size.height) + 2);
  for (size_t steps = 0;; ++steps) {
    if (steps > maxSteps) {
      log("AUTOPOLYGON: the outline of %s does not close", _filename.c_str());
      return {};
    }
    const unsigned int sv =
        getSquareValue(static_cast<unsigned int>(curx), static_cast<unsigned int>(cury), rect, threshold);
    // Identifies the corner in the image so saddle visits can be matched.
    const unsigned int index = static_cast<unsigned int>(cury) * _width + static_cast<unsigned int>(curx);
    // One bit set decides the edge to follow: 1 steps up, 8 down, 4 left, 2 right; three-bit cases
    // follow their missing pixel's side.
    switch (sv) {
      case 1:
      case 5:
      case 13:
        stepx = 0;
        stepy = -1;
        break;
      case 8:
      case 10:
      case 11:
        stepx = 0;
        stepy = 1;
        break;
      case 4:
      case 12:
      case 14:
        stepx = -1;
        stepy = 0;
        break;
      case 2:
      case 3:
      case 7:
        stepx = 1;
        stepy = 0;
        break;
      // Saddle: the first pass records the corner and goes up, the second goes down and forgets
      // it, so the two passes leave by different sides.
      case 9: {
        auto it = std::find(case9s.begin(), case9s.end(), index);
        if (it != case9s.end()) {
          stepx = 0;
          stepy = 1;
          case9s.erase(it);
        } else {
          stepx = 0;
          stepy = -1;
          case9s.push_back(index);
        }
        break;
      }
      // Same bookkeeping for the other saddle: right on the first pass, left on the second.
      case 6: {
        auto it = std::find(case6s.begin(), case6s.end(), index);
        if (it != case6s.end()) {
          stepx = -1;
          stepy = 0;
          case6s.erase(it);
        } else {
          stepx = 1;
          stepy = 0;
          case6s.push_back(index);
        }
        break;
      }
      default:  // 0 and 15: keep going the same way
        break;
    }
    curx += stepx;
    cury += stepy;
    // Corner to points with y flipped, e.g. origin (0,0), height 100, scale 2, corner (10,30)
    // gives (5,35).
    const Vec2 point((static_cast<float>(curx) - rect.origin.x) / _scaleFactor,
                     (rect.size.height - static_cast<float>(cury) + rect.origin.y) / _scaleFactor);
    // A step in the same direction as the last replaces the previous point, so each straight run
    // keeps only its end point; three steps right leave one point.
    if (stepx == prevx && stepy == prevy && !points.empty())
      points.back() = point;
    else
      points.push_back(point);
    prevx = stepx;
    prevy = stepy;
    // The final step lands on the start corner, so the start is the last point of the outline.
    if (curx == startx && cury == starty) break;
  }
  return points;
}

float AutoPolygon::perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end) {
  // Vertical and horizontal chords are measured directly, since the slope below would divide by
  // zero or be zero.
  if (start.x == end.x) return std::fabs(i.x - end.x);
  if (start.y == end.y) return std::fabs(i.y - end.y);
  const float slope = (end.y - start.y) / (end.x - start.x);
  const float intercept = start.y - (slope * start.x);
  // Distance to the line y = slope * x + intercept; e.g. chord (0,0)-(2,2) and point (0,2) give |0
  // - 2 + 0| / sqrt(2) = 1.41.
  return std::fabs(slope * i.x - i.y + intercept) / std::sqrt(slope * slope + 1);
}

// Finds the interior point farthest from the chord joining the first and last points; beyond
// optimization it splits there and recurses on both halves, otherwise the whole run collapses to
// its two ends.
std::vector<Vec2> AutoPolygon::rdp(const std::vector<Vec2>& v, float optimization) {
  if (v.size() < 3) return v;
  size_t index = 0;
  float dist = 0;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    const float cdist = perpendicularDistance(v[i], v.front(), v.back());
    if (cdist > dist) {
      dist = cdist;
      index = i;
    }
  }
  if (dist > optimization) {
    std::vector<Vec2> first(v.begin(), v.begin() + static_cast<long>(index) + 1);
    std::vector<Vec2> last(v.begin() + static_cast<long>(index), v.end());
    std::vector<Vec2> r1 = rdp(first, optimization);
    std::vector<Vec2> r2 = rdp(last, optimization);
    // The second half starts with the split point the first half already ends with, so it is
    // skipped.
    r1.insert(r1.end(), r2.begin() + 1, r2.end());
    return r1;
  }
  return {v.front(), v.back()};
}

std::vector<Vec2> AutoPolygon::reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
  const size_t size = points.size();
  if (size < 3) {
    log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f", _filename.c_str(),
        static_cast<double>(epsilon));
    return {};
  }
  // Outlines of 3 to 8 points are returned unreduced.
  if (size < 9) {
    log("AUTOPOLYGON: cannot reduce points for %s e: %f", _filename.c_str(), static_cast<double>(epsilon));
    return points;
  }
  // epsilon is held between 0 and half the shorter rectangle side in points; e.g. 100 x 60 pixels
  // at scale 2 gives at most 15.
  const float maxEp = std::min(rect.size.width, rect.size.height) / _scaleFactor / 2;
  const float ep = std::clamp(epsilon, 0.0f, maxEp);
  std::vector<Vec2> result = rdp(points, ep);
  if (result.size() >= 2) {
    const Vec2 last = result.back();
    // A last point lying above the first and within half epsilon of it is merged into the first
    // point by moving its y up.
    if (last.y > result.front().y && last.distance(result.front()) < ep * 0.5f) {
      result.front().y = last.y;
      result.pop_back();
    }
  }
  return result;
}

// Pushes the outline outward by epsilon points with mitered corners, then intersects the result
// with the rectangle from (0,0) to its size in points.
std::vector<Vec2> AutoPolygon::expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
  if (points.size() < 3) {
    log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _filename.c_str(),
        static_cast<double>(epsilon));
    return {};
  }
  using namespace ClipperLib;
  Path subj;
  for (const Vec2& pt : points)
    subj << IntPoint(static_cast<cInt>(pt.x * kPrecision), static_cast<cInt>(pt.y * kPrecision));
  PolyTree solution;
  ClipperOffset co;
  co.MiterLimit = 2;
  co.ArcTolerance = 0.25;
  co.AddPath(subj, jtMiter, etClosedPolygon);
  co.Execute(solution, static_cast<double>(epsilon * kPrecision));

  const PolyNode* p2 = solution.GetFirst();
  if (!p2) {
    log("AUTOPOLYGON: Clipper failed to expand the points");
    return points;
  }
  while (p2 && p2->IsHole()) p2 = p2->GetNext();
  if (!p2) {
    log("AUTOPOLYGON: Clipper failed to expand the points");
    return points;
  }

  // e.g. a rectangle 200 pixels wide at scale 2 gives 200 / 2 * 10 = 1000.
  const auto clipW = static_cast<cInt>(rect.size.width / _scaleFactor * kPrecision);
  const auto clipH = static_cast<cInt>(rect.size.height / _scaleFactor * kPrecision);
  Path clamp;
  clamp.push_back(IntPoint(0, 0));
  clamp.push_back(IntPoint(clipW, 0));
  clamp.push_back(IntPoint(clipW, clipH));
  clamp.push_back(IntPoint(0, clipH));
  Clipper cl;
  // StrictlySimple asks Clipper for polygons whose vertices do not touch each other.
  cl.StrictlySimple(true);
  cl.AddPath(p2->Contour, ptSubject, true);
  cl.AddPath(clamp, ptClip, true);
  PolyTree out;
  cl.Execute(ctIntersection, out, pftEvenOdd, pftEvenOdd);

  const PolyNode* p3 = out.GetFirst();
  while (p3 && p3->IsHole()) p3 = p3->GetNext();
  if (!p3) {
    log("AUTOPOLYGON: the expanded outline of %s lies outside the rectangle", _filename.c_str());
    return {};
  }
  std::vector<Vec2> outPoints;
  for (const IntPoint& pt : p3->Contour)
    outPoints.emplace_back(static_cast<float>(pt.X) / kPrecision, static_cast<float>(pt.Y) / kPrecision);
  return outPoints;
}

TrianglesCommand::Triangles AutoPolygon::triangulate(const std::vector<Vec2>& points) {
  TrianglesCommand::Triangles result;
  if (points.size() < 3) {
    log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
    return result;
  }
  if (points.size() > kMaxOutlinePoints) {
    log("AUTOPOLYGON: %s has too many outline points (%zu, at most %zu)", _filename.c_str(), points.size(),
        kMaxOutlinePoints);
    return result;
  }
  std::vector<triangulation::Point> outline;
  outline.reserve(points.size());
  for (const Vec2& pt : points) outline.push_back({pt.x, pt.y});
  std::vector<triangulation::Triangle> tris;
  if (!triangulation::triangulatePolygon(outline, tris)) {
    log("AUTOPOLYGON: cannot triangulate the outline of %s", _filename.c_str());
    return result;
  }
  // 0xFFFF / 3 = 21845 triangles, i.e. at most 65535 indices, so the index count fits the 16-bit
  // counters below.
  if (tris.size() > 0xFFFF / 3) {
    log("AUTOPOLYGON: the outline of %s makes too many triangles (%zu)", _filename.c_str(), tris.size());
    return result;
  }

  // Vertices come only from outline corners and equal positions are shared, so the vertex count
  // never exceeds points.size().
  auto* verts = new (std::nothrow) V3F_C4B_T2F[points.size()];
  auto* indices = new (std::nothrow) unsigned short[tris.size() * 3];
  if (!verts || !indices) {
    log("AUTOPOLYGON: out of memory for the mesh of %s", _filename.c_str());
    delete[] verts;
    delete[] indices;
    return result;
  }
  unsigned short idx = 0, vdx = 0;
  for (const triangulation::Triangle& t : tris) {
    for (int corner : {t.a, t.b, t.c}) {
      const Vec3 v3(static_cast<float>(outline[static_cast<size_t>(corner)].x),
                    static_cast<float>(outline[static_cast<size_t>(corner)].y), 0);
      bool found = false;
      // Linear search for a vertex already at this position, so each outline point becomes one
      // vertex however many triangles use it.
      for (unsigned short j = 0; j < vdx; ++j) {
        if (verts[j].vertices == v3) {
          indices[idx] = j;
          found = true;
          break;
        }
      }
      if (!found) {
        verts[vdx].vertices = v3;
        // Colour white and texture coordinates zero until calculateUV fills them.
        verts[vdx].colors = Color4B::WHITE;
        verts[vdx].texCoords = Tex2F{0, 0};
        indices[idx] = vdx;
        ++vdx;
      }
      ++idx;
    }
  }
  // The arrays pass to the caller through result; generateTriangles stores them in a PolygonInfo,
  // which owns and frees them.
  result.verts = verts;
  result.indices = indices;
  result.vertCount = vdx;
  result.indexCount = idx;
  return result;
}

// Reverses the point mapping of marchSquare to sample the image; e.g. a 200 x 100 image, rect
// origin (0,0), height 100, scale 2, vertex (5,35) gives u = 10 / 200 = 0.05, v = 30 / 100 = 0.3.
void AutoPolygon::calculateUV(const Rect& rect, V3F_C4B_T2F* verts, ssize_t count) {
  const auto texWidth = static_cast<float>(_width), texHeight = static_cast<float>(_height);
  for (ssize_t i = 0; i < count; ++i) {
    const float u = (verts[i].vertices.x * _scaleFactor + rect.origin.x) / texWidth;
    const float v = (rect.origin.y + rect.size.height - verts[i].vertices.y * _scaleFactor) / texHeight;
    verts[i].texCoords = Tex2F{u, v};
  }
}

Rect AutoPolygon::getRealRect(const Rect& rect) {
  const Rect image(0, 0, static_cast<float>(_width), static_cast<float>(_height));
  if (rect.equals(Rect::ZERO)) return image;
  Rect real(rect.origin.x * _scaleFactor, rect.origin.y * _scaleFactor, rect.size.width * _scaleFactor,
            rect.size.height * _scaleFactor);
  // The tracer reads pixels only inside the image.
  const float minX = std::max(real.origin.x, 0.0f), minY = std::max(real.origin.y, 0.0f);
  const float maxX = std::min(real.getMaxX(), image.size.width), maxY = std::min(real.getMaxY(), image.size.height);
  // No overlap gives Rect::ZERO, which generateTriangles rejects as narrower than one pixel.
  if (!(maxX > minX && maxY > minY)) return Rect::ZERO;
  return Rect(std::floor(minX), std::floor(minY), std::floor(maxX) - std::floor(minX),
              std::floor(maxY) - std::floor(minY));
}

PolygonInfo AutoPolygon::generateTriangles(const Rect& rect, float epsilon, float threshold) {
  PolygonInfo ret;
  ret.filename = _filename;
  if (!_data) {
    log("AUTOPOLYGON: no pixels to trace in %s", _filename.c_str());
    return ret;
  }
  // NaN or infinite values are refused before any stage compares or scales with them.
  if (!std::isfinite(epsilon) || !std::isfinite(threshold)) {
    log("AUTOPOLYGON: epsilon %f or threshold %f refused", static_cast<double>(epsilon),
        static_cast<double>(threshold));
    return ret;
  }
  const Rect realRect = getRealRect(rect);
  // The fitted rectangle is recorded even when no mesh follows.
  ret.rect = realRect;
  if (realRect.size.width < 1 || realRect.size.height < 1) {
    log("AUTOPOLYGON: the rectangle lies outside %s", _filename.c_str());
    return ret;
  }
  const Vec2 first = findFirstNoneTransparentPixel(realRect, threshold);
  if (first.x >= realRect.getMaxX()) {
    log("AUTOPOLYGON: %s has no opaque pixel in the rectangle", _filename.c_str());
    return ret;
  }
  const std::vector<Vec2> traced = marchSquare(realRect, first, threshold);
  const std::vector<Vec2> reduced = reduce(traced, realRect, epsilon);
  const std::vector<Vec2> expanded = expand(reduced, realRect, epsilon);
  TrianglesCommand::Triangles tris = triangulate(expanded);
  calculateUV(realRect, tris.verts, tris.vertCount);
  // ret now owns the mesh arrays and frees them when destroyed.
  ret.triangles = tris;
  return ret;
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon,
                                         float threshold) {
  // The temporary AutoPolygon and its image are released when this returns; the mesh lives only in
  // the returned PolygonInfo.
  AutoPolygon ap(filename);
  return ap.generateTriangles(rect, epsilon, threshold);
}

}  // namespace kite
