// A font made of one image holding equal glyph cells in rows; the first cell
// shows the first character and the following cells the following codes.
#pragma once

#include <string>

#include "text/Font.h"

namespace kite {

class Texture2D;

class FontCharMap : public Font {
 public:
  // From a property list naming the image ("textureFilename", beside the list)
  // and the cell size and first character; null when the image cannot be loaded.
  static FontCharMap* create(const std::string& plistFile);
  static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
  static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

  FontAtlas* createFontAtlas() override;
  int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;

 protected:
  FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

 private:
  Texture2D* _texture;  // not retained: the texture cache holds it
  int _mapStartChar;
  int _itemWidth;
  int _itemHeight;
};

}  // namespace kite
