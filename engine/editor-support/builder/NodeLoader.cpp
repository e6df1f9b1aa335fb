/*
 * Reads a node record's property entries and turns each into node state, custom properties or
 * animation base values. parseProperties reads a count of regular entries and a count of extra
 * entries, checks their sum against the data, then reads each entry's type code, cached name and
 * apply byte. parseProperty then calls the parsePropType reader for that type, which always
 * consumes the value's bytes, and calls the onHandlePropType handler only when the entry applies
 * and no read has failed. Extra entries read on the document root are listed by name in the root's
 * user object. On a KTBFile node with an embedded root, extra entries are forwarded to that root
 * and applied only where its list names them.
 */
#include "editor-support/builder/NodeLoader.h"

#include "app/Director.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBFile.h"
#include "foundation/LegacyArray.h"
#include "foundation/LegacyString.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "nodes/Animation.h"
#include "nodes/AnimationCache.h"
#include "nodes/Node.h"
#include "nodes/SpriteFrame.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kitebuilder {

using PropertyType = KTBReader::PropertyType;
using kite::Node;

namespace {

// Container-relative percentages: the product first, then / 100, cut toward zero.
float percentOf(float extent, float percent) {
  // For 33.3 percent of 480 the product is about 15984, divided by 100 about 159.84, which becomes
  // 159; 12.5 percent of 200 gives exactly 25.
  return float(kite::utils::truncateToInt32(extent * percent / 100.0f));
}

// Keeps the document values and the raw type code rather than the resolved ones, so the animation
// manager gets the same coordinate system the document used.
kite::Value pairWithType(float x, float y, int type) {
  return kite::Value(kite::ValueVector{kite::Value(x), kite::Value(y), kite::Value(type)});
}

// False when the reader has no animated-property set at all; otherwise a plain lookup by name.
bool isAnimated(KTBReader* reader, const char* propertyName) {
  std::set<std::string>* animated = reader->getAnimatedProperties();
  return animated && animated->count(propertyName) > 0;
}

// Properties that are not animated never reach the animation manager.
void recordBaseValue(KTBReader* reader, Node* node, const char* propertyName, const kite::Value& value) {
  if (isAnimated(reader, propertyName)) reader->getAnimationManager()->setBaseValue(value, node, propertyName);
}

// Any other code, TargetType::NONE included, gives null, which both block readers treat as nothing
// to bind.
kite::Ref* targetOf(KTBReader* reader, int targetType) {
  if (targetType == int(KTBReader::TargetType::DOCUMENT_ROOT)) return reader->getAnimationManager()->getRootNode();
  if (targetType == int(KTBReader::TargetType::OWNER)) return reader->getOwner();
  return nullptr;
}

// Whether the embedded root's user object lists the name among its exposed properties.
bool exposes(Node* embedded, const char* name) {
  // The array is the one parseProperties fills for extra entries on a document root; entries that
  // are not strings are skipped, and a root without an array exposes nothing.
  auto* names = dynamic_cast<kite::__Array*>(embedded->getUserObject());
  if (!names) return false;
  for (ssize_t i = 0; i < names->count(); ++i) {
    auto* entry = dynamic_cast<kite::__String*>(names->getObjectAtIndex(i));
    if (entry && entry->compare(name) == 0) return true;
  }
  return false;
}

}  // namespace

// Corner types measure from the named corner: TOP_RIGHT with (10, 20) in a 480x320 container gives
// (470, 300); PERCENT with (50, 25) gives (240, 80). The name argument is not used.
kite::Vec2 getAbsolutePosition(const kite::Vec2& pt, KTBReader::PositionType type, const kite::Size& containerSize,
                               const std::string&) {
  const float w = containerSize.width;
  const float h = containerSize.height;
  switch (type) {
    case KTBReader::PositionType::RELATIVE_BOTTOM_LEFT:
      return pt;
    case KTBReader::PositionType::RELATIVE_TOP_LEFT:
      return kite::Vec2(pt.x, h - pt.y);
    case KTBReader::PositionType::RELATIVE_TOP_RIGHT:
      return kite::Vec2(w - pt.x, h - pt.y);
    case KTBReader::PositionType::RELATIVE_BOTTOM_RIGHT:
      return kite::Vec2(w - pt.x, pt.y);
    case KTBReader::PositionType::PERCENT:
      return kite::Vec2(percentOf(w, pt.x), percentOf(h, pt.y));
    case KTBReader::PositionType::MULTIPLY_RESOLUTION: {
      float scale = KTBReader::getResolutionScale();
      return kite::Vec2(pt.x * scale, pt.y * scale);
    }
  }
  // Reached only for a code outside the named position types, which can happen because
  // parsePropTypePosition casts the raw integer it read.
  return kite::Vec2::ZERO;
}

