// Reading builder documents in tests: a director, the shared loader library,
// documents from bytes, and a loader that records what its handlers get.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor-support/builder/KTBReader.h"
#include "support/KtbiWriter.h"
#include "editor-support/builder/NodeLoader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "foundation/Data.h"
#include "app/Director.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kitebuilder::test {

inline std::shared_ptr<kite::Data> dataOf(const std::string& bytes) {
  auto data = std::make_shared<kite::Data>();
  data->copy(reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()));
  return data;
}

// Reads `bytes` with `reader` (a fresh reader on the shared library when null)
// in a 480 × 320 parent.
inline kite::Node* readDocument(const std::string& bytes, KTBReader* reader = nullptr, kite::Ref* owner = nullptr,
                                const kite::Size& parentSize = kite::Size(480, 320)) {
  if (!reader) {
    reader = new KTBReader(NodeLoaderLibrary::getInstance());
    reader->autorelease();
  }
  return reader->readNodeGraphFromData(dataOf(bytes), owner, parentSize);
}

// Loaders make sprites and labels, which need GL.
class BuilderTest : public kite::test::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    log.clear();
  }
  void TearDown() override {
    KTBReader::setResolutionScale(1.0f);
    kite::test::clearPool();
    if (!kite::Director::hasInstance()) return;
    kite::Director::getInstance()->end();
    kite::Director::getInstance()->mainLoop();
  }
  kite::test::LogCapture log;
};

}  // namespace kitebuilder::test
