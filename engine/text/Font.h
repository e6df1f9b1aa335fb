// The abstract font: the source of a font atlas and of kerning amounts.
#pragma once

#include <string>

#include "foundation/Ref.h"

namespace kite {

class FontAtlas;

class Font : public Ref {
 public:
  virtual FontAtlas* createFontAtlas() = 0;
  // An owned array (delete[]) of one kerning amount per UTF-16 unit of the text,
  // or null; outNumLetters gets the text's length.
  virtual int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const = 0;
  virtual int getFontMaxHeight() const { return 0; }
};

}  // namespace kite