// The name argument is not used; with a resolution scale of 1.5, a scale of 2 becomes 3.
void setRelativeScale(Node* node, float scaleX, float scaleY, KTBReader::ScaleType type, const std::string&) {
  if (type == KTBReader::ScaleType::MULTIPLY_RESOLUTION) {
    scaleX *= KTBReader::getResolutionScale();
    scaleY *= KTBReader::getResolutionScale();
  }
  node->setScaleX(scaleX);
  node->setScaleY(scaleY);
}

// Null when allocation fails.
NodeLoader* NodeLoader::loader() { return makeNodeLoader<NodeLoader>(); }

void NodeLoader::unexpectedProperty(const char* propertyName) {
  kite::log("Unexpected property: '%s'!\n", propertyName);
}

// createNode is virtual, so subclasses build their own node type; the custom-property map is a
// member kept between calls, and clearing it here stops values collected for an earlier record
// from carrying into this one.
Node* NodeLoader::loadNode(Node* parent, KTBReader* reader) {
  Node* node = createNode(parent, reader);
  _customProperties.clear();
  return node;
}

// Parent and reader are ignored by the base version.
Node* NodeLoader::createNode(Node*, KTBReader*) { return Node::create(); }

// A reference to the member, so callers see and may change the live map.
kite::ValueMap& NodeLoader::getCustomProperties() { return _customProperties; }

void NodeLoader::parseProperties(Node* node, Node* parent, KTBReader* reader) {
  // Both counts are read before either is checked.
  int regularCount = reader->readCount("property count past the end of the data");
  int extraCount = reader->readCount("property count past the end of the data");
  // The sum is formed in 64 bits, so two large counts cannot wrap around before the check.
  if (!reader->checkCount(int64_t(regularCount) + extraCount, "property count past the end of the data")) return;
  const int total = regularCount + extraCount;
  // Once set this stays set, and `node` stays the embedded root for the rest of the loop.
  bool forwarding = false;
  // The loop ends at the first failed read.
  for (int i = 0; i < total && !reader->failed(); ++i) {
    // With 3 regular and 2 extra entries, indices 3 and 4 are the extra ones.
    bool isExtra = i >= regularCount;
    int type = reader->readInt(false);
    std::string name = reader->readCachedString();
    // Bytes 0 and 1 mean apply; 2 and above mean the value is read and skipped.
    bool apply = reader->readByte() < 2;
    // A failed read of the header returns before any node or list is touched.
    if (reader->failed()) return;

    // While forwarding, `node` is already the embedded root, so no KTBFile check is made again.
    auto* file = forwarding ? nullptr : dynamic_cast<KTBFile*>(node);
    // The switch happens only at the first extra entry; regular entries always stay on the KTBFile
    // node itself.
    if (file && file->getKTBFileNode() && isExtra) {
      // Entries from here on go to the embedded root, where it exposes their names.
      node = file->getKTBFileNode();
      forwarding = true;
    }
    if (forwarding) {
      // An entry the embedded root does not list is still read, so the data stays in step, but is
      // not applied.
      apply = apply && exposes(node, name.c_str());
    } else if (!file && isExtra && node == reader->getAnimationManager()->getRootNode()) {
      // The array is created on first use; each extra entry appends its name, a repeated name
      // included, and exposes() checks this list later.
      auto* names = dynamic_cast<kite::__Array*>(node->getUserObject());
      if (!names) {
        names = kite::__Array::create();
        node->setUserObject(names);
      }
      names->addObject(kite::__String::create(name));
    }

    // Checked before the cast, so parseProperty only ever receives a type in the declared range.
    if (type < 0 || type > KTBReader::kLastPropertyType) {
      kite::log("Unexpected property type: '%d'!\n", type);
      // The value's length is unknown: the rest of the document cannot be read.
      reader->fail(nullptr);
      return;
    }
    parseProperty(static_cast<PropertyType>(type), node, parent, name.c_str(), apply, reader);
  }
}

