/*
 * Builds menu items whose label is text: MenuItemFont makes a system-font Label, and
 * MenuItemAtlasFont makes a character-map LabelAtlas. Both hand that label to
 * MenuItemLabel::initWithLabel. Each create allocates without throwing and runs the init, then
 * autoreleases the item on success or deletes it and returns null. Font items copy the class-wide
 * default name and size at init, so changing the defaults only affects items made afterwards. When
 * a label header is absent from the build, the matching init logs and fails, so create returns
 * null.
 */
#include "nodes/MenuItemFont.h"

#include <new>

#include "foundation/Log.h"

#if __has_include("nodes/LabelAtlas.h")
#include "nodes/LabelAtlas.h"
#define KITE_HAS_LABEL_ATLAS 1
#endif

#if __has_include("text/Label.h")
#include "text/Label.h"
#define KITE_HAS_LABEL 1
#endif

namespace kite {

namespace {
// Class-wide default size, copied by each initWithString.
int s_fontSize = 32;
// Held in a function-local static, so the string is constructed on first use rather than at
// static-initialization time.
std::string& defaultFontName() {
  static std::string name = "Marker Felt";
  return name;
}
}  // namespace

void MenuItemFont::setFontSize(int size) { s_fontSize = size; }
int MenuItemFont::getFontSize() { return s_fontSize; }
void MenuItemFont::setFontName(const std::string& name) { defaultFontName() = name; }
const std::string& MenuItemFont::getFontName() { return defaultFontName(); }

MenuItemFont* MenuItemFont::create() { return create("", ktMenuCallback()); }

MenuItemFont* MenuItemFont::create(const std::string& value) { return create(value, ktMenuCallback()); }

MenuItemFont* MenuItemFont::create(const std::string& value, const ktMenuCallback& callback) {
  auto* item = new (std::nothrow) MenuItemFont();
  if (item && item->initWithString(value, callback)) {
    item->autorelease();
    return item;
  }
  // Also reached when init fails; deleting null does nothing.
  delete item;
  return nullptr;
}

MenuItemFont::~MenuItemFont() = default;

bool MenuItemFont::initWithString(const std::string& value, const ktMenuCallback& callback) {
  _fontName = defaultFontName();
  _fontSize = s_fontSize;
#ifdef KITE_HAS_LABEL
  Label* label = Label::createWithSystemFont(value, _fontName, static_cast<float>(_fontSize));
  // A null label fails the init, so create returns null.
  if (!label) return false;
  initWithLabel(label, callback);
  return true;
#else
  (void)value;
  (void)callback;
  log("MenuItemFont: this build has no system-font labels");
  return false;
#endif
}

void MenuItemFont::setFontSizeObj(int size) {
  _fontSize = size;
#ifdef KITE_HAS_LABEL
  // dynamic_cast yields null for a null label or one that is not a Label; in that case only the
  // stored size changes.
  if (auto* label = dynamic_cast<Label*>(_label)) {
    label->setSystemFontSize(static_cast<float>(size));
    // Resizes the item to the relabelled text so its size follows the new font.
    setContentSize(label->getContentSize());
  }
#endif
}

void MenuItemFont::setFontNameObj(const std::string& name) {
  _fontName = name;
#ifdef KITE_HAS_LABEL
  if (auto* label = dynamic_cast<Label*>(_label)) {
    label->setSystemFontName(name);
    setContentSize(label->getContentSize());
  }
#endif
}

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

bool MenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const ktMenuCallback& callback) {
#ifdef KITE_HAS_LABEL_ATLAS
  LabelAtlas* label = LabelAtlas::create();
  if (!label) return false;
  label->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap);
  initWithLabel(label, callback);
  return true;
#else
  (void)value;
  (void)charMapFile;
  (void)itemWidth;
  (void)itemHeight;
  (void)startCharMap;
  (void)callback;
  log("MenuItemAtlasFont: this build has no character-map labels");
  return false;
#endif
}

}  // namespace kite
