// An editor XML element's options table as its reader writes it.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "editor-support/studio/NodeReaderProtocol.h"

namespace kitestudio::test {

template <class T>
struct Converted {
  Converted(NodeReaderProtocol* reader, const std::string& xml) {
    EXPECT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    builder.Finish(reader->createOptionsWithFlatBuffers(doc.RootElement(), &builder));
    table = flatbuffers::GetRoot<T>(builder.GetBufferPointer());
  }
  tinyxml2::XMLDocument doc;
  flatbuffers::FlatBufferBuilder builder;
  const T* table = nullptr;
};

// The finished table of `builder` as a reader takes it.
template <class T>
const flatbuffers::Table* finishedTable(const flatbuffers::FlatBufferBuilder& builder) {
  return reinterpret_cast<const flatbuffers::Table*>(flatbuffers::GetRoot<T>(builder.GetBufferPointer()));
}

}  // namespace kitestudio::test
