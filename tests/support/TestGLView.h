// A GL view with no surface: records the engine's calls and, like the phone's
// view, stops the display link and releases itself when the engine ends it.
#pragma once

#include "platform/ios/DirectorCaller.h"
#include "platform/ios/GLView.h"

namespace kite::test {

class TestGLView : public GLView {
 public:
  // Autoreleased; the director keeps it once it is set.
  static TestGLView* create(float width, float height) {
    auto* view = new TestGLView();
    view->setFrameSize(width, height);
    view->autorelease();
    return view;
  }

  void end() override {
    if (ended) *ended = true;
    KTDirectorCaller::destroy();
    release();
  }
  bool isOpenGLReady() override { return true; }
  void setIMEKeyboardState(bool) override {}
  void swapBuffers() override { ++swaps; }
  void pollEvents() override { ++polls; }

  int swaps = 0;
  int polls = 0;
  bool* ended = nullptr;
};

}  // namespace kite::test
