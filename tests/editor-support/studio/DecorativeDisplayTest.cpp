#include <gtest/gtest.h>

#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/ColliderDetector.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"

namespace kitestudio {
namespace {

class DecorativeDisplayTest : public kite::test::NodeTest {};

// Each part is held by count: set again is no change, a new one releases the
// old, and the entry releases what it holds when it goes.
TEST_F(DecorativeDisplayTest, HoldsItsPartsByCount) {
  auto* node = kite::Node::create();
  auto* other = kite::Node::create();
  auto* data = new DisplayData();
  auto* detector = new ColliderDetector();
  node->retain();
  other->retain();
  kite::test::clearPool();

  auto* entry = new DecorativeDisplay();
  entry->setDisplay(node);
  entry->setDisplay(node);
  entry->setDisplayData(data);
  entry->setColliderDetector(detector);
  EXPECT_EQ(node->getReferenceCount(), 2u);
  EXPECT_EQ(data->getReferenceCount(), 2u);
  EXPECT_EQ(detector->getReferenceCount(), 2u);

  entry->setDisplay(other);
  EXPECT_EQ(node->getReferenceCount(), 1u);
  EXPECT_EQ(other->getReferenceCount(), 2u);
  EXPECT_EQ(entry->getDisplay(), other);

  entry->release();
  EXPECT_EQ(other->getReferenceCount(), 1u);
  EXPECT_EQ(data->getReferenceCount(), 1u);
  EXPECT_EQ(detector->getReferenceCount(), 1u);
  node->release();
  other->release();
  data->release();
  detector->release();
}

}  // namespace
}  // namespace kitestudio
