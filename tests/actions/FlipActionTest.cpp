#include "actions/ActionInstant.h"
#include "nodes/Sprite.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

class FlipActionTest : public test::GLRenderTest {};

// FlipX and FlipY flip the sprite they run on, their reverses flip back and
// a target that is no sprite is left alone with a log line.
TEST_F(FlipActionTest, FlipsSprites) {
  auto* sprite = Sprite::create();
  auto* fx = FlipX::create(true);
  fx->startWithTarget(sprite);
  fx->step(0);
  EXPECT_TRUE(sprite->isFlippedX());
  EXPECT_FALSE(sprite->isFlippedY());
  auto* fy = FlipY::create(true);
  fy->startWithTarget(sprite);
  fy->step(0);
  EXPECT_TRUE(sprite->isFlippedY());
  auto* back = fx->reverse();
  back->startWithTarget(sprite);
  back->step(0);
  EXPECT_FALSE(sprite->isFlippedX());

  test::LogCapture logs;
  auto* node = Node::create();
  auto* other = FlipY::create(true);
  other->startWithTarget(node);
  other->step(0);
  EXPECT_TRUE(logs.contains("not a sprite"));
}

}  // namespace
}  // namespace kite
