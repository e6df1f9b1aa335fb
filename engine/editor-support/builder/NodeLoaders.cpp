/*
 * Defines the loaders the default library registers. Each createNode builds one engine node, and
 * each onHandlePropType override claims the property names its class understands, downcasts the
 * node and calls the typed setter. Any other name is passed to the base loader's handler. Small
 * helpers match names exactly, decode "name|N" control-state suffixes, range-check enumerated
 * integers and log instead of applying when the node is of another class. Property names are
 * matched per value type, so the same name can mean different things in different handlers.
 */
#include "editor-support/builder/NodeLoaders.h"

#include <string>
#include <utility>

#include "editor-support/builder/KTBFile.h"
#include "extensions/ControlButton.h"
#include "extensions/ScrollView.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Layer.h"
#include "nodes/Menu.h"
#include "nodes/MenuItem.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace kitebuilder {

using kite::Node;
using kite::extension::Control;
using kite::extension::ControlButton;
using kite::extension::ScrollView;

namespace {

// Exact, case-sensitive comparison; propertyName must be non-null because it is turned into a
// std::string.
bool is(const char* propertyName, const char* name) { return std::string(propertyName) == name; }

// The control state a "name|1", "name|2" or "name|3" selects.
bool stateFor(const char* propertyName, const char* prefix, Control::State* state) {
  // With prefix "title", "title|2" passes: its length 7 equals 5 + 2, the first five characters
  // match and index 5 is '|', so the last character selects HIGHLIGHTED. "titleTTF|1" fails the
  // length test, which keeps "title" from claiming the TTF properties.
  const std::string name = propertyName;
  const std::string base = prefix;
  if (name.size() != base.size() + 2 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '|')
    return false;
  // Any other final character, such as '0' or '4', returns false and leaves *state untouched, so
  // the caller falls through to its base handler.
  switch (name.back()) {
    case '1':
      *state = Control::State::NORMAL;
      return true;
    case '2':
      *state = Control::State::HIGHLIGHTED;
      return true;
    case '3':
      *state = Control::State::DISABLED;
      return true;
    default:
      return false;
  }
}

// Enumerated values from a document outside their range are refused.
bool inRange(const char* propertyName, int value, int low, int high) {
  // Both bounds are inclusive: with low 0 and high 1, a value of 2 is logged and refused, and the
  // caller then sets nothing.
  if (value >= low && value <= high) return true;
  kite::log("KTBReader: value %d of property '%s' is out of range", value, propertyName);
  return false;
}

// Calls `set` with the node as the handler's class. Entries a placeholder
// forwards reach the embedded root, whatever its class: others are logged.
template <class T, class Set>
void as(Node* node, const char* propertyName, Set set) {
  // dynamic_cast yields null for a node of another class, so the setter is skipped and only a log
  // line records the property.
  if (auto* typed = dynamic_cast<T*>(node))
    set(typed);
  else
    kite::log("KTBReader: property '%s' does not apply to this node's class", propertyName);
}

}  // namespace

namespace detail {

// Each detail setter returns true only when it claims the name, so a loader can try it first and
// fall back to its base handler on false.
bool setColorProperty(Node* node, const char* propertyName, const kite::Color3B& color) {
  if (!is(propertyName, "color")) return false;
  node->setColor(color);
  return true;
}

bool setOpacityProperty(Node* node, const char* propertyName, unsigned char opacity) {
  if (!is(propertyName, "opacity")) return false;
  node->setOpacity(opacity);
  return true;
}

bool setBlendFuncProperty(Node* node, const char* propertyName, const kite::BlendFunc& blendFunc) {
  if (!is(propertyName, "blendFunc")) return false;
  // The name is claimed even when the node does not implement BlendProtocol, so "blendFunc" never
  // reaches the caller's base handler through this path.
  if (auto* blending = dynamic_cast<kite::BlendProtocol*>(node)) blending->setBlendFunc(blendFunc);
  return true;
}

}  // namespace detail

using detail::setBlendFuncProperty;

// Layers.

Node* LayerLoader::createNode(Node*, KTBReader*) { return kite::Layer::create(); }

void LayerLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                        KTBReader* reader) {
  // isMouseEnabled and isKeyboardEnabled are consumed without any effect; every other flag not
  // named here goes to NodeLoader.
  if (is(propertyName, "isTouchEnabled"))
    as<kite::Layer>(node, propertyName, [&](kite::Layer* layer) { layer->setTouchEnabled(check); });
  else if (is(propertyName, "isAccelerometerEnabled"))
    as<kite::Layer>(node, propertyName, [&](kite::Layer* layer) { layer->setAccelerometerEnabled(check); });
  else if (!is(propertyName, "isMouseEnabled") && !is(propertyName, "isKeyboardEnabled"))
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

Node* LayerColorLoader::createNode(Node*, KTBReader*) { return kite::LayerColor::create(); }

Node* LayerGradientLoader::createNode(Node*, KTBReader*) { return kite::LayerGradient::create(); }

void LayerGradientLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* propertyName,
                                                 kite::Color3B color, KTBReader* reader) {
  using Gradient = kite::LayerGradient;
  // startColor and endColor go to the gradient; any other color name falls to LayerLoader's
  // handler.
  if (is(propertyName, "startColor"))
    as<Gradient>(node, propertyName, [&](Gradient* gradient) { gradient->setStartColor(color); });
  else if (is(propertyName, "endColor"))
    as<Gradient>(node, propertyName, [&](Gradient* gradient) { gradient->setEndColor(color); });
  else
    LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerGradientLoader::onHandlePropTypeByte(Node* node, Node* parent, const char* propertyName,
                                               unsigned char value, KTBReader* reader) {
  using Gradient = kite::LayerGradient;
  // startOpacity and endOpacity set the two gradient ends separately; other byte properties go to
  // LayerLoader's handler.
  if (is(propertyName, "startOpacity"))
    as<Gradient>(node, propertyName, [&](Gradient* gradient) { gradient->setStartOpacity(value); });
  else if (is(propertyName, "endOpacity"))
    as<Gradient>(node, propertyName, [&](Gradient* gradient) { gradient->setEndOpacity(value); });
  else
    LayerLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void LayerGradientLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName,
                                                kite::Vec2 point, KTBReader* reader) {
  if (is(propertyName, "vector"))
    as<kite::LayerGradient>(node, propertyName, [&](kite::LayerGradient* typed) { typed->setVector(point); });
  else
    LayerLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void LayerGradientLoader::onHandlePropTypeBlendFunc(Node* node, Node* parent, const char* propertyName,
                                                    kite::BlendFunc blendFunc, KTBReader* reader) {
  // Falls back only for names other than "blendFunc", since setBlendFuncProperty claims that name
  // whatever the node's class.
  if (!setBlendFuncProperty(node, propertyName, blendFunc))
    LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

Node* MenuLoader::createNode(Node*, KTBReader*) {
  kite::Menu* menu = kite::Menu::create();
  // A null result from create is returned as is; otherwise the menu's content size starts at zero.
  if (menu) menu->setContentSize(kite::Size::ZERO);
  return menu;
}

// Sprites and labels.

Node* SpriteLoader::createNode(Node*, KTBReader*) { return kite::Sprite::create(); }

void SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                               kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  // A null frame under "displayFrame" is ignored, so the sprite keeps its current frame; other
  // names go to NodeLoader.
  if (!is(propertyName, "displayFrame"))
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
  else if (spriteFrame)
    as<kite::Sprite>(node, propertyName, [&](kite::Sprite* typed) { typed->setSpriteFrame(spriteFrame); });
}

void SpriteLoader::onHandlePropTypeFlip(Node* node, Node* parent, const char* propertyName, const BoolPair& flip,
                                        KTBReader* reader) {
  if (is(propertyName, "flip")) {
    as<kite::Sprite>(node, propertyName, [&](kite::Sprite* sprite) {
      // The pair's first element sets the horizontal flip and its second the vertical flip.
      sprite->setFlippedX(flip[0]);
      sprite->setFlippedY(flip[1]);
    });
  } else {
    NodeLoader::onHandlePropTypeFlip(node, parent, propertyName, flip, reader);
  }
}

// The bitmap-font loader creates a plain Label; it takes on a bitmap font only when "fntFile"
// reaches setBMFontFilePath.
Node* LabelBMFontLoader::createNode(Node*, KTBReader*) { return kite::Label::create(); }

void LabelBMFontLoader::onHandlePropTypeFntFile(Node* node, Node* parent, const char* propertyName,
                                                const std::string& fntFile, KTBReader* reader) {
  if (is(propertyName, "fntFile"))
    as<kite::Label>(node, propertyName,
                    [&](kite::Label* typed) { typed->setBMFontFilePath(fntFile, kite::Vec2::ZERO); });
  else
    NodeLoader::onHandlePropTypeFntFile(node, parent, propertyName, fntFile, reader);
}

void LabelBMFontLoader::onHandlePropTypeText(Node* node, Node* parent, const char* propertyName,
                                             const std::string& text, KTBReader* reader) {
  // The label's text arrives under the name "string".
  if (is(propertyName, "string"))
    as<kite::Label>(node, propertyName, [&](kite::Label* typed) { typed->setString(text); });
  else
    NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

// Also a plain Label; its font comes from the "fontName" property through setSystemFontName.
Node* LabelTTFLoader::createNode(Node*, KTBReader*) { return kite::Label::create(); }

void LabelTTFLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* propertyName,
                                             const std::string& fontTTF, KTBReader* reader) {
  if (is(propertyName, "fontName"))
    as<kite::Label>(node, propertyName, [&](kite::Label* typed) { typed->setSystemFontName(fontTTF); });
  else
    NodeLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void LabelTTFLoader::onHandlePropTypeText(Node* node, Node* parent, const char* propertyName,
                                          const std::string& text, KTBReader* reader) {
  if (is(propertyName, "string"))
    as<kite::Label>(node, propertyName, [&](kite::Label* typed) { typed->setString(text); });
  else
    NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

void LabelTTFLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* propertyName,
                                                float floatScale, KTBReader* reader) {
  // Any other name returns after delegating, so the conversion below runs only for "fontSize".
  if (!is(propertyName, "fontSize")) {
    NodeLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
    return;
  }
  float size = 0;
  // size reaches the label only when fontSizeFromFile returns true; on false the label keeps its
  // current font size.
  if (kite::utils::fontSizeFromFile(floatScale, "KTBReader fontSize", &size))
    as<kite::Label>(node, propertyName, [&](kite::Label* typed) { typed->setSystemFontSize(size); });
}

void LabelTTFLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* propertyName, int value,
                                                    KTBReader* reader) {
  using kite::Label;
  if (is(propertyName, "horizontalAlignment")) {
    // Each alignment property sets one axis and reads the other back from the label, so the two
    // may arrive in either order without undoing each other.
    if (inRange(propertyName, value, int(kite::TextHAlignment::LEFT), int(kite::TextHAlignment::RIGHT)))
      as<Label>(node, propertyName, [&](Label* label) {
        label->setAlignment(static_cast<kite::TextHAlignment>(value), label->getVerticalAlignment());
      });
  } else if (is(propertyName, "verticalAlignment")) {
    // The accepted range is the integer values of TOP through BOTTOM; a value outside it is logged
    // and dropped.
    if (inRange(propertyName, value, int(kite::TextVAlignment::TOP), int(kite::TextVAlignment::BOTTOM)))
      as<Label>(node, propertyName, [&](Label* label) {
        label->setAlignment(label->getHorizontalAlignment(), static_cast<kite::TextVAlignment>(value));
      });
  } else {
    NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
  }
}

void LabelTTFLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                          KTBReader* reader) {
  // The Size's width and height are passed to setDimensions in that order.
  if (is(propertyName, "dimensions"))
    as<kite::Label>(node, propertyName, [&](kite::Label* typed) { typed->setDimensions(size.width, size.height); });
  else
    NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

// Nine-slice sprite and scroll view.

Node* Scale9SpriteLoader::createNode(Node*, KTBReader*) {
  kite::ui::Scale9Sprite* sprite = kite::ui::Scale9Sprite::create();
  // A null result is returned as is; otherwise the sprite's anchor point starts at (0, 0).
  if (sprite) sprite->setAnchorPoint(kite::Vec2::ZERO);
  return sprite;
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                                     kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  // A null frame under "spriteFrame" is ignored; other names go to NodeLoader.
  if (!is(propertyName, "spriteFrame"))
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
  else if (spriteFrame)
    as<kite::ui::Scale9Sprite>(node, propertyName, [&](kite::ui::Scale9Sprite* typed) {
      typed->setSpriteFrame(spriteFrame, kite::Rect::ZERO);
    });
}

void Scale9SpriteLoader::onHandlePropTypeBlendFunc(Node* node, Node* parent, const char* propertyName,
                                                   kite::BlendFunc blendFunc, KTBReader* reader) {
  // A "blendFunc" property is consumed here without being passed to the sprite; every other name
  // goes to NodeLoader.
  if (!is(propertyName, "blendFunc")) NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void Scale9SpriteLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                              KTBReader* reader) {
  // The size comes from "preferedSize" (so spelt in the files); "contentSize"
  // is taken and ignored.
  if (is(propertyName, "preferedSize"))
    as<kite::ui::Scale9Sprite>(node, propertyName,
                               [&](kite::ui::Scale9Sprite* typed) { typed->setPreferredSize(size); });
  else if (!is(propertyName, "contentSize"))
    NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void Scale9SpriteLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                               KTBReader* reader) {
  using Sprite = kite::ui::Scale9Sprite;
  // Each entry pairs a property name with the Scale9Sprite setter it drives: "insetTop" with a
  // value of 4 calls setInsetTop(4). The first exact match runs and returns.
  static const std::pair<const char*, void (Sprite::*)(float)> kInsets[] = {
      {"insetLeft", &Sprite::setInsetLeft},
      {"insetTop", &Sprite::setInsetTop},
      {"insetRight", &Sprite::setInsetRight},
      {"insetBottom", &Sprite::setInsetBottom},
  };
  for (const auto& inset : kInsets) {
    if (is(propertyName, inset.first)) {
      as<Sprite>(node, propertyName, [&](Sprite* sprite) { (sprite->*inset.second)(value); });
      return;
    }
  }
  // Reached only when no inset name matched.
  NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

Node* ScrollViewLoader::createNode(Node*, KTBReader*) { return ScrollView::create(); }

void ScrollViewLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                            KTBReader* reader) {
  // On a scroll view, "contentSize" sets the view size through setViewSize instead of reaching
  // NodeLoader.
  if (is(propertyName, "contentSize"))
    as<ScrollView>(node, propertyName, [&](ScrollView* typed) { typed->setViewSize(size); });
  else
    NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ScrollViewLoader::onHandlePropTypeKTBFile(Node* node, Node* parent, const char* propertyName,
                                               Node* ktbFileNode, KTBReader* reader) {
  // Under "container", a null node is ignored and the scroll view keeps its existing container.
  if (!is(propertyName, "container")) {
    NodeLoader::onHandlePropTypeKTBFile(node, parent, propertyName, ktbFileNode, reader);
  } else if (ktbFileNode) {
    as<ScrollView>(node, propertyName, [&](ScrollView* view) {
      view->setContainer(ktbFileNode);
      // updateInset runs right after the container changes; calling it first would work from the
      // old container.
      view->updateInset();
    });
  }
}

void ScrollViewLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                             KTBReader* reader) {
  if (is(propertyName, "clipsToBounds"))
    as<ScrollView>(node, propertyName, [&](ScrollView* typed) { typed->setClippingToBounds(check); });
  else if (is(propertyName, "bounces"))
    as<ScrollView>(node, propertyName, [&](ScrollView* typed) { typed->setBounceable(check); });
  else
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ScrollViewLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                             KTBReader* reader) {
  // Applied through Node::setScale without a class check, so "scale" never logs a class mismatch
  // here.
  if (is(propertyName, "scale"))
    node->setScale(value);
  else
    NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ScrollViewLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* propertyName, int value,
                                                      KTBReader* reader) {
  // "direction" accepts the integer values of NONE through BOTH; anything outside is logged and
  // not set.
  if (!is(propertyName, "direction"))
    NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
  else if (inRange(propertyName, value, int(ScrollView::Direction::NONE), int(ScrollView::Direction::BOTH)))
    as<ScrollView>(node, propertyName,
                   [&](ScrollView* typed) { typed->setDirection(static_cast<ScrollView::Direction>(value)); });
}

// Embedded documents.

Node* KTBFileLoader::createNode(Node*, KTBReader*) { return KTBFile::create(); }

void KTBFileLoader::onHandlePropTypeKTBFile(Node* node, Node* parent, const char* propertyName, Node* ktbFileNode,
                                            KTBReader* reader) {
  // The embedded root node is handed to the placeholder as given, with no null test in this
  // handler.
  if (is(propertyName, "ktbFile"))
    as<KTBFile>(node, propertyName, [&](KTBFile* typed) { typed->setKTBFileNode(ktbFileNode); });
  else
    NodeLoader::onHandlePropTypeKTBFile(node, parent, propertyName, ktbFileNode, reader);
}

// Menu items.

void MenuItemLoader::onHandlePropTypeBlock(Node* node, Node* parent, const char* propertyName, BlockData* blockData,
                                           KTBReader* reader) {
  // Only the "block" name is handled; a null blockData under that name leaves the item's callback
  // unchanged.
  if (!is(propertyName, "block")) {
    NodeLoader::onHandlePropTypeBlock(node, parent, propertyName, blockData, reader);
  } else if (blockData) {
    // The lambda captures copies of the target pointer and the member-function pointer, so it does
    // not read blockData after this call.
    kite::Ref* target = blockData->target;
    MenuHandler handler = blockData->selMenuHandler;
    as<kite::MenuItem>(node, propertyName, [&](kite::MenuItem* item) {
      // When the item fires, the stored handler is called on target with the item as sender.
      item->setCallback([target, handler](kite::Ref* sender) { (target->*handler)(sender); });
    });
  }
}

void MenuItemLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                           KTBReader* reader) {
  // Menu items use "isEnabled"; the control loaders below use "enabled" for the same idea.
  if (is(propertyName, "isEnabled"))
    as<kite::MenuItem>(node, propertyName, [&](kite::MenuItem* item) { item->setEnabled(check); });
  else
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

Node* MenuItemImageLoader::createNode(Node*, KTBReader*) { return kite::MenuItemImage::create(); }

void MenuItemImageLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                                      kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  using Item = kite::MenuItemImage;
  // Each entry maps one of three frame names to its MenuItemImage setter, so "selectedSpriteFrame"
  // calls setSelectedSpriteFrame.
  static const std::pair<const char*, void (Item::*)(kite::SpriteFrame*)> kFrames[] = {
      {"normalSpriteFrame", &Item::setNormalSpriteFrame},
      {"selectedSpriteFrame", &Item::setSelectedSpriteFrame},
      {"disabledSpriteFrame", &Item::setDisabledSpriteFrame},
  };
  for (const auto& frame : kFrames) {
    if (is(propertyName, frame.first)) {
      // A matching name with a null frame still returns, so it never reaches MenuItemLoader.
      if (spriteFrame) as<Item>(node, propertyName, [&](Item* item) { (item->*frame.second)(spriteFrame); });
      return;
    }
  }
  // Only names outside the table continue to MenuItemLoader's handler.
  MenuItemLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

// Controls.

void ControlLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                          KTBReader* reader) {
  // "enabled" and "selected" apply to any Control; other flags go to NodeLoader.
  if (is(propertyName, "enabled"))
    as<Control>(node, propertyName, [&](Control* typed) { typed->setEnabled(check); });
  else if (is(propertyName, "selected"))
    as<Control>(node, propertyName, [&](Control* typed) { typed->setSelected(check); });
  else
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlLoader::onHandlePropTypeBlockControl(Node* node, Node* parent, const char* propertyName,
                                                 BlockControlData* blockControlData, KTBReader* reader) {
  if (is(propertyName, "ktControl"))
    as<Control>(node, propertyName, [&](Control* control) {
      // The integer event mask from the document is cast to Control::EventType and registered
      // together with the target and handler.
      control->addTargetWithActionForControlEvents(blockControlData->target, blockControlData->selControlHandler,
                                                   static_cast<Control::EventType>(blockControlData->controlEvents));
    });
  else
    NodeLoader::onHandlePropTypeBlockControl(node, parent, propertyName, blockControlData, reader);
}

Node* ControlButtonLoader::createNode(Node*, KTBReader*) { return ControlButton::create(); }

void ControlButtonLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                                KTBReader* reader) {
  // Names other than "zoomOnTouchDown" go to ControlLoader, so a button still takes "enabled" and
  // "selected".
  if (is(propertyName, "zoomOnTouchDown"))
    as<ControlButton>(node, propertyName, [&](ControlButton* typed) { typed->setZoomOnTouchDown(check); });
  else
    ControlLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlButtonLoader::onHandlePropTypeString(Node* node, Node* parent, const char* propertyName,
                                                 const std::string& value, KTBReader* reader) {
  Control::State state;
  // "title|1" sets the NORMAL title and "title|3" the DISABLED one; "title" with no suffix goes to
  // ControlLoader.
  if (stateFor(propertyName, "title", &state))
    as<ControlButton>(node, propertyName, [&](ControlButton* typed) { typed->setTitleForState(value, state); });
  else
    ControlLoader::onHandlePropTypeString(node, parent, propertyName, value, reader);
}

void ControlButtonLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* propertyName,
                                                  const std::string& fontTTF, KTBReader* reader) {
  Control::State state;
  // "titleTTF|2", for example, sets the font for HIGHLIGHTED; stateFor's length test keeps
  // "titleTTFSize|2" out of this branch.
  if (stateFor(propertyName, "titleTTF", &state))
    as<ControlButton>(node, propertyName, [&](ControlButton* typed) { typed->setTitleTTFForState(fontTTF, state); });
  else
    ControlLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void ControlButtonLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* propertyName,
                                                     float floatScale, KTBReader* reader) {
  Control::State state;
  // Non-matching names return after delegating, so the size conversion runs only for a valid
  // "titleTTFSize|N".
  if (!stateFor(propertyName, "titleTTFSize", &state)) {
    ControlLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
    return;
  }
  float size = 0;
  // The full property name, suffix included, is appended to the tag, e.g. "KTBReader
  // titleTTFSize|2"; the state's size is set only when fontSizeFromFile returns true.
  if (kite::utils::fontSizeFromFile(floatScale, std::string("KTBReader ") + propertyName, &size))
    as<ControlButton>(node, propertyName, [&](ControlButton* typed) { typed->setTitleTTFSizeForState(size, state); });
}

void ControlButtonLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName, kite::Vec2 point,
                                                KTBReader* reader) {
  if (is(propertyName, "labelAnchorPoint"))
    as<ControlButton>(node, propertyName, [&](ControlButton* typed) { typed->setLabelAnchorPoint(point); });
  else
    ControlLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ControlButtonLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                               KTBReader* reader) {
  // Uses the same "preferedSize" spelling as Scale9SpriteLoader; other size names, contentSize
  // included, go to ControlLoader.
  if (is(propertyName, "preferedSize"))
    as<ControlButton>(node, propertyName, [&](ControlButton* typed) { typed->setPreferredSize(size); });
  else
    ControlLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                                      kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  Control::State state;
  // Each "backgroundSpriteFrame|N" sets that state's background; a null frame is ignored.
  if (!stateFor(propertyName, "backgroundSpriteFrame", &state))
    ControlLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
  else if (spriteFrame)
    as<ControlButton>(node, propertyName,
                      [&](ControlButton* typed) { typed->setBackgroundSpriteFrameForState(spriteFrame, state); });
}

void ControlButtonLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* propertyName,
                                                 kite::Color3B color, KTBReader* reader) {
  Control::State state;
  // "titleColor|N" sets the title color for state N; plain "color" and the other names fall to
  // ControlLoader.
  if (stateFor(propertyName, "titleColor", &state))
    as<ControlButton>(node, propertyName, [&](ControlButton* typed) { typed->setTitleColorForState(color, state); });
  else
    ControlLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

// Particles.

Node* ParticleSystemQuadLoader::createNode(Node*, KTBReader*) { return kite::ParticleSystemQuad::create(); }

void ParticleSystemQuadLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* propertyName,
                                                              int value, KTBReader* reader) {
  // The bounds are the literals 0 and 1, and the checked value is cast straight to EmitterMode.
  if (!is(propertyName, "emitterMode"))
    NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
  else if (inRange(propertyName, value, 0, 1))
    as<kite::ParticleSystem>(node, propertyName, [&](kite::ParticleSystem* typed) {
      typed->setEmitterMode(static_cast<kite::ParticleSystem::EmitterMode>(value));
    });
}

void ParticleSystemQuadLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName,
                                                     kite::Vec2 point, KTBReader* reader) {
  using System = kite::ParticleSystem;
  // posVar and gravity are set as given; any other point goes to NodeLoader.
  if (is(propertyName, "posVar"))
    as<System>(node, propertyName, [&](System* particles) { particles->setPosVar(point); });
  else if (is(propertyName, "gravity"))
    as<System>(node, propertyName, [&](System* particles) { particles->setGravity(point); });
  else
    NodeLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                                     KTBReader* reader) {
  using System = kite::ParticleSystem;
  // emissionRate and duration are set as given; any other float goes to NodeLoader.
  if (is(propertyName, "emissionRate"))
    as<System>(node, propertyName, [&](System* particles) { particles->setEmissionRate(value); });
  else if (is(propertyName, "duration"))
    as<System>(node, propertyName, [&](System* particles) { particles->setDuration(value); });
  else
    NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

// Unlike the other particle properties, this one casts to ParticleSystemQuad before calling
// setTotalParticles.
void ParticleSystemQuadLoader::onHandlePropTypeInteger(Node* node, Node* parent, const char* propertyName, int value,
                                                       KTBReader* reader) {
  // setTotalParticles refuses counts the engine does not take.
  if (is(propertyName, "totalParticles"))
    as<kite::ParticleSystemQuad>(node, propertyName,
                                 [&](kite::ParticleSystemQuad* typed) { typed->setTotalParticles(value); });
  else
    NodeLoader::onHandlePropTypeInteger(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloatVar(Node* node, Node* parent, const char* propertyName,
                                                        const FloatPair& floatVar, KTBReader* reader) {
  using System = kite::ParticleSystem;
  struct Setters {
    const char* name;
    void (System::*value)(float);
    void (System::*variance)(float);
  };
  // Each entry pairs a name with its value and variance setters: "life" with floatVar {2, 0.5}
  // calls setLife(2), then setLifeVar(0.5).
  static const Setters kSetters[] = {
      {"life", &System::setLife, &System::setLifeVar},
      {"startSize", &System::setStartSize, &System::setStartSizeVar},
      {"endSize", &System::setEndSize, &System::setEndSizeVar},
      {"startSpin", &System::setStartSpin, &System::setStartSpinVar},
      {"endSpin", &System::setEndSpin, &System::setEndSpinVar},
      {"angle", &System::setAngle, &System::setAngleVar},
      {"speed", &System::setSpeed, &System::setSpeedVar},
      {"tangentialAccel", &System::setTangentialAccel, &System::setTangentialAccelVar},
      {"radialAccel", &System::setRadialAccel, &System::setRadialAccelVar},
      {"startRadius", &System::setStartRadius, &System::setStartRadiusVar},
      {"endRadius", &System::setEndRadius, &System::setEndRadiusVar},
      {"rotatePerSecond", &System::setRotatePerSecond, &System::setRotatePerSecondVar},
  };
  for (const Setters& setters : kSetters) {
    if (is(propertyName, setters.name)) {
      as<System>(node, propertyName, [&](System* particles) {
        (particles->*setters.value)(floatVar[0]);
        (particles->*setters.variance)(floatVar[1]);
      });
      // Returns after the first match, so NodeLoader only sees names outside the table.
      return;
    }
  }
  NodeLoader::onHandlePropTypeFloatVar(node, parent, propertyName, floatVar, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeColor4FVar(Node* node, Node* parent, const char* propertyName,
                                                          const Color4FPair& colorVar, KTBReader* reader) {
  using System = kite::ParticleSystem;
  // These "startColor" and "endColor" names are the Color4F-pair ones for particles, separate from
  // the gradient's Color3 handler of the same names.
  if (is(propertyName, "startColor")) {
    as<System>(node, propertyName, [&](System* particles) {
      particles->setStartColor(colorVar[0]);
      particles->setStartColorVar(colorVar[1]);
    });
  } else if (is(propertyName, "endColor")) {
    as<System>(node, propertyName, [&](System* particles) {
      particles->setEndColor(colorVar[0]);
      particles->setEndColorVar(colorVar[1]);
    });
  } else {
    NodeLoader::onHandlePropTypeColor4FVar(node, parent, propertyName, colorVar, reader);
  }
}

void ParticleSystemQuadLoader::onHandlePropTypeBlendFunc(Node* node, Node* parent, const char* propertyName,
                                                         kite::BlendFunc blendFunc, KTBReader* reader) {
  // As with gradients, "blendFunc" is always claimed here and never reaches NodeLoader.
  if (!setBlendFuncProperty(node, propertyName, blendFunc))
    NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeTexture(Node* node, Node* parent, const char* propertyName,
                                                       kite::Texture2D* texture, KTBReader* reader) {
  // Under "texture", a null texture is ignored and the particles keep their current texture and
  // blend setting.
  if (!is(propertyName, "texture")) {
    NodeLoader::onHandlePropTypeTexture(node, parent, propertyName, texture, reader);
  } else if (texture) {
    as<kite::ParticleSystemQuad>(node, propertyName, [&](kite::ParticleSystemQuad* particles) {
      particles->setTexture(texture);
      // Additive blending is switched on each time a texture is applied, right after setTexture.
      particles->setBlendAdditive(true);
    });
  }
}

}  // namespace kitebuilder