// The reader runs even when `apply` is false, because its bytes must be consumed for the next
// entry to be read at the right place.
void NodeLoader::parseProperty(PropertyType type, Node* node, Node* parent, const char* name, bool apply,
                               KTBReader* reader) {
  // A value of a failed read is never handed on.
  auto handle = [&]() { return apply && !reader->failed(); };
  switch (type) {
    case PropertyType::POSITION: {
      kite::Vec2 v = parsePropTypePosition(node, parent, reader, name);
      if (handle()) onHandlePropTypePosition(node, parent, name, v, reader);
      break;
    }
    case PropertyType::SIZE: {
      kite::Size v = parsePropTypeSize(node, parent, reader);
      if (handle()) onHandlePropTypeSize(node, parent, name, v, reader);
      break;
    }
    case PropertyType::POINT: {
      kite::Vec2 v = parsePropTypePoint(node, parent, reader);
      if (handle()) onHandlePropTypePoint(node, parent, name, v, reader);
      break;
    }
    case PropertyType::POINT_LOCK: {
      kite::Vec2 v = parsePropTypePointLock(node, parent, reader);
      if (handle()) onHandlePropTypePointLock(node, parent, name, v, reader);
      break;
    }
    case PropertyType::SCALE_LOCK: {
      FloatPair v = parsePropTypeScaleLock(node, parent, reader, name);
      if (handle()) onHandlePropTypeScaleLock(node, parent, name, v, reader);
      break;
    }
    case PropertyType::DEGREES: {
      float v = parsePropTypeDegrees(node, parent, reader, name);
      if (handle()) onHandlePropTypeDegrees(node, parent, name, v, reader);
      break;
    }
    case PropertyType::INTEGER: {
      int v = parsePropTypeInteger(node, parent, reader);
      if (handle()) onHandlePropTypeInteger(node, parent, name, v, reader);
      break;
    }
    case PropertyType::FLOAT: {
      float v = parsePropTypeFloat(node, parent, reader);
      if (handle()) onHandlePropTypeFloat(node, parent, name, v, reader);
      break;
    }
    case PropertyType::FLOAT_VAR: {
      FloatPair v = parsePropTypeFloatVar(node, parent, reader);
      if (handle()) onHandlePropTypeFloatVar(node, parent, name, v, reader);
      break;
    }
    case PropertyType::CHECK: {
      bool v = parsePropTypeCheck(node, parent, reader, name);
      if (handle()) onHandlePropTypeCheck(node, parent, name, v, reader);
      break;
    }
    case PropertyType::SPRITEFRAME: {
      kite::SpriteFrame* v = parsePropTypeSpriteFrame(node, parent, reader, name);
      if (handle()) onHandlePropTypeSpriteFrame(node, parent, name, v, reader);
      break;
    }
    case PropertyType::TEXTURE: {
      kite::Texture2D* v = parsePropTypeTexture(node, parent, reader);
      if (handle()) onHandlePropTypeTexture(node, parent, name, v, reader);
      break;
    }
    case PropertyType::BYTE: {
      unsigned char v = parsePropTypeByte(node, parent, reader, name);
      if (handle()) onHandlePropTypeByte(node, parent, name, v, reader);
      break;
    }
    case PropertyType::COLOR3: {
      kite::Color3B v = parsePropTypeColor3(node, parent, reader, name);
      if (handle()) onHandlePropTypeColor3(node, parent, name, v, reader);
      break;
    }
    case PropertyType::COLOR4F_VAR: {
      Color4FPair v = parsePropTypeColor4FVar(node, parent, reader);
      if (handle()) onHandlePropTypeColor4FVar(node, parent, name, v, reader);
      break;
    }
    case PropertyType::FLIP: {
      BoolPair v = parsePropTypeFlip(node, parent, reader);
      if (handle()) onHandlePropTypeFlip(node, parent, name, v, reader);
      break;
    }
    case PropertyType::BLEND_MODE: {
      kite::BlendFunc v = parsePropTypeBlendFunc(node, parent, reader);
      if (handle()) onHandlePropTypeBlendFunc(node, parent, name, v, reader);
      break;
    }
    case PropertyType::FNT_FILE: {
      std::string v = parsePropTypeFntFile(node, parent, reader);
      if (handle()) onHandlePropTypeFntFile(node, parent, name, v, reader);
      break;
    }
    case PropertyType::FONT_TTF: {
      std::string v = parsePropTypeFontTTF(node, parent, reader);
      if (handle()) onHandlePropTypeFontTTF(node, parent, name, v, reader);
      break;
    }
    case PropertyType::STRING: {
      std::string v = parsePropTypeString(node, parent, reader);
      if (handle()) onHandlePropTypeString(node, parent, name, v, reader);
      break;
    }
    case PropertyType::TEXT: {
      std::string v = parsePropTypeText(node, parent, reader);
      if (handle()) onHandlePropTypeText(node, parent, name, v, reader);
      break;
    }
    case PropertyType::INTEGER_LABELED: {
      int v = parsePropTypeIntegerLabeled(node, parent, reader);
      if (handle()) onHandlePropTypeIntegerLabeled(node, parent, name, v, reader);
      break;
    }
    case PropertyType::BLOCK: {
      BlockData* v = parsePropTypeBlock(node, parent, reader);
      if (handle()) onHandlePropTypeBlock(node, parent, name, v, reader);
      // The loader owns the block: the handler gets it, possibly null, and it is deleted as soon
      // as the handler returns, so no handler may keep the pointer.
      delete v;
      break;
    }
    case PropertyType::BLOCK_CONTROL: {
      BlockControlData* v = parsePropTypeBlockControl(node, parent, reader);
      // Unlike BLOCK, a null block never reaches the handler.
      if (v && handle()) onHandlePropTypeBlockControl(node, parent, name, v, reader);
      delete v;
      break;
    }
    case PropertyType::ANIMATION: {
      kite::Animation* v = parsePropTypeAnimation(node, parent, reader);
      if (handle()) onHandlePropTypeAnimation(node, parent, name, v, reader);
      break;
    }
    case PropertyType::KTB_FILE: {
      Node* v = parsePropTypeKTBFile(node, parent, reader);
      if (handle()) onHandlePropTypeKTBFile(node, parent, name, v, reader);
      break;
    }
    case PropertyType::FLOAT_SCALE: {
      float v = parsePropTypeFloatScale(node, parent, reader);
      if (handle()) onHandlePropTypeFloatScale(node, parent, name, v, reader);
      break;
    }
    case PropertyType::FLOAT_XY: {
      FloatPair v = parsePropTypeFloatXY(node, parent, reader);
      if (handle()) onHandlePropTypeFloatXY(node, parent, name, v, reader);
      break;
    }
  }
}

