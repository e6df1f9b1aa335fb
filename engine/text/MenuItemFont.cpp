/*
 * Creates menu label items whose labels are built from given text. MenuItemFont makes a
 * system-font Label, using class-wide default size and name held in this file's statics. Each item
 * copies those defaults when initialized, and its own setters then change only that item's label
 * and size. MenuItemAtlasFont makes a character-map label instead. Both factories return
 * autoreleased items, and delete the item and return null when init fails.
 */
#include "text/MenuItemFont.h"

#include <new>

#include "foundation/Log.h"

#include "nodes/LabelAtlas.h"
#include "text/Label.h"

namespace kite {

namespace {
// The default size copied by items initialized after a change.
int s_fontSize = 32;
// A function-local static, so the name is built on first use, whatever the order of static
// initialization.
std::string& defaultFontName() {
  static std::string name = "Marker Felt";
  return name;
}
}  // namespace

// Items already made keep their copied size and name.
void MenuItemFont::setFontSize(int size) { s_fontSize = size; }
int MenuItemFont::getFontSize() { return s_fontSize; }
void MenuItemFont::setFontName(const std::string& name) { defaultFontName() = name; }
const std::string& MenuItemFont::getFontName() { return defaultFontName(); }

// Uses empty text and an empty callback.
MenuItemFont* MenuItemFont::create() { return create("", ktMenuCallback()); }

MenuItemFont* MenuItemFont::create(const std::string& value) { return create(value, ktMenuCallback()); }

MenuItemFont* MenuItemFont::create(const std::string& value, const ktMenuCallback& callback) {
  auto* item = new (std::nothrow) MenuItemFont();
  if (item && item->initWithString(value, callback)) {
    item->autorelease();
    return item;
  }
  // Reached only when allocation or init failed. The item was never autoreleased, so plain delete
  // frees it, and it does nothing on null.
  delete item;
  return nullptr;
}

MenuItemFont::~MenuItemFont() = default;

// Fails only when the system-font label cannot be created.
bool MenuItemFont::initWithString(const std::string& value, const ktMenuCallback& callback) {
  _fontName = defaultFontName();
  _fontSize = s_fontSize;
  Label* label = Label::createWithSystemFont(value, _fontName, static_cast<float>(_fontSize));
  if (!label) return false;
  initWithLabel(label, callback);
  return true;
}

// Applies to the label only when the item's label is a Label. Otherwise only the stored size
// changes, and the item's content size stays as it was.
void MenuItemFont::setFontSizeObj(int size) {
  _fontSize = size;
  if (auto* label = dynamic_cast<Label*>(_label.get())) {
    label->setSystemFontSize(static_cast<float>(size));
    setContentSize(label->getContentSize());
  }
}

void MenuItemFont::setFontNameObj(const std::string& name) {
  _fontName = name;
  if (auto* label = dynamic_cast<Label*>(_label.get())) {
    label->setSystemFontName(name);
    setContentSize(label->getContentSize());
  }
}

// Forwards with an empty callback.
MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile,
                                             int itemWidth, int itemHeight, char startCharMap) {
  return create(value, charMapFile, itemWidth, itemHeight, startCharMap, ktMenuCallback());
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile,
                                             int itemWidth, int itemHeight, char startCharMap,
                                             const ktMenuCallback& callback) {
  auto* item = new (std::nothrow) MenuItemAtlasFont();
  if (item && item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, callback)) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

MenuItemAtlasFont::~MenuItemAtlasFont() = default;

// Fails only when LabelAtlas::create returns null.
bool MenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const ktMenuCallback& callback) {
  LabelAtlas* label = LabelAtlas::create();
  if (!label) return false;
  label->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap);
  initWithLabel(label, callback);
  return true;
}

}  // namespace kite
