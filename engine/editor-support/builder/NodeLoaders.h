// The default node loaders: each creates its node class and handles the
// properties that class has, passing every other name to its base.
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace kitebuilder {

namespace detail {
// The "color", "opacity" and "blendFunc" of coloured nodes; false for other names.
bool setColorProperty(kite::Node* node, const char* propertyName, const kite::Color3B& color);
bool setOpacityProperty(kite::Node* node, const char* propertyName, unsigned char opacity);
bool setBlendFuncProperty(kite::Node* node, const char* propertyName, const kite::BlendFunc& blendFunc);
}  // namespace detail

// Adds "color", "opacity" and "blendFunc" to a loader.
template <class Base>
class ColoredNodeLoader : public Base {
 protected:
  void onHandlePropTypeColor3(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Color3B color,
                              KTBReader* reader) override {
    if (!detail::setColorProperty(node, propertyName, color))
      Base::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
  }
  void onHandlePropTypeByte(kite::Node* node, kite::Node* parent, const char* propertyName, unsigned char value,
                            KTBReader* reader) override {
    if (!detail::setOpacityProperty(node, propertyName, value))
      Base::onHandlePropTypeByte(node, parent, propertyName, value, reader);
  }
  void onHandlePropTypeBlendFunc(kite::Node* node, kite::Node* parent, const char* propertyName,
                                 kite::BlendFunc blendFunc, KTBReader* reader) override {
    if (!detail::setBlendFuncProperty(node, propertyName, blendFunc))
      Base::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
  }
};

class LayerLoader : public NodeLoader {
 public:
  static LayerLoader* loader() { return makeNodeLoader<LayerLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeCheck(kite::Node* node, kite::Node* parent, const char* propertyName, bool check,
                             KTBReader* reader) override;
};

class LayerColorLoader : public ColoredNodeLoader<LayerLoader> {
 public:
  static LayerColorLoader* loader() { return makeNodeLoader<LayerColorLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
};

class LayerGradientLoader : public LayerLoader {
 public:
  static LayerGradientLoader* loader() { return makeNodeLoader<LayerGradientLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeColor3(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Color3B color,
                              KTBReader* reader) override;
  void onHandlePropTypeByte(kite::Node* node, kite::Node* parent, const char* propertyName, unsigned char value,
                            KTBReader* reader) override;
  void onHandlePropTypePoint(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Vec2 point,
                             KTBReader* reader) override;
  void onHandlePropTypeBlendFunc(kite::Node* node, kite::Node* parent, const char* propertyName,
                                 kite::BlendFunc blendFunc, KTBReader* reader) override;
};

class MenuLoader : public LayerLoader {
 public:
  static MenuLoader* loader() { return makeNodeLoader<MenuLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
};

class SpriteLoader : public ColoredNodeLoader<NodeLoader> {
 public:
  static SpriteLoader* loader() { return makeNodeLoader<SpriteLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeSpriteFrame(kite::Node* node, kite::Node* parent, const char* propertyName,
                                   kite::SpriteFrame* spriteFrame, KTBReader* reader) override;
  void onHandlePropTypeFlip(kite::Node* node, kite::Node* parent, const char* propertyName, const BoolPair& flip,
                            KTBReader* reader) override;
};

class LabelBMFontLoader : public ColoredNodeLoader<NodeLoader> {
 public:
  static LabelBMFontLoader* loader() { return makeNodeLoader<LabelBMFontLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeFntFile(kite::Node* node, kite::Node* parent, const char* propertyName,
                               const std::string& fntFile, KTBReader* reader) override;
  void onHandlePropTypeText(kite::Node* node, kite::Node* parent, const char* propertyName, const std::string& text,
                            KTBReader* reader) override;
};

class LabelTTFLoader : public ColoredNodeLoader<NodeLoader> {
 public:
  static LabelTTFLoader* loader() { return makeNodeLoader<LabelTTFLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeFontTTF(kite::Node* node, kite::Node* parent, const char* propertyName,
                               const std::string& fontTTF, KTBReader* reader) override;
  void onHandlePropTypeText(kite::Node* node, kite::Node* parent, const char* propertyName, const std::string& text,
                            KTBReader* reader) override;
  void onHandlePropTypeFloatScale(kite::Node* node, kite::Node* parent, const char* propertyName, float floatScale,
                                  KTBReader* reader) override;
  void onHandlePropTypeIntegerLabeled(kite::Node* node, kite::Node* parent, const char* propertyName, int value,
                                      KTBReader* reader) override;
  void onHandlePropTypeSize(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Size size,
                            KTBReader* reader) override;
};

class Scale9SpriteLoader : public ColoredNodeLoader<NodeLoader> {
 public:
  static Scale9SpriteLoader* loader() { return makeNodeLoader<Scale9SpriteLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeSpriteFrame(kite::Node* node, kite::Node* parent, const char* propertyName,
                                   kite::SpriteFrame* spriteFrame, KTBReader* reader) override;
  void onHandlePropTypeBlendFunc(kite::Node* node, kite::Node* parent, const char* propertyName,
                                 kite::BlendFunc blendFunc, KTBReader* reader) override;
  void onHandlePropTypeSize(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Size size,
                            KTBReader* reader) override;
  void onHandlePropTypeFloat(kite::Node* node, kite::Node* parent, const char* propertyName, float value,
                             KTBReader* reader) override;
};

class ScrollViewLoader : public NodeLoader {
 public:
  static ScrollViewLoader* loader() { return makeNodeLoader<ScrollViewLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeSize(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Size size,
                            KTBReader* reader) override;
  void onHandlePropTypeKTBFile(kite::Node* node, kite::Node* parent, const char* propertyName,
                               kite::Node* ktbFileNode, KTBReader* reader) override;
  void onHandlePropTypeCheck(kite::Node* node, kite::Node* parent, const char* propertyName, bool check,
                             KTBReader* reader) override;
  void onHandlePropTypeFloat(kite::Node* node, kite::Node* parent, const char* propertyName, float value,
                             KTBReader* reader) override;
  void onHandlePropTypeIntegerLabeled(kite::Node* node, kite::Node* parent, const char* propertyName, int value,
                                      KTBReader* reader) override;
};

class KTBFileLoader : public NodeLoader {
 public:
  static KTBFileLoader* loader() { return makeNodeLoader<KTBFileLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeKTBFile(kite::Node* node, kite::Node* parent, const char* propertyName,
                               kite::Node* ktbFileNode, KTBReader* reader) override;
};

// Base of the menu item loaders.
class MenuItemLoader : public NodeLoader {
 protected:
  void onHandlePropTypeBlock(kite::Node* node, kite::Node* parent, const char* propertyName, BlockData* blockData,
                             KTBReader* reader) override;
  void onHandlePropTypeCheck(kite::Node* node, kite::Node* parent, const char* propertyName, bool check,
                             KTBReader* reader) override;
};

class MenuItemImageLoader : public MenuItemLoader {
 public:
  static MenuItemImageLoader* loader() { return makeNodeLoader<MenuItemImageLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeSpriteFrame(kite::Node* node, kite::Node* parent, const char* propertyName,
                                   kite::SpriteFrame* spriteFrame, KTBReader* reader) override;
};

// Base of the control loaders.
class ControlLoader : public NodeLoader {
 protected:
  void onHandlePropTypeCheck(kite::Node* node, kite::Node* parent, const char* propertyName, bool check,
                             KTBReader* reader) override;
  void onHandlePropTypeBlockControl(kite::Node* node, kite::Node* parent, const char* propertyName,
                                    BlockControlData* blockControlData, KTBReader* reader) override;
};

class ControlButtonLoader : public ControlLoader {
 public:
  static ControlButtonLoader* loader() { return makeNodeLoader<ControlButtonLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeCheck(kite::Node* node, kite::Node* parent, const char* propertyName, bool check,
                             KTBReader* reader) override;
  void onHandlePropTypeString(kite::Node* node, kite::Node* parent, const char* propertyName,
                              const std::string& value, KTBReader* reader) override;
  void onHandlePropTypeFontTTF(kite::Node* node, kite::Node* parent, const char* propertyName,
                               const std::string& fontTTF, KTBReader* reader) override;
  void onHandlePropTypeFloatScale(kite::Node* node, kite::Node* parent, const char* propertyName, float floatScale,
                                  KTBReader* reader) override;
  void onHandlePropTypePoint(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Vec2 point,
                             KTBReader* reader) override;
  void onHandlePropTypeSize(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Size size,
                            KTBReader* reader) override;
  void onHandlePropTypeSpriteFrame(kite::Node* node, kite::Node* parent, const char* propertyName,
                                   kite::SpriteFrame* spriteFrame, KTBReader* reader) override;
  void onHandlePropTypeColor3(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Color3B color,
                              KTBReader* reader) override;
};

class ParticleSystemQuadLoader : public NodeLoader {
 public:
  static ParticleSystemQuadLoader* loader() { return makeNodeLoader<ParticleSystemQuadLoader>(); }

 protected:
  kite::Node* createNode(kite::Node* parent, KTBReader* reader) override;
  void onHandlePropTypeIntegerLabeled(kite::Node* node, kite::Node* parent, const char* propertyName, int value,
                                      KTBReader* reader) override;
  void onHandlePropTypePoint(kite::Node* node, kite::Node* parent, const char* propertyName, kite::Vec2 point,
                             KTBReader* reader) override;
  void onHandlePropTypeFloat(kite::Node* node, kite::Node* parent, const char* propertyName, float value,
                             KTBReader* reader) override;
  void onHandlePropTypeInteger(kite::Node* node, kite::Node* parent, const char* propertyName, int value,
                               KTBReader* reader) override;
  void onHandlePropTypeFloatVar(kite::Node* node, kite::Node* parent, const char* propertyName,
                                const FloatPair& floatVar, KTBReader* reader) override;
  void onHandlePropTypeColor4FVar(kite::Node* node, kite::Node* parent, const char* propertyName,
                                  const Color4FPair& colorVar, KTBReader* reader) override;
  void onHandlePropTypeBlendFunc(kite::Node* node, kite::Node* parent, const char* propertyName,
                                 kite::BlendFunc blendFunc, KTBReader* reader) override;
  void onHandlePropTypeTexture(kite::Node* node, kite::Node* parent, const char* propertyName,
                               kite::Texture2D* texture, KTBReader* reader) override;
};

}  // namespace kitebuilder
