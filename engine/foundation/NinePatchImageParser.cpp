/*
 * Reads the one-pixel stretch markers along the top row and left column of a sprite frame inside
 * an RGBA8888 image and turns them into cap insets. The parser holds a non-owned image pointer, a
 * frame rectangle and a rotation flag, set by the constructor or setSpriteFrameInfo. Each parse
 * call first runs isUsable; scan then walks alpha bytes from the frame's first pixel, either
 * across the row or down the column. parseCapInset combines both runs, rejects a run that reaches
 * the frame's edge, and divides by the content scale factor.
 */
#include "foundation/NinePatchImageParser.h"

#include <cmath>

#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/RenderEnvironment.h"

namespace kite {

// The path must be strictly longer than the suffix, so ".9.png" alone gives false. The comparison
// is case-sensitive: "button.9.png" matches, "button.9.PNG" does not.
bool NinePatchImageParser::isNinePatchImage(const std::string& filepath) {
  static const std::string kSuffix = ".9.png";
  return filepath.size() > kSuffix.size() &&
         filepath.compare(filepath.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
    : _image(image), _imageFrame(frameRect), _isRotated(rotated) {}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated) {
  _image = image;
  _imageFrame = frameRect;
  _isRotated = rotated;
}

// For a rotated frame the stored rectangle is turned, so its height is the frame's width;
// getFrameHeight mirrors this.
int NinePatchImageParser::getFrameWidth() const {
  return static_cast<int>(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
}

int NinePatchImageParser::getFrameHeight() const {
  return static_cast<int>(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
}

// Byte offset of the frame's origin pixel in tightly packed 4-byte rows: origin (3, 2) in a
// 10-pixel-wide image gives (2 * 10 + 3) * 4 = 92.
int NinePatchImageParser::getPixelOriginOffset(Direction direction) const {
  const int width = _image->getWidth();
  int offset = (static_cast<int>(_imageFrame.origin.y) * width +
                static_cast<int>(_imageFrame.origin.x)) * 4;
  // In a rotated frame the left column of the frame lies along the stored rectangle's last column,
  // getFrameWidth() - 1 pixels right of the origin.
  if (direction == Direction::VERTICAL && _isRotated) offset += (getFrameWidth() - 1) * 4;
  return offset;
}

// The image must be RGBA8888 and the frame inside it, in whole pixels.
bool NinePatchImageParser::isUsable() const {
  if (!_image || !_image->getData()) return false;
  if (_image->getRenderFormat() != PixelFormat::RGBA8888) {
    log("NinePatchImageParser: the image is not RGBA8888");
    return false;
  }
  const float x = _imageFrame.origin.x, y = _imageFrame.origin.y;
  const int fw = getFrameWidth(), fh = getFrameHeight();
  const int64_t w = _image->getWidth(), h = _image->getHeight();
  // Rejects a negative, NaN or fractional origin, an empty frame, a frame reaching past the image,
  // and data shorter than width * height * 4 bytes. The 64-bit sums keep x + fw from overflowing.
  if (!(x >= 0 && y >= 0) || x != std::floor(x) || y != std::floor(y) || fw <= 0 || fh <= 0 ||
      int64_t(x) + fw > w || int64_t(y) + fh > h || _image->getDataLen() < w * h * 4) {
    log("NinePatchImageParser: the frame (%g, %g, %d x %d) lies outside the %lld x %lld image", x,
        y, fw, fh, static_cast<long long>(w), static_cast<long long>(h));
    return false;
  }
  return true;
}

// Returns (start, end): start is the index where alpha last changed to a non-zero value, end is
// the first later index where it changes to zero. Alphas 0, 0, 255, 255, 0 give (2, 4). A run that
// never drops back leaves end at 0. An unusable frame gives (0, 0).
Vec2 NinePatchImageParser::scan(Direction direction) const {
  if (!isUsable()) return Vec2(0, 0);
  const unsigned char* data = _image->getData() + getPixelOriginOffset(direction);
  const bool horizontal = direction == Direction::HORIZONTAL;
  const int count = horizontal ? getFrameWidth() : getFrameHeight();
  // A vertical step skips one whole image row.
  const size_t step = horizontal ? 4 : size_t(_image->getWidth()) * 4;
  int start = 0, end = 0;
  // The corner pixel only seeds the comparison; index 0 can never become start through a change.
  unsigned char previous = data[3];
  for (int i = 1; i < count; ++i) {
    const unsigned char alpha = data[size_t(i) * step + 3];
    if (alpha != previous) {
      if (alpha != 0) {
        start = i;
      } else {
        end = i;
        break;
      }
    }
    previous = alpha;
  }
  return Vec2(float(start), float(end));
}

Vec2 NinePatchImageParser::parseHorizontalMargin() const { return scan(Direction::HORIZONTAL); }

Vec2 NinePatchImageParser::parseVerticalMargin() const { return scan(Direction::VERTICAL); }

Rect NinePatchImageParser::parseCapInset() const {
  if (!isUsable()) return Rect();
  const Vec2 h = parseHorizontalMargin();
  const Vec2 v = parseVerticalMargin();
  // An opaque run with no end reaches the frame's edge: not a marker.
  if ((h.x > 0 && h.y == 0) || (v.x > 0 && v.y == 0)) {
    log("NinePatchImageParser: a stretch marker runs to the edge of the frame");
    return Rect();
  }
  Rect insets;
  if (_isRotated) {
    // A rotated frame's insets are measured in the stored rectangle: x comes from the vertical
    // run, and y counts back from the stored height to the end of the horizontal run.
    insets = Rect(v.x, _imageFrame.size.height - h.y, v.y - v.x, h.y - h.x);
  } else {
    // Unrotated, h = (2, 5) and v = (3, 7) give Rect(2, 3, 3, 4).
    insets = Rect(h.x, v.x, h.y - h.x, v.y - v.x);
  }
  // With scale 2, Rect(2, 3, 3, 4) becomes Rect(1, 1.5, 1.5, 2) in points.
  const float scale = contentScaleFactor();
  return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
              insets.size.height / scale);
}

}  // namespace kite
