// Text drawn from a character map: glyph cells of one size in character
// order from a start character.
#pragma once

#include <string>

#include "ui/LabelWidget.h"

namespace kite::ui {

class TextAtlas : public LabelWidget {
 public:
  static TextAtlas* create();
  static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                           int itemHeight, const std::string& startCharMap);
  static Ref* createInstance();

  std::string getDescription() const override { return "TextAtlas"; }
  // The start character is the first byte of startCharMap, 0 when it is empty.
  void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                   const std::string& startCharMap);
  void setString(const std::string& text);
  const std::string& getString() const;

 protected:
  void initRenderer() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;

  std::string _stringValue;
  std::string _charMapFileName;
  int _itemWidth = 0;
  int _itemHeight = 0;
  std::string _startCharMap;
};

}  // namespace kite::ui
