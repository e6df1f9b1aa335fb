// Frames in fixed steps of 1/60 s, with touches injected through the GL view.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "app/Director.h"
#include "nodes/RenderFixture.h"
#include "platform/ios/GLView.h"
#include "support/FakeClock.h"

namespace kite::test {

class ExtensionFrameTest : public FrameTest {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void TearDown() override {
    // The view's touch slots outlive the test: free every touch still down.
    if (Director::hasInstance() && Director::getInstance()->getOpenGLView())
      for (intptr_t id : std::set<intptr_t>(down)) touch("cancel", id, 0, 0);
    FrameTest::TearDown();
  }
  // Touch `id` at a point in GL coordinates (origin bottom left).
  void touch(const std::string& phase, intptr_t id, float x, float y) {
    GLView* view = Director::getInstance()->getOpenGLView();
    float xs[] = {x};
    float ys[] = {kSize - y};
    if (phase == "begin") {
      view->handleTouchesBegin(1, &id, xs, ys);
      down.insert(id);
    } else if (phase == "move") {
      view->handleTouchesMove(1, &id, xs, ys);
    } else if (phase == "end") {
      view->handleTouchesEnd(1, &id, xs, ys);
      down.erase(id);
    } else if (phase == "cancel") {
      view->handleTouchesCancel(1, &id, xs, ys);
      down.erase(id);
    }
  }
  void tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      clock.advance(kStep);
      nextFrame();
    }
  }

  FakeClock clock;
  std::set<intptr_t> down;
};

}  // namespace kite::test
