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
#include "nodes/ActionManager.h"
#include "nodes/Node.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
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

// A fresh reader on the shared library whose documents find files under `rootPath`.
inline KTBReader* readerAt(const std::string& rootPath) {
  auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
  reader->autorelease();
  reader->setKTBRootPath(rootPath.c_str());
  return reader;
}

// An animated property of two linear key frames, each valued by `value`.
template <class WriteValue>
void twoKeyframes(KtbiDoc& doc, const char* name, uint32_t type, float t0, float t1, WriteValue value,
                  uint32_t easing = 1, float option = 0) {
  doc.animatedProperty(name, type, 2);
  doc.keyframe(t0, easing, option), value(0);
  doc.keyframe(t1, 1), value(1);
}

// An 8 × 8 PNG of one opaque colour.
inline bool writeSolidPng(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
  kite::test::Bytes rows;
  for (int i = 0; i < 8 * 8; ++i) rows.insert(rows.end(), {r, g, b, 255});
  return kite::test::writeFile(path, kite::test::encodePng(8, 8, 6, 8, rows));
}

// Actions of nodes outside a running scene are added paused: resumes a tree.
inline void resumeActions(kite::Node* root) {
  kite::Director::getInstance()->getActionManager()->resumeTarget(root);
  for (kite::Node* child : root->getChildren()) resumeActions(child);
}

// Steps the director's action manager by hand, `frames` times by `dt`.
inline void stepActions(int frames, float dt = 1.0f / 60) {
  for (int i = 0; i < frames; ++i) kite::Director::getInstance()->getActionManager()->update(dt);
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
    if (kite::Director::hasInstance()) kite::Director::getInstance()->getActionManager()->removeAllActions();
    kite::test::clearPool();
    if (!kite::Director::hasInstance()) return;
    kite::Director::getInstance()->end();
    kite::Director::getInstance()->mainLoop();
  }
  kite::test::LogCapture log;
};

}  // namespace kitebuilder::test
