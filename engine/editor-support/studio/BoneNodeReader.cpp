/*
 * Reads "BoneNode" and "SkeletonNode" entries. The XML pass packs the common node options, a
 * Length attribute and an optional BlendFunc child into one BoneNodeOptions table. The flatbuffers
 * pass creates the node, applies its length and blend function, then the common node options
 * nested in that table. SkeletonNodeReader keeps all of BoneNodeReader's passes and changes only
 * the node it creates.
 */
#include "editor-support/studio/BoneNodeReader.h"

#include <tinyxml2.h>

#include <new>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "editor-support/studio/timeline/SkeletonNode.h"

namespace sc = kitestudio::schema;

kite::ObjectFactory::TInfo BoneNodeReader::__Type("BoneNodeReader", &BoneNodeReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> BoneNodeReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // The common options are built first because a flatbuffers table can only refer to objects
  // finished before it starts; the bone table stores this offset.
  auto nodeOptions = kitestudio::NodeReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  float length = 0;
  // A missing Length attribute leaves the length at 0.
  if (const char* value = objectData->Attribute("Length")) length = kitestudio::textToFloat(value);
  int src = 1, dst = 771;  // one, one minus source alpha
  // Src and Dst are read separately, so a BlendFunc element carrying only Src keeps the default
  // destination, and no element at all keeps both defaults.
  if (const tinyxml2::XMLElement* blend = objectData->FirstChildElement("BlendFunc")) {
    if (const char* v = blend->Attribute("Src")) src = kite::utils::textToInt32(v);
    if (const char* v = blend->Attribute("Dst")) dst = kite::utils::textToInt32(v);
  }
  const sc::BlendFunc blendFunc(src, dst);
  auto options = sc::CreateBoneNodeOptions(*builder, flatbuffers::Offset<sc::WidgetOptions>(nodeOptions.o), length,
                                           &blendFunc);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void BoneNodeReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  auto* bone = dynamic_cast<kitestudio::timeline::BoneNode*>(node);
  const auto* o = reinterpret_cast<const sc::BoneNodeOptions*>(options);
  // A node that is not a BoneNode, or absent options, leaves the node untouched.
  if (!bone || !o) return;
  bone->setDebugDrawLength(o->length());
  if (o->blendFunc()) bone->setBlendFunc(kitestudio::field::blendFunc(o->blendFunc(), {}));
}

kite::Node* BoneNodeReader::applyAll(kite::Node* node, const flatbuffers::Table* options) {
  if (!node) return nullptr;
  setPropsWithFlatBuffers(node, options);
  // Null options also skip the common node options, but the node is still returned.
  if (const auto* o = reinterpret_cast<const sc::BoneNodeOptions*>(options))
    kitestudio::NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(o->nodeOptions()));
  return node;
}

kite::Node* BoneNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return applyAll(kitestudio::timeline::BoneNode::create(), options);
}

kite::ObjectFactory::TInfo SkeletonNodeReader::__Type("SkeletonNodeReader", &SkeletonNodeReader::createInstance);

kite::Node* SkeletonNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return applyAll(kitestudio::timeline::SkeletonNode::create(), options);
}
