#include "editor-support/builder/NodeLoaders.h"

#include <string>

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

bool is(const char* propertyName, const char* name) { return std::string(propertyName) == name; }

// The control state a "name|1", "name|2" or "name|3" selects.
bool stateFor(const char* propertyName, const char* prefix, Control::State* state) {
  const std::string name = propertyName;
  const std::string base = prefix;
  if (name.size() != base.size() + 2 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '|')
    return false;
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
  if (value >= low && value <= high) return true;
  kite::log("KTBReader: value %d of property '%s' is out of range", value, propertyName);
  return false;
}

}  // namespace

namespace detail {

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
  if (auto* blending = dynamic_cast<kite::BlendProtocol*>(node)) blending->setBlendFunc(blendFunc);
  return true;
}

}  // namespace detail

using detail::setBlendFuncProperty;

// Layers.

Node* LayerLoader::createNode(Node*, KTBReader*) { return kite::Layer::create(); }

void LayerLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                        KTBReader* reader) {
  auto* layer = static_cast<kite::Layer*>(node);
  if (is(propertyName, "isTouchEnabled"))
    layer->setTouchEnabled(check);
  else if (is(propertyName, "isAccelerometerEnabled"))
    layer->setAccelerometerEnabled(check);
  else if (!is(propertyName, "isMouseEnabled") && !is(propertyName, "isKeyboardEnabled"))
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

Node* LayerColorLoader::createNode(Node*, KTBReader*) { return kite::LayerColor::create(); }

Node* LayerGradientLoader::createNode(Node*, KTBReader*) { return kite::LayerGradient::create(); }

void LayerGradientLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* propertyName,
                                                 kite::Color3B color, KTBReader* reader) {
  auto* gradient = static_cast<kite::LayerGradient*>(node);
  if (is(propertyName, "startColor"))
    gradient->setStartColor(color);
  else if (is(propertyName, "endColor"))
    gradient->setEndColor(color);
  else
    LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerGradientLoader::onHandlePropTypeByte(Node* node, Node* parent, const char* propertyName,
                                               unsigned char value, KTBReader* reader) {
  auto* gradient = static_cast<kite::LayerGradient*>(node);
  if (is(propertyName, "startOpacity"))
    gradient->setStartOpacity(value);
  else if (is(propertyName, "endOpacity"))
    gradient->setEndOpacity(value);
  else
    LayerLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void LayerGradientLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName,
                                                kite::Vec2 point, KTBReader* reader) {
  if (is(propertyName, "vector"))
    static_cast<kite::LayerGradient*>(node)->setVector(point);
  else
    LayerLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void LayerGradientLoader::onHandlePropTypeBlendFunc(Node* node, Node* parent, const char* propertyName,
                                                    kite::BlendFunc blendFunc, KTBReader* reader) {
  if (!setBlendFuncProperty(node, propertyName, blendFunc))
    LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

Node* MenuLoader::createNode(Node*, KTBReader*) {
  kite::Menu* menu = kite::Menu::create();
  if (menu) menu->setContentSize(kite::Size::ZERO);
  return menu;
}

// Sprites and labels.

Node* SpriteLoader::createNode(Node*, KTBReader*) { return kite::Sprite::create(); }

void SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                               kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  if (!is(propertyName, "displayFrame"))
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
  else if (spriteFrame)
    static_cast<kite::Sprite*>(node)->setSpriteFrame(spriteFrame);
}

void SpriteLoader::onHandlePropTypeFlip(Node* node, Node* parent, const char* propertyName, const BoolPair& flip,
                                        KTBReader* reader) {
  if (is(propertyName, "flip")) {
    static_cast<kite::Sprite*>(node)->setFlippedX(flip[0]);
    static_cast<kite::Sprite*>(node)->setFlippedY(flip[1]);
  } else {
    NodeLoader::onHandlePropTypeFlip(node, parent, propertyName, flip, reader);
  }
}

Node* LabelBMFontLoader::createNode(Node*, KTBReader*) { return kite::Label::create(); }

void LabelBMFontLoader::onHandlePropTypeFntFile(Node* node, Node* parent, const char* propertyName,
                                                const std::string& fntFile, KTBReader* reader) {
  if (is(propertyName, "fntFile"))
    static_cast<kite::Label*>(node)->setBMFontFilePath(fntFile, kite::Vec2::ZERO);
  else
    NodeLoader::onHandlePropTypeFntFile(node, parent, propertyName, fntFile, reader);
}

void LabelBMFontLoader::onHandlePropTypeText(Node* node, Node* parent, const char* propertyName,
                                             const std::string& text, KTBReader* reader) {
  if (is(propertyName, "string"))
    static_cast<kite::Label*>(node)->setString(text);
  else
    NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

Node* LabelTTFLoader::createNode(Node*, KTBReader*) { return kite::Label::create(); }

void LabelTTFLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* propertyName,
                                             const std::string& fontTTF, KTBReader* reader) {
  if (is(propertyName, "fontName"))
    static_cast<kite::Label*>(node)->setSystemFontName(fontTTF);
  else
    NodeLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void LabelTTFLoader::onHandlePropTypeText(Node* node, Node* parent, const char* propertyName,
                                          const std::string& text, KTBReader* reader) {
  if (is(propertyName, "string"))
    static_cast<kite::Label*>(node)->setString(text);
  else
    NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

void LabelTTFLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* propertyName,
                                                float floatScale, KTBReader* reader) {
  if (!is(propertyName, "fontSize")) {
    NodeLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
    return;
  }
  float size = 0;
  if (kite::utils::fontSizeFromFile(floatScale, "KTBReader fontSize", &size))
    static_cast<kite::Label*>(node)->setSystemFontSize(size);
}

void LabelTTFLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* propertyName, int value,
                                                    KTBReader* reader) {
  auto* label = static_cast<kite::Label*>(node);
  if (is(propertyName, "horizontalAlignment")) {
    if (inRange(propertyName, value, int(kite::TextHAlignment::LEFT), int(kite::TextHAlignment::RIGHT)))
      label->setAlignment(static_cast<kite::TextHAlignment>(value), label->getVerticalAlignment());
  } else if (is(propertyName, "verticalAlignment")) {
    if (inRange(propertyName, value, int(kite::TextVAlignment::TOP), int(kite::TextVAlignment::BOTTOM)))
      label->setAlignment(label->getHorizontalAlignment(), static_cast<kite::TextVAlignment>(value));
  } else {
    NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
  }
}

void LabelTTFLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                          KTBReader* reader) {
  if (is(propertyName, "dimensions"))
    static_cast<kite::Label*>(node)->setDimensions(size.width, size.height);
  else
    NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

// Nine-slice sprite and scroll view.

Node* Scale9SpriteLoader::createNode(Node*, KTBReader*) {
  kite::ui::Scale9Sprite* sprite = kite::ui::Scale9Sprite::create();
  if (sprite) sprite->setAnchorPoint(kite::Vec2::ZERO);
  return sprite;
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                                     kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  if (!is(propertyName, "spriteFrame"))
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
  else if (spriteFrame)
    static_cast<kite::ui::Scale9Sprite*>(node)->setSpriteFrame(spriteFrame, kite::Rect::ZERO);
}

void Scale9SpriteLoader::onHandlePropTypeBlendFunc(Node* node, Node* parent, const char* propertyName,
                                                   kite::BlendFunc blendFunc, KTBReader* reader) {
  if (!is(propertyName, "blendFunc")) NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void Scale9SpriteLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                              KTBReader* reader) {
  // The size comes from "preferedSize" (so spelt in the files); "contentSize" is taken and ignored.
  if (is(propertyName, "preferedSize"))
    static_cast<kite::ui::Scale9Sprite*>(node)->setPreferredSize(size);
  else if (!is(propertyName, "contentSize"))
    NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void Scale9SpriteLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                               KTBReader* reader) {
  auto* sprite = static_cast<kite::ui::Scale9Sprite*>(node);
  if (is(propertyName, "insetLeft"))
    sprite->setInsetLeft(value);
  else if (is(propertyName, "insetTop"))
    sprite->setInsetTop(value);
  else if (is(propertyName, "insetRight"))
    sprite->setInsetRight(value);
  else if (is(propertyName, "insetBottom"))
    sprite->setInsetBottom(value);
  else
    NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

Node* ScrollViewLoader::createNode(Node*, KTBReader*) { return ScrollView::create(); }

void ScrollViewLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                            KTBReader* reader) {
  if (is(propertyName, "contentSize"))
    static_cast<ScrollView*>(node)->setViewSize(size);
  else
    NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ScrollViewLoader::onHandlePropTypeKTBFile(Node* node, Node* parent, const char* propertyName,
                                               Node* ktbFileNode, KTBReader* reader) {
  if (!is(propertyName, "container")) {
    NodeLoader::onHandlePropTypeKTBFile(node, parent, propertyName, ktbFileNode, reader);
  } else if (ktbFileNode) {
    static_cast<ScrollView*>(node)->setContainer(ktbFileNode);
    static_cast<ScrollView*>(node)->updateInset();
  }
}

void ScrollViewLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                             KTBReader* reader) {
  if (is(propertyName, "clipsToBounds"))
    static_cast<ScrollView*>(node)->setClippingToBounds(check);
  else if (is(propertyName, "bounces"))
    static_cast<ScrollView*>(node)->setBounceable(check);
  else
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ScrollViewLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                             KTBReader* reader) {
  if (is(propertyName, "scale"))
    node->setScale(value);
  else
    NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ScrollViewLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* propertyName, int value,
                                                      KTBReader* reader) {
  if (!is(propertyName, "direction"))
    NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
  else if (inRange(propertyName, value, int(ScrollView::Direction::NONE), int(ScrollView::Direction::BOTH)))
    static_cast<ScrollView*>(node)->setDirection(static_cast<ScrollView::Direction>(value));
}

// Embedded documents.

Node* KTBFileLoader::createNode(Node*, KTBReader*) { return KTBFile::create(); }

void KTBFileLoader::onHandlePropTypeKTBFile(Node* node, Node* parent, const char* propertyName, Node* ktbFileNode,
                                            KTBReader* reader) {
  if (is(propertyName, "ktbFile"))
    static_cast<KTBFile*>(node)->setKTBFileNode(ktbFileNode);
  else
    NodeLoader::onHandlePropTypeKTBFile(node, parent, propertyName, ktbFileNode, reader);
}

// Menu items.

void MenuItemLoader::onHandlePropTypeBlock(Node* node, Node* parent, const char* propertyName, BlockData* blockData,
                                           KTBReader* reader) {
  if (!is(propertyName, "block")) {
    NodeLoader::onHandlePropTypeBlock(node, parent, propertyName, blockData, reader);
  } else if (blockData) {
    kite::Ref* target = blockData->target;
    MenuHandler handler = blockData->selMenuHandler;
    static_cast<kite::MenuItem*>(node)->setCallback([target, handler](kite::Ref* sender) { (target->*handler)(sender); });
  }
}

void MenuItemLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                           KTBReader* reader) {
  if (is(propertyName, "isEnabled"))
    static_cast<kite::MenuItem*>(node)->setEnabled(check);
  else
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

Node* MenuItemImageLoader::createNode(Node*, KTBReader*) { return kite::MenuItemImage::create(); }

void MenuItemImageLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                                      kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  auto* item = static_cast<kite::MenuItemImage*>(node);
  if (is(propertyName, "normalSpriteFrame")) {
    if (spriteFrame) item->setNormalSpriteFrame(spriteFrame);
  } else if (is(propertyName, "selectedSpriteFrame")) {
    if (spriteFrame) item->setSelectedSpriteFrame(spriteFrame);
  } else if (is(propertyName, "disabledSpriteFrame")) {
    if (spriteFrame) item->setDisabledSpriteFrame(spriteFrame);
  } else {
    MenuItemLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
  }
}

// Controls.

void ControlLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                          KTBReader* reader) {
  if (is(propertyName, "enabled"))
    static_cast<Control*>(node)->setEnabled(check);
  else if (is(propertyName, "selected"))
    static_cast<Control*>(node)->setSelected(check);
  else
    NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlLoader::onHandlePropTypeBlockControl(Node* node, Node* parent, const char* propertyName,
                                                 BlockControlData* blockControlData, KTBReader* reader) {
  if (is(propertyName, "ktControl"))
    static_cast<Control*>(node)->addTargetWithActionForControlEvents(
        blockControlData->target, blockControlData->selControlHandler,
        static_cast<Control::EventType>(blockControlData->controlEvents));
  else
    NodeLoader::onHandlePropTypeBlockControl(node, parent, propertyName, blockControlData, reader);
}

Node* ControlButtonLoader::createNode(Node*, KTBReader*) { return ControlButton::create(); }

void ControlButtonLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                                KTBReader* reader) {
  if (is(propertyName, "zoomOnTouchDown"))
    static_cast<ControlButton*>(node)->setZoomOnTouchDown(check);
  else
    ControlLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlButtonLoader::onHandlePropTypeString(Node* node, Node* parent, const char* propertyName,
                                                 const std::string& value, KTBReader* reader) {
  Control::State state;
  if (stateFor(propertyName, "title", &state))
    static_cast<ControlButton*>(node)->setTitleForState(value, state);
  else
    ControlLoader::onHandlePropTypeString(node, parent, propertyName, value, reader);
}

void ControlButtonLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* propertyName,
                                                  const std::string& fontTTF, KTBReader* reader) {
  Control::State state;
  if (stateFor(propertyName, "titleTTF", &state))
    static_cast<ControlButton*>(node)->setTitleTTFForState(fontTTF, state);
  else
    ControlLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void ControlButtonLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* propertyName,
                                                     float floatScale, KTBReader* reader) {
  Control::State state;
  if (!stateFor(propertyName, "titleTTFSize", &state)) {
    ControlLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
    return;
  }
  float size = 0;
  if (kite::utils::fontSizeFromFile(floatScale, std::string("KTBReader ") + propertyName, &size))
    static_cast<ControlButton*>(node)->setTitleTTFSizeForState(size, state);
}

void ControlButtonLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName, kite::Vec2 point,
                                                KTBReader* reader) {
  if (is(propertyName, "labelAnchorPoint"))
    static_cast<ControlButton*>(node)->setLabelAnchorPoint(point);
  else
    ControlLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ControlButtonLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, kite::Size size,
                                               KTBReader* reader) {
  if (is(propertyName, "preferedSize"))
    static_cast<ControlButton*>(node)->setPreferredSize(size);
  else
    ControlLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                                      kite::SpriteFrame* spriteFrame, KTBReader* reader) {
  Control::State state;
  if (!stateFor(propertyName, "backgroundSpriteFrame", &state))
    ControlLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
  else if (spriteFrame)
    static_cast<ControlButton*>(node)->setBackgroundSpriteFrameForState(spriteFrame, state);
}

void ControlButtonLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* propertyName,
                                                 kite::Color3B color, KTBReader* reader) {
  Control::State state;
  if (stateFor(propertyName, "titleColor", &state))
    static_cast<ControlButton*>(node)->setTitleColorForState(color, state);
  else
    ControlLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

// Particles.

Node* ParticleSystemQuadLoader::createNode(Node*, KTBReader*) { return kite::ParticleSystemQuad::create(); }

void ParticleSystemQuadLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* propertyName,
                                                              int value, KTBReader* reader) {
  if (!is(propertyName, "emitterMode"))
    NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
  else if (inRange(propertyName, value, 0, 1))
    static_cast<kite::ParticleSystem*>(node)->setEmitterMode(static_cast<kite::ParticleSystem::EmitterMode>(value));
}

void ParticleSystemQuadLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName,
                                                     kite::Vec2 point, KTBReader* reader) {
  auto* particles = static_cast<kite::ParticleSystem*>(node);
  if (is(propertyName, "posVar"))
    particles->setPosVar(point);
  else if (is(propertyName, "gravity"))
    particles->setGravity(point);
  else
    NodeLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                                     KTBReader* reader) {
  auto* particles = static_cast<kite::ParticleSystem*>(node);
  if (is(propertyName, "emissionRate"))
    particles->setEmissionRate(value);
  else if (is(propertyName, "duration"))
    particles->setDuration(value);
  else
    NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeInteger(Node* node, Node* parent, const char* propertyName, int value,
                                                       KTBReader* reader) {
  // setTotalParticles refuses counts the engine does not take.
  if (is(propertyName, "totalParticles"))
    static_cast<kite::ParticleSystemQuad*>(node)->setTotalParticles(value);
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
  auto* particles = static_cast<System*>(node);
  for (const Setters& setters : kSetters) {
    if (is(propertyName, setters.name)) {
      (particles->*setters.value)(floatVar[0]);
      (particles->*setters.variance)(floatVar[1]);
      return;
    }
  }
  NodeLoader::onHandlePropTypeFloatVar(node, parent, propertyName, floatVar, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeColor4FVar(Node* node, Node* parent, const char* propertyName,
                                                          const Color4FPair& colorVar, KTBReader* reader) {
  auto* particles = static_cast<kite::ParticleSystem*>(node);
  if (is(propertyName, "startColor")) {
    particles->setStartColor(colorVar[0]);
    particles->setStartColorVar(colorVar[1]);
  } else if (is(propertyName, "endColor")) {
    particles->setEndColor(colorVar[0]);
    particles->setEndColorVar(colorVar[1]);
  } else {
    NodeLoader::onHandlePropTypeColor4FVar(node, parent, propertyName, colorVar, reader);
  }
}

void ParticleSystemQuadLoader::onHandlePropTypeBlendFunc(Node* node, Node* parent, const char* propertyName,
                                                         kite::BlendFunc blendFunc, KTBReader* reader) {
  if (!setBlendFuncProperty(node, propertyName, blendFunc))
    NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeTexture(Node* node, Node* parent, const char* propertyName,
                                                       kite::Texture2D* texture, KTBReader* reader) {
  if (!is(propertyName, "texture")) {
    NodeLoader::onHandlePropTypeTexture(node, parent, propertyName, texture, reader);
  } else if (texture) {
    static_cast<kite::ParticleSystemQuad*>(node)->setTexture(texture);
    static_cast<kite::ParticleSystem*>(node)->setBlendAdditive(true);
  }
}

}  // namespace kitebuilder
