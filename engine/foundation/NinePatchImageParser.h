// Reads the stretch markers of a ".9.png" image (its one-pixel border of
// opaque pixels) and turns them into cap insets for nine-slice sprites.
#pragma once

#include <string>

#include "foundation/Geometry.h"
#include "foundation/Vec2.h"

namespace kite {

class Image;

class NinePatchImageParser {
 public:
  static bool isNinePatchImage(const std::string& filepath);

  NinePatchImageParser() = default;
  // The image is not owned; it must hold RGBA8888 pixels and the frame (in
  // pixels, origin top-left) must lie inside it.
  NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
  virtual ~NinePatchImageParser();

  void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

  // The cap insets in points; the zero rectangle when the image or frame is
  // unusable or a marker runs to the edge of the frame.
  Rect parseCapInset() const;

  // (start, end) of the marker along the top row / down the left column.
  Vec2 parseHorizontalMargin() const;
  Vec2 parseVerticalMargin() const;

 private:
  enum class Direction { HORIZONTAL, VERTICAL };
  int getFrameWidth() const;
  int getFrameHeight() const;
  int getPixelOriginOffset(Direction direction) const;
  bool isUsable() const;
  Vec2 scan(Direction direction) const;

  Image* _image = nullptr;
  Rect _imageFrame;
  bool _isRotated = false;
};

}  // namespace kite