// Value readers.

kite::Vec2 NodeLoader::parsePropTypePosition(Node* node, Node* parent, KTBReader* reader, const char* propertyName) {
  // Sets the node's position here, before and whether or not the entry applies; the "position"
  // handler later sets the same point again.
  float x = reader->readFloat();
  float y = reader->readFloat();
  int type = reader->readInt(false);
  // After a failed read nothing is set or recorded.
  if (reader->failed()) return kite::Vec2::ZERO;
  // The parent's container size is what the relative and percent types measure against.
  kite::Size container = reader->getAnimationManager()->getContainerSize(parent);
  kite::Vec2 pt =
      getAbsolutePosition(kite::Vec2(x, y), static_cast<KTBReader::PositionType>(type), container, propertyName);
  node->setPosition(pt);
  // The animation manager gets the document pair with its type, not the resolved point.
  recordBaseValue(reader, node, propertyName, pairWithType(x, y, type));
  return pt;
}

kite::Vec2 NodeLoader::parsePropTypePoint(Node*, Node*, KTBReader* reader) {
  float x = reader->readFloat();
  float y = reader->readFloat();
  return kite::Vec2(x, y);
}

kite::Vec2 NodeLoader::parsePropTypePointLock(Node* node, Node* parent, KTBReader* reader) {
  // Same coding as a point: two floats and nothing else.
  return parsePropTypePoint(node, parent, reader);
}

