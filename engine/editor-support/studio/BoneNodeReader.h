// "BoneNode" and "SkeletonNode": node-tree bones with their marker length and
// blend function.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

class BoneNodeReader : public kitestudio::ReaderSingleton<BoneNodeReader, kite::Ref, kitestudio::NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // The bone's own options; another node kind is left alone.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

 protected:
  // The reader's own options, then the common ones.
  kite::Node* applyAll(kite::Node* node, const flatbuffers::Table* options);
};

class SkeletonNodeReader : public kitestudio::ReaderSingleton<SkeletonNodeReader, BoneNodeReader> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};
