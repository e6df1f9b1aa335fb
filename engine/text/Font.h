// The abstract font: the source of a font atlas and of kerning amounts.
#pragma once

#include <string>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

class FontAtlas;

class Font : public Ref {
 public:
  virtual FontAtlas* createFontAtlas() = 0;
  // One kerning amount per UTF-16 unit of the text (the adjustment before it),
  // or none when the font has no kerning; the vector's storage is reused.
  virtual void getHorizontalKerningForTextUTF16(const std::u16string& text, std::vector<int>& kernings) const = 0;
  virtual int getFontMaxHeight() const { return 0; }
};

}  // namespace kite