// Type codes: 0 as read, 1 both in percent, 2 container minus value, 3 width in percent only, 4
// height in percent only, 5 times the resolution scale. With a 480x320 container, (10, 20) of type
// 2 gives (470, 300). Any other code is logged and the raw values are kept.
kite::Size NodeLoader::parsePropTypeSize(Node*, Node* parent, KTBReader* reader) {
  float width = reader->readFloat();
  float height = reader->readFloat();
  int type = reader->readInt(false);
  kite::Size container = reader->getAnimationManager()->getContainerSize(parent);
  switch (type) {
    case 0:
      break;
    case 1:
      width = percentOf(container.width, width);
      height = percentOf(container.height, height);
      break;
    case 2:
      width = container.width - width;
      height = container.height - height;
      break;
    case 3:
      width = percentOf(container.width, width);
      break;
    case 4:
      height = percentOf(container.height, height);
      break;
    case 5:
      width *= KTBReader::getResolutionScale();
      height *= KTBReader::getResolutionScale();
      break;
    default:
      kite::log("Unknown KTB type.");
      break;
  }
  return kite::Size(width, height);
}

// Applies the scale to the node itself, records the unscaled pair, then returns the scale as
// applied: x = 2 with a resolution scale of 2 sets 4 on the node and returns 4.
FloatPair NodeLoader::parsePropTypeScaleLock(Node* node, Node*, KTBReader* reader, const char* propertyName) {
  float x = reader->readFloat();
  float y = reader->readFloat();
  int type = reader->readInt(false);
  // After a failed read the node is left alone and a zero pair returned.
  if (reader->failed()) return {0, 0};
  setRelativeScale(node, x, y, static_cast<KTBReader::ScaleType>(type), propertyName);
  recordBaseValue(reader, node, propertyName, pairWithType(x, y, type));
  if (type == int(KTBReader::ScaleType::MULTIPLY_RESOLUTION)) {
    x *= KTBReader::getResolutionScale();
    y *= KTBReader::getResolutionScale();
  }
  return {x, y};
}

float NodeLoader::parsePropTypeFloat(Node*, Node*, KTBReader* reader) { return reader->readFloat(); }

float NodeLoader::parsePropTypeDegrees(Node* node, Node*, KTBReader* reader, const char* propertyName) {
  // The base value is recorded whether or not the entry later applies.
  float degrees = reader->readFloat();
  recordBaseValue(reader, node, propertyName, kite::Value(degrees));
  return degrees;
}

float NodeLoader::parsePropTypeFloatScale(Node*, Node*, KTBReader* reader) {
  // The value comes first, then the scale-type code; only MULTIPLY_RESOLUTION changes it.
  float value = reader->readFloat();
  int type = reader->readInt(false);
  return type == int(KTBReader::ScaleType::MULTIPLY_RESOLUTION) ? value * KTBReader::getResolutionScale() : value;
}

// Read as a signed code, so negative integers are allowed.
int NodeLoader::parsePropTypeInteger(Node*, Node*, KTBReader* reader) { return reader->readInt(true); }

// Read in the same signed coding as INTEGER.
int NodeLoader::parsePropTypeIntegerLabeled(Node*, Node*, KTBReader* reader) { return reader->readInt(true); }

FloatPair NodeLoader::parsePropTypeFloatVar(Node*, Node*, KTBReader* reader) {
  float value = reader->readFloat();
  float variance = reader->readFloat();
  return {value, variance};
}

bool NodeLoader::parsePropTypeCheck(Node* node, Node*, KTBReader* reader, const char* propertyName) {
  // One byte; any non-zero byte reads as true.
  bool check = reader->readBool();
  recordBaseValue(reader, node, propertyName, kite::Value(check));
  return check;
}

kite::SpriteFrame* NodeLoader::parsePropTypeSpriteFrame(Node* node, Node*, KTBReader* reader,
                                                        const char* propertyName) {
  // Two cached strings, sheet then frame file; both are always read before the empty check, so the
  // data stays in step.
  std::string spriteSheet = reader->readCachedString();
  std::string spriteFile = reader->readCachedString();
  if (reader->failed() || spriteFile.empty()) return nullptr;
  kite::SpriteFrame* frame = reader->loadSpriteFrame(spriteSheet, spriteFile);
  // An animated frame is handed over with setObject, not as a base value.
  if (isAnimated(reader, propertyName)) reader->getAnimationManager()->setObject(frame, node, propertyName);
  return frame;
}

