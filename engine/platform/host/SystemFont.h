// Stand-in for the phone's system-font text drawing: fonts found by family
// name through fontconfig, measured, wrapped and drawn with FreeType into
// premultiplied RGBA rows (first row at the top).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

namespace kite::host {

enum class TextAlignment { LEFT, RIGHT, CENTER };

class SystemFont {
 public:
  // The family used when a requested one is unknown.
  static const char* const DEFAULT_FAMILY;

  // Path of the file fontconfig chooses for a family; empty when it knows no
  // font of that family. Each family is matched once (the last 64 are kept).
  static std::string findFontFile(const std::string& family);
  // Drops the kept matches and faces (tests; a font installed while running).
  static void forgetCachedFonts();

  // An opened face at one size with its glyph caches, shared by the fonts
  // of that family and size (SystemFont.cpp).
  struct Face;

  SystemFont() = default;
  ~SystemFont();
  SystemFont(const SystemFont&) = delete;
  SystemFont& operator=(const SystemFont&) = delete;

  // Opens the family at a size in pixels; false when fontconfig does not know it.
  // The face of each family and size is opened once and shared (the last 16
  // are kept), with the advances, kernings and rendered glyphs it has used
  // (bounded); a font is used on one thread at a time, and fonts sharing a
  // face take turns with it.
  bool open(const std::string& family, float size);

  // Size of the text wrapped at word boundaries within the box, sides rounded up.
  Size measure(const std::string& text, const Size& box) const;

  // Draws the text wrapped within the rectangle (top-down coordinates of the
  // target), blending source-over. A stroke width above 0 draws only the
  // glyphs' border of that width.
  void draw(unsigned char* rgba, int width, int height, const std::string& text, const Rect& rect,
            TextAlignment alignment, const float color[4], float strokeWidth) const;

 private:
  struct Line {
    std::u32string text;
    float width = 0.0f;
  };
  // The text's lines within a box width (utf8 is the text before conversion).
  const std::vector<Line>& layout(const std::string& utf8, const std::u32string& text, float boxWidth) const;
  float kerningOf(char32_t previous, char32_t ch) const;
  float advanceOf(char32_t previous, char32_t ch) const;
  float widthOf(const std::u32string& text) const;
  int lineHeight() const;

  std::shared_ptr<Face> _face;
  // The last layout, kept for the next measure or draw of the same text.
  struct LaidOut {
    bool valid = false;
    std::string text;
    float boxWidth = 0.0f;
    bool wrapped = false;
    float widest = 0.0f;  // the widest line width tested against the box
    std::vector<Line> lines;
  };
  mutable LaidOut _laidOut;
};

}  // namespace kite::host
