// A label item whose label is system-font text.
#pragma once

#include <string>

#include "nodes/MenuItem.h"

namespace kite {

// Label item whose label is system-font text; its own font name and size start as the class-wide
// defaults.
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

  // Fails when no system-font label can be made, and create then returns null.
  bool initWithString(const std::string& value, const ktMenuCallback& callback);
  void setFontSizeObj(int size);
  int getFontSizeObj() const { return _fontSize; }
  void setFontNameObj(const std::string& name);
  const std::string& getFontNameObj() const { return _fontName; }

 protected:
  MenuItemFont() = default;

  // Per-item copies set by initWithString and by the Obj setters, which also resize the label.
  int _fontSize = 0;
  std::string _fontName;
};

}  // namespace kite