kite::Animation* NodeLoader::parsePropTypeAnimation(Node*, Node*, KTBReader* reader) {
  // The root path is added before lastPathComponent is applied to the whole file path.
  std::string file = reader->getKTBRootPath() + reader->readCachedString();
  std::string name = reader->readCachedString();
  if (reader->failed()) return nullptr;
  file = KTBReader::lastPathComponent(file);
  name = KTBReader::lastPathComponent(name);
  // An empty name returns before the cache is touched, so no file is loaded.
  if (name.empty()) return nullptr;
  kite::AnimationCache* cache = kite::AnimationCache::getInstance();
  // The file's animations are added to the shared cache before the lookup by name.
  cache->addAnimationsWithFile(file);
  return cache->getAnimation(name);
}

kite::Texture2D* NodeLoader::parsePropTypeTexture(Node*, Node*, KTBReader* reader) {
  std::string file = reader->readCachedString();
  // An empty file name loads nothing and gives null.
  if (reader->failed() || file.empty()) return nullptr;
  std::string path = reader->getKTBRootPath() + file;
  return kite::Director::getInstance()->getTextureCache()->addImage(path);
}

unsigned char NodeLoader::parsePropTypeByte(Node* node, Node*, KTBReader* reader, const char* propertyName) {
  unsigned char value = reader->readByte();
  recordBaseValue(reader, node, propertyName, kite::Value(value));
  return value;
}

kite::Color3B NodeLoader::parsePropTypeColor3(Node* node, Node*, KTBReader* reader, const char* propertyName) {
  unsigned char r = reader->readByte();
  unsigned char g = reader->readByte();
  unsigned char b = reader->readByte();
  if (isAnimated(reader, propertyName)) {
    kite::ValueMap color;
    color["r"] = kite::Value(r);
    color["g"] = kite::Value(g);
    color["b"] = kite::Value(b);
    reader->getAnimationManager()->setBaseValue(kite::Value(std::move(color)), node, propertyName);
  }
  return kite::Color3B(r, g, b);
}

Color4FPair NodeLoader::parsePropTypeColor4FVar(Node*, Node*, KTBReader* reader) {
  float c[8];
  // Eight floats in order: the first four form the first color, the last four the second, each in
  // the argument order of Color4F.
  for (float& f : c) f = reader->readFloat();
  return {kite::Color4F(c[0], c[1], c[2], c[3]), kite::Color4F(c[4], c[5], c[6], c[7])};
}

BoolPair NodeLoader::parsePropTypeFlip(Node*, Node*, KTBReader* reader) {
  bool flipX = reader->readBool();
  bool flipY = reader->readBool();
  return {flipX, flipY};
}

kite::BlendFunc NodeLoader::parsePropTypeBlendFunc(Node*, Node*, KTBReader* reader) {
  // Both factors are unsigned codes, cast to the BlendFunc fields.
  int source = reader->readInt(false);
  int destination = reader->readInt(false);
  return kite::BlendFunc{uint32_t(source), uint32_t(destination)};
}

std::string NodeLoader::parsePropTypeFntFile(Node*, Node*, KTBReader* reader) {
  // The root path is added even when the read name is empty.
  std::string file = reader->readCachedString();
  return reader->getKTBRootPath() + file;
}

std::string NodeLoader::parsePropTypeString(Node*, Node*, KTBReader* reader) { return reader->readCachedString(); }

std::string NodeLoader::parsePropTypeText(Node*, Node*, KTBReader* reader) { return reader->readCachedString(); }

std::string NodeLoader::parsePropTypeFontTTF(Node*, Node*, KTBReader* reader) { return reader->readCachedString(); }

