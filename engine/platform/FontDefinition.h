// The system-font description shared by labels and text textures.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/Types.h"

namespace kite {

// Plain horizontal and vertical placement choices with fixed int32_t storage.
enum class TextHAlignment : int32_t { LEFT, CENTER, RIGHT };
enum class TextVAlignment : int32_t { TOP, CENTER, BOTTOM };

struct FontShadow {
  bool _shadowEnabled = false;
  Size _shadowOffset;
  float _shadowBlur = 0.0f;
  float _shadowOpacity = 0.0f;
};

struct FontStroke {
  bool _strokeEnabled = false;
  Color3B _strokeColor = Color3B::BLACK;
  // A 0 to 255 byte kept apart from the three-byte _strokeColor; the default 255 is fully opaque.
  uint8_t _strokeAlpha = 255;
  float _strokeSize = 0.0f;
};

// Defaults: centred horizontally, top-aligned, opaque white fill, shadow and stroke both off;
// _fontName starts empty and _fontSize at 0.
struct FontDefinition {
  std::string _fontName;
  int _fontSize = 0;
  TextHAlignment _alignment = TextHAlignment::CENTER;
  TextVAlignment _vertAlignment = TextVAlignment::TOP;
  Size _dimensions;
  Color3B _fontFillColor = Color3B::WHITE;
  uint8_t _fontAlpha = 255;
  FontShadow _shadow;
  FontStroke _stroke;
};

}  // namespace kite
