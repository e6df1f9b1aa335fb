// Text drawn with a bitmap font from a ".fnt" file.
#pragma once

#include <string>

#include "ui/LabelWidget.h"

namespace kite::ui {

class TextBMFont : public LabelWidget {
 public:
  static TextBMFont* create();
  static TextBMFont* create(const std::string& text, const std::string& filename);
  static Ref* createInstance();

  std::string getDescription() const override { return "TextBMFont"; }
  // An empty name keeps the previous font.
  void setFntFile(const std::string& filename);
  // Before a font file is set the widget's size does not follow the text.
  void setString(const std::string& text);
  const std::string& getString() const { return _stringValue; }

 protected:
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;

  bool _fntFileHasInit = false;
  std::string _fntFileName;
  std::string _stringValue;
};

}  // namespace kite::ui
