// What a TrueType label asks of its font.
#pragma once

#include <string>

#include "text/FontFreeType.h"

namespace kite {

struct _ttfConfig {
  std::string fontFilePath;
  int fontSize = 12;  // points
  GlyphCollection glyphs = GlyphCollection::DYNAMIC;
  const char* customGlyphs = nullptr;  // UTF-8, not owned
  bool distanceFieldEnabled = false;
  int outlineSize = 0;  // pixels before content scaling

  _ttfConfig(const std::string& filePath = "", int size = 12, GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
             const char* customGlyphCollection = nullptr, bool useDistanceField = false, int outline = 0)
      : fontFilePath(filePath),
        fontSize(size),
        glyphs(glyphCollection),
        customGlyphs(customGlyphCollection),
        distanceFieldEnabled(useDistanceField),
        outlineSize(outline) {}
};
using TTFConfig = _ttfConfig;

}  // namespace kite