// A selector name then a target type. With a JS-controlled reader the node, name and TOUCH_DOWN go
// to the document-root or owner callback lists and nothing is returned; other target codes are
// dropped there. Otherwise the selector is resolved first by the target, when it is a resolver,
// then by the reader's resolver.
BlockData* NodeLoader::parsePropTypeBlock(Node* node, Node*, KTBReader* reader) {
  std::string selectorName = reader->readCachedString();
  int targetType = reader->readInt(false);
  if (reader->failed() || targetType == int(KTBReader::TargetType::NONE)) return nullptr;
  if (reader->isJSControlled()) {
    const auto touchDown = kite::extension::Control::EventType::TOUCH_DOWN;
    if (targetType == int(KTBReader::TargetType::DOCUMENT_ROOT)) {
      reader->addDocumentCallbackNode(node);
      reader->addDocumentCallbackName(selectorName);
      reader->addDocumentCallbackControlEvents(touchDown);
    } else if (targetType == int(KTBReader::TargetType::OWNER)) {
      reader->addOwnerCallbackNode(node);
      reader->addOwnerCallbackName(selectorName);
      reader->addOwnerCallbackControlEvents(touchDown);
    }
    return nullptr;
  }
  kite::Ref* target = targetOf(reader, targetType);
  // An unknown target or an empty name binds nothing.
  if (!target || selectorName.empty()) return nullptr;
  MenuHandler handler = nullptr;
  if (auto* resolver = dynamic_cast<KTBSelectorResolver*>(target))
    handler = resolver->resolveMenuItemSelector(target, selectorName.c_str());
  if (!handler && reader->getKTBSelectorResolver())
    handler = reader->getKTBSelectorResolver()->resolveMenuItemSelector(target, selectorName.c_str());
  if (!handler) return nullptr;
  // The caller, parseProperty, deletes this block after the handler runs.
  auto* block = new BlockData();
  block->selMenuHandler = handler;
  block->target = target;
  return block;
}

BlockControlData* NodeLoader::parsePropTypeBlockControl(Node* node, Node*, KTBReader* reader) {
  std::string selectorName = reader->readCachedString();
  int targetType = reader->readInt(false);
  // The event bits are read before any check, so the data stays in step even when the block is
  // dropped.
  int controlEvents = reader->readInt(false);
  if (reader->failed() || targetType == int(KTBReader::TargetType::NONE)) return nullptr;
  const auto events = static_cast<kite::extension::Control::EventType>(controlEvents);
  // Unlike parsePropTypeBlock, every target code other than DOCUMENT_ROOT goes to the owner lists
  // here.
  if (reader->isJSControlled()) {
    if (targetType == int(KTBReader::TargetType::DOCUMENT_ROOT)) {
      reader->addDocumentCallbackNode(node);
      reader->addDocumentCallbackName(selectorName);
      reader->addDocumentCallbackControlEvents(events);
    } else {
      reader->addOwnerCallbackNode(node);
      reader->addOwnerCallbackName(selectorName);
      reader->addOwnerCallbackControlEvents(events);
    }
    return nullptr;
  }
  kite::Ref* target = targetOf(reader, targetType);
  if (!target || selectorName.empty()) return nullptr;
  ControlHandler handler = nullptr;
  if (auto* resolver = dynamic_cast<KTBSelectorResolver*>(target))
    handler = resolver->resolveControlSelector(target, selectorName.c_str());
  if (!handler && reader->getKTBSelectorResolver())
    handler = reader->getKTBSelectorResolver()->resolveControlSelector(target, selectorName.c_str());
  if (!handler) return nullptr;
  auto* block = new BlockControlData();
  block->selControlHandler = handler;
  block->target = target;
  // Stored as the raw integer read from the data.
  block->controlEvents = controlEvents;
  return block;
}

Node* NodeLoader::parsePropTypeKTBFile(Node*, Node* parent, KTBReader* reader) {
  // The root path is added before the failure check, but nothing is read after a failed read.
  std::string name = reader->getKTBRootPath() + reader->readCachedString();
  if (reader->failed()) return nullptr;
  return reader->readEmbeddedDocument(name, parent);
}

FloatPair NodeLoader::parsePropTypeFloatXY(Node*, Node*, KTBReader* reader) {
  float x = reader->readFloat();
  float y = reader->readFloat();
  return {x, y};
}

// Default handlers.

