// Widget frames with touches fed through the GL view, as the platform view
// delivers them; the caches the widget tests fill are emptied afterwards.
#pragma once

#include <string>
#include <vector>

#include "app/Director.h"
#include "nodes/RenderFixture.h"
#include "nodes/SpriteFrameCache.h"
#include "platform/ios/GLView.h"
#include "renderer/TextureCache.h"
#include "support/ImageFixtures.h"
#include "support/Pixels.h"
#include "support/TempDir.h"
#include "ui/Widget.h"

namespace kite::test {

// A w x h PNG of one colour in the folder; its path.
inline std::string writeSolidImage(const TempDir& dir, const std::string& name, int w, int h, const Pixel& color) {
  Bytes rows(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = color[i % 4];
  const std::string path = dir.path() + name;
  writeFile(path, encodePng(w, h, 6 /* RGBA */, 8, rows));
  return path;
}

// Records a widget's touch and click callbacks as "<name>.<phase>".
inline void listen(ui::Widget* widget, std::vector<std::string>* calls) {
  const std::string name = widget->getName();
  widget->addTouchEventListener([calls, name](Ref*, ui::Widget::TouchEventType type) {
    static const char* const kNames[] = {"began", "moved", "ended", "canceled"};
    calls->push_back(name + "." + kNames[static_cast<int>(type)]);
  });
  widget->addClickEventListener([calls, name](Ref*) { calls->push_back(name + ".click"); });
}

class TouchFrameTest : public FrameTest {
 protected:
  void TearDown() override {
    if (Director::hasInstance() && Director::getInstance()->getOpenGLView()) touch("cancel", 0, 0);
    SpriteFrameCache::destroyInstance();
    if (Director::hasInstance()) Director::getInstance()->getTextureCache()->removeAllTextures();
    FrameTest::TearDown();
  }
  // Touch 1 at a point in GL coordinates (origin bottom left).
  void touch(const std::string& phase, float x, float y) {
    GLView* view = Director::getInstance()->getOpenGLView();
    intptr_t id = 1;
    float xs[] = {x};
    float ys[] = {kSize - y};
    if (phase == "begin") view->handleTouchesBegin(1, &id, xs, ys);
    if (phase == "move") view->handleTouchesMove(1, &id, xs, ys);
    if (phase == "end") view->handleTouchesEnd(1, &id, xs, ys);
    if (phase == "cancel") view->handleTouchesCancel(1, &id, xs, ys);
  }
};

}  // namespace kite::test
