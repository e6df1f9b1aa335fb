// A binary JSON document written from JSON text and opened, for the tests
// of the binary readers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor-support/studio/KiteLoader.h"
#include "support/BinaryJson.h"

namespace kitestudio::test {

struct BinaryDoc {
  explicit BinaryDoc(const std::string& json) : file(kite::test::binaryJson(json).file()) {
    EXPECT_TRUE(loader.ReadKiteBinBuff(reinterpret_cast<char*>(file.data()), file.size())) << json;
  }
  stExpKiteNode* root() { return loader.GetRootNode(); }
  // The root's member of that name, or null.
  stExpKiteNode* member(const char* key) {
    stExpKiteNode* node = root();
    if (!node || node->GetType(&loader) != 3) return nullptr;
    for (int i = 0; i < node->GetChildNum(); ++i) {
      stExpKiteNode* child = node->GetChildArray(&loader) + i;
      if (std::strcmp(child->GetName(&loader), key) == 0) return child;
    }
    return nullptr;
  }

  kite::test::Bytes file;
  KiteLoader loader;
};

}  // namespace kitestudio::test