void NodeLoader::onHandlePropTypePosition(Node* node, Node*, const char* propertyName, kite::Vec2 position,
                                          KTBReader*) {
  // The base handlers act only on the names they know and log the rest.
  if (std::string(propertyName) == "position")
    node->setPosition(position);
  else
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypePoint(Node* node, Node*, const char* propertyName, kite::Vec2 point, KTBReader*) {
  if (std::string(propertyName) == "anchorPoint")
    node->setAnchorPoint(point);
  else
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypePointLock(Node*, Node*, const char* propertyName, kite::Vec2, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeSize(Node* node, Node*, const char* propertyName, kite::Size size, KTBReader*) {
  if (std::string(propertyName) == "contentSize")
    node->setContentSize(size);
  else
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeScaleLock(Node* node, Node*, const char* propertyName, const FloatPair& scaleLock,
                                           KTBReader*) {
  if (std::string(propertyName) == "scale") {
    node->setScaleX(scaleLock[0]);
    node->setScaleY(scaleLock[1]);
  } else {
    unexpectedProperty(propertyName);
  }
}

void NodeLoader::onHandlePropTypeFloat(Node*, Node*, const char* propertyName, float value, KTBReader*) {
  // Every float becomes a custom property, whatever its name.
  _customProperties[propertyName] = kite::Value(value);
}

void NodeLoader::onHandlePropTypeDegrees(Node* node, Node*, const char* propertyName, float degrees, KTBReader*) {
  std::string name = propertyName;
  if (name == "rotation")
    node->setRotation(degrees);
  else if (name == "rotationX")
    node->setRotationSkewX(degrees);
  else if (name == "rotationY")
    node->setRotationSkewY(degrees);
  else
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatScale(Node*, Node*, const char* propertyName, float, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeInteger(Node* node, Node*, const char* propertyName, int value, KTBReader*) {
  // Integers named "tag" set the tag; any other name becomes a custom property.
  if (std::string(propertyName) == "tag")
    node->setTag(value);
  else
    _customProperties[propertyName] = kite::Value(value);
}

void NodeLoader::onHandlePropTypeIntegerLabeled(Node*, Node*, const char* propertyName, int, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatVar(Node*, Node*, const char* propertyName, const FloatPair&, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatXY(Node* node, Node*, const char* propertyName, const FloatPair& xy,
                                         KTBReader*) {
  if (std::string(propertyName) == "skew") {
    node->setSkewX(xy[0]);
    node->setSkewY(xy[1]);
  } else {
    unexpectedProperty(propertyName);
  }
}

void NodeLoader::onHandlePropTypeCheck(Node* node, Node*, const char* propertyName, bool check, KTBReader*) {
  std::string name = propertyName;
  // Checks with other names become custom properties rather than being logged.
  if (name == "visible")
    node->setVisible(check);
  else if (name == "ignoreAnchorPointForPosition")
    node->ignoreAnchorPointForPosition(check);
  else
    _customProperties[propertyName] = kite::Value(check);
}

void NodeLoader::onHandlePropTypeString(Node*, Node*, const char* propertyName, const std::string& value,
                                        KTBReader*) {
  // Only STRING values become custom properties; TEXT, FNT_FILE and FONT_TTF values are logged by
  // the base handlers.
  _customProperties[propertyName] = kite::Value(value);
}

void NodeLoader::onHandlePropTypeSpriteFrame(Node*, Node*, const char* propertyName, kite::SpriteFrame*, KTBReader*) {
  // These base handlers have no node field to set, so each only logs the name; loaders for richer
  // nodes override them.
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeAnimation(Node*, Node*, const char* propertyName, kite::Animation*, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeTexture(Node*, Node*, const char* propertyName, kite::Texture2D*, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeByte(Node*, Node*, const char* propertyName, unsigned char, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeColor3(Node*, Node*, const char* propertyName, kite::Color3B, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeColor4FVar(Node*, Node*, const char* propertyName, const Color4FPair&, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFlip(Node*, Node*, const char* propertyName, const BoolPair&, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeBlendFunc(Node*, Node*, const char* propertyName, kite::BlendFunc, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFntFile(Node*, Node*, const char* propertyName, const std::string&, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeText(Node*, Node*, const char* propertyName, const std::string&, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFontTTF(Node*, Node*, const char* propertyName, const std::string&, KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeBlock(Node*, Node*, const char* propertyName, BlockData*, KTBReader*) {
  // The block may be null here and is deleted once this returns.
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeBlockControl(Node*, Node*, const char* propertyName, BlockControlData*,
                                              KTBReader*) {
  unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeKTBFile(Node*, Node*, const char* propertyName, Node*, KTBReader*) {
  unexpectedProperty(propertyName);
}

}  // namespace kitebuilder
