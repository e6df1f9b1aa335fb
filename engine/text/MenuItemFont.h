// Label items whose labels are built for them: system-font text, or text
// over a character map.
#pragma once

#include <string>

#include "nodes/MenuItem.h"

namespace kite {

class MenuItemFont : public MenuItemLabel {
 public:
  static MenuItemFont* create();
  static MenuItemFont* create(const std::string& value);
  static MenuItemFont* create(const std::string& value, const ktMenuCallback& callback);

  ~MenuItemFont() override;

  // Class-wide defaults for items made afterwards.
  static void setFontSize(int size);
  static int getFontSize();
  static void setFontName(const std::string& name);
  static const std::string& getFontName();

  bool initWithString(const std::string& value, const ktMenuCallback& callback);
  void setFontSizeObj(int size);
  int getFontSizeObj() const { return _fontSize; }
  void setFontNameObj(const std::string& name);
  const std::string& getFontNameObj() const { return _fontName; }

 protected:
  MenuItemFont() = default;

  int _fontSize = 0;
  std::string _fontName;
};

// Text over a character-map image; needs character-map labels in the build.
class MenuItemAtlasFont : public MenuItemLabel {
 public:
  static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                   int itemHeight, char startCharMap);
  static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                   int itemHeight, char startCharMap, const ktMenuCallback& callback);

  ~MenuItemAtlasFont() override;

  bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                      char startCharMap, const ktMenuCallback& callback);

 protected:
  MenuItemAtlasFont() = default;
};

}  // namespace kite
