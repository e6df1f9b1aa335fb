// The base of the builder's node loaders: creates a record's node and reads
// its property list, each value in the coding of its property type, handing
// it to the handler of that type. The base handlers set what every node has;
// numbers, checks and strings of other names become custom properties.
#pragma once

#include <array>
#include <new>
#include <string>

#include "editor-support/builder/KTBProtocols.h"
#include "editor-support/builder/KTBReader.h"
#include "extensions/Control.h"
#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Value.h"
#include "foundation/Vec2.h"

namespace kite {
class Animation;
class Node;
class SpriteFrame;
class Texture2D;
}  // namespace kite

namespace kitebuilder {

// What parsePropTypeBlock returns for a resolved menu selector; parseProperty deletes it right
// after the handler, so a handler keeps the fields, not the pointer.
struct BlockData {
  // Found through the target when it is a KTBSelectorResolver, otherwise through the reader's
  // resolver; a returned block never holds null here.
  MenuHandler selMenuHandler = nullptr;
  kite::Ref* target = nullptr;  // not owned
};

// The control-event counterpart of BlockData, also deleted after its handler runs; only blocks
// with a resolved handler reach the handler.
struct BlockControlData {
  ControlHandler selControlHandler = nullptr;
  kite::Ref* target = nullptr;  // not owned
  int controlEvents = 0;        // Control::EventType bits
};

// The two-value property types.
using FloatPair = std::array<float, 2>;
using BoolPair = std::array<bool, 2>;
using Color4FPair = std::array<kite::Color4F, 2>;

// The absolute position of `pt` given in `type` inside `containerSize`.
kite::Vec2 getAbsolutePosition(const kite::Vec2& pt, KTBReader::PositionType type, const kite::Size& containerSize,
                               const std::string& propName);
// Sets the node's scale, times the resolution scale for ScaleType::MULTIPLY_RESOLUTION.
void setRelativeScale(kite::Node* node, float scaleX, float scaleY, KTBReader::ScaleType type,
                      const std::string& propName);

// A new loader, autoreleased; null when memory runs out.
template <class T>
T* makeNodeLoader() {
  // With std::nothrow a failed allocation yields null instead of throwing, and autorelease is
  // skipped for null.
  T* made = new (std::nothrow) T();
  if (made) made->autorelease();
  return made;
}

// Each property entry passes through a parse step, which always consumes the value's bytes and may
// already touch the node or the animation manager, then, when the entry applies and no read
// failed, a handle step. Both steps are virtual per property type, as is createNode.
class NodeLoader : public kite::Ref {
 public:
  // An autoreleased base loader that builds plain nodes.
  static NodeLoader* loader();
  NodeLoader() = default;
  ~NodeLoader() override = default;

  // Creates the node through createNode and empties the custom properties; it reads no properties
  // itself.
  virtual kite::Node* loadNode(kite::Node* parent, KTBReader* reader);
  // Reads the regular then the extra entries of a record; stops at the first failed read, and an
  // unknown type code fails the reader.
  virtual void parseProperties(kite::Node* node, kite::Node* parent, KTBReader* reader);
  // A live reference to the member map the handlers fill.
  virtual kite::ValueMap& getCustomProperties();

 protected:
  // The base version returns a new plain node and ignores its arguments.
  virtual kite::Node* createNode(kite::Node* parent, KTBReader* reader);

  // Sets the node's position and records an animated base value before returning the resolved
  // point; ZERO after a failed read.
  virtual kite::Vec2 parsePropTypePosition(kite::Node* node, kite::Node* parent, KTBReader* reader,
                                           const char* propertyName);
  virtual kite::Vec2 parsePropTypePoint(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual kite::Vec2 parsePropTypePointLock(kite::Node* node, kite::Node* parent, KTBReader* reader);
  // Resolves the two floats against the parent's container by a size-type code read after them.
  virtual kite::Size parsePropTypeSize(kite::Node* node, kite::Node* parent, KTBReader* reader);
  // Applies the scale to the node and returns it already multiplied for MULTIPLY_RESOLUTION.
  virtual FloatPair parsePropTypeScaleLock(kite::Node* node, kite::Node* parent, KTBReader* reader,
                                           const char* propertyName);
  virtual float parsePropTypeFloat(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual float parsePropTypeDegrees(kite::Node* node, kite::Node* parent, KTBReader* reader,
                                     const char* propertyName);
  // A float then a scale-type code; only the resolution type multiplies.
  virtual float parsePropTypeFloatScale(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual int parsePropTypeInteger(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual int parsePropTypeIntegerLabeled(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual FloatPair parsePropTypeFloatVar(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual bool parsePropTypeCheck(kite::Node* node, kite::Node* parent, KTBReader* reader, const char* propertyName);
  // Null when the frame file name is empty or the read failed; animated frames go to the animation
  // manager.
  virtual kite::SpriteFrame* parsePropTypeSpriteFrame(kite::Node* node, kite::Node* parent, KTBReader* reader,
                                                      const char* propertyName);
  // Null unless both names are read and the animation name is non-empty; loads the file into the
  // shared animation cache first.
  virtual kite::Animation* parsePropTypeAnimation(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual kite::Texture2D* parsePropTypeTexture(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual unsigned char parsePropTypeByte(kite::Node* node, kite::Node* parent, KTBReader* reader,
                                          const char* propertyName);
  virtual kite::Color3B parsePropTypeColor3(kite::Node* node, kite::Node* parent, KTBReader* reader,
                                            const char* propertyName);
  virtual Color4FPair parsePropTypeColor4FVar(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual BoolPair parsePropTypeFlip(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual kite::BlendFunc parsePropTypeBlendFunc(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual std::string parsePropTypeFntFile(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual std::string parsePropTypeString(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual std::string parsePropTypeText(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual std::string parsePropTypeFontTTF(kite::Node* node, kite::Node* parent, KTBReader* reader);
  // Null for TargetType::NONE, a JS-controlled reader, an unknown target or an unresolved
  // selector; otherwise a new block the caller deletes.
  virtual BlockData* parsePropTypeBlock(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual BlockControlData* parsePropTypeBlockControl(kite::Node* node, kite::Node* parent, KTBReader* reader);
  // Reads the embedded document named by the root path plus the read name, under `parent`.
  virtual kite::Node* parsePropTypeKTBFile(kite::Node* node, kite::Node* parent, KTBReader* reader);
  virtual FloatPair parsePropTypeFloatXY(kite::Node* node, kite::Node* parent, KTBReader* reader);

  // Handlers run only for applying entries after successful reads. The base versions act on
  // position, anchorPoint, contentSize, scale, rotation, rotationX, rotationY, skew, tag, visible
  // and ignoreAnchorPointForPosition; other names are logged or kept as custom properties.
  virtual void onHandlePropTypePosition(kite::Node* node, kite::Node* parent, const char* propertyName,
                                        kite::Vec2 position, KTBReader* reader);
  virtual void onHandlePropTypePoint(kite::Node* node, kite::Node* parent, const char* propertyName,
                                     kite::Vec2 point, KTBReader* reader);
  virtual void onHandlePropTypePointLock(kite::Node* node, kite::Node* parent, const char* propertyName,
                                         kite::Vec2 pointLock, KTBReader* reader);
  virtual void onHandlePropTypeSize(kite::Node* node, kite::Node* parent, const char* propertyName,
                                    kite::Size size, KTBReader* reader);
  virtual void onHandlePropTypeScaleLock(kite::Node* node, kite::Node* parent, const char* propertyName,
                                         const FloatPair& scaleLock, KTBReader* reader);
  // Every float lands in the custom properties, whatever its name.
  virtual void onHandlePropTypeFloat(kite::Node* node, kite::Node* parent, const char* propertyName, float value,
                                     KTBReader* reader);
  virtual void onHandlePropTypeDegrees(kite::Node* node, kite::Node* parent, const char* propertyName,
                                       float degrees, KTBReader* reader);
  virtual void onHandlePropTypeFloatScale(kite::Node* node, kite::Node* parent, const char* propertyName,
                                          float floatScale, KTBReader* reader);
  virtual void onHandlePropTypeInteger(kite::Node* node, kite::Node* parent, const char* propertyName, int value,
                                       KTBReader* reader);
  virtual void onHandlePropTypeIntegerLabeled(kite::Node* node, kite::Node* parent, const char* propertyName,
                                              int value, KTBReader* reader);
  virtual void onHandlePropTypeFloatVar(kite::Node* node, kite::Node* parent, const char* propertyName,
                                        const FloatPair& floatVar, KTBReader* reader);
  virtual void onHandlePropTypeFloatXY(kite::Node* node, kite::Node* parent, const char* propertyName,
                                       const FloatPair& xy, KTBReader* reader);
  virtual void onHandlePropTypeCheck(kite::Node* node, kite::Node* parent, const char* propertyName, bool check,
                                     KTBReader* reader);
  virtual void onHandlePropTypeSpriteFrame(kite::Node* node, kite::Node* parent, const char* propertyName,
                                           kite::SpriteFrame* spriteFrame, KTBReader* reader);
  virtual void onHandlePropTypeAnimation(kite::Node* node, kite::Node* parent, const char* propertyName,
                                         kite::Animation* animation, KTBReader* reader);
  virtual void onHandlePropTypeTexture(kite::Node* node, kite::Node* parent, const char* propertyName,
                                       kite::Texture2D* texture, KTBReader* reader);
  virtual void onHandlePropTypeByte(kite::Node* node, kite::Node* parent, const char* propertyName,
                                    unsigned char value, KTBReader* reader);
  virtual void onHandlePropTypeColor3(kite::Node* node, kite::Node* parent, const char* propertyName,
                                      kite::Color3B color, KTBReader* reader);
  virtual void onHandlePropTypeColor4FVar(kite::Node* node, kite::Node* parent, const char* propertyName,
                                          const Color4FPair& colorVar, KTBReader* reader);
  virtual void onHandlePropTypeFlip(kite::Node* node, kite::Node* parent, const char* propertyName,
                                    const BoolPair& flip, KTBReader* reader);
  virtual void onHandlePropTypeBlendFunc(kite::Node* node, kite::Node* parent, const char* propertyName,
                                         kite::BlendFunc blendFunc, KTBReader* reader);
  virtual void onHandlePropTypeFntFile(kite::Node* node, kite::Node* parent, const char* propertyName,
                                       const std::string& fntFile, KTBReader* reader);
  virtual void onHandlePropTypeString(kite::Node* node, kite::Node* parent, const char* propertyName,
                                      const std::string& value, KTBReader* reader);
  virtual void onHandlePropTypeText(kite::Node* node, kite::Node* parent, const char* propertyName,
                                    const std::string& text, KTBReader* reader);
  virtual void onHandlePropTypeFontTTF(kite::Node* node, kite::Node* parent, const char* propertyName,
                                       const std::string& fontTTF, KTBReader* reader);
  // `blockData` may be null here, unlike in onHandlePropTypeBlockControl.
  virtual void onHandlePropTypeBlock(kite::Node* node, kite::Node* parent, const char* propertyName,
                                     BlockData* blockData, KTBReader* reader);
  virtual void onHandlePropTypeBlockControl(kite::Node* node, kite::Node* parent, const char* propertyName,
                                            BlockControlData* blockControlData, KTBReader* reader);
  virtual void onHandlePropTypeKTBFile(kite::Node* node, kite::Node* parent, const char* propertyName,
                                       kite::Node* ktbFileNode, KTBReader* reader);

  // The "Unexpected property" line for a name no handler takes.
  static void unexpectedProperty(const char* propertyName);

  // Keys are property names, so a name repeated within one record keeps its last value.
  kite::ValueMap _customProperties;

 private:
  // Reads one entry's value and hands it to the type's handler when `apply`.
  void parseProperty(KTBReader::PropertyType type, kite::Node* node, kite::Node* parent, const char* name,
                     bool apply, KTBReader* reader);
};

}  // namespace kitebuilder
