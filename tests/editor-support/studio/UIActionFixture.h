// Widgets made in code with action tags, in a running tree, for the tests of
// the legacy UI actions; frames stepped through the director's scheduler.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/Director.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/ReaderTest.h"
#include "foundation/Scheduler.h"
#include "nodes/ActionManager.h"
#include "support/LogCapture.h"
#include "ui/Widget.h"

namespace kitestudio::test {

class UIActionTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    root = kite::ui::Widget::create();
    root->retain();
    for (int tag = 1; tag <= 3; ++tag) {
      kite::ui::Widget* widget = kite::ui::Widget::create();
      widget->setActionTag(tag);
      root->addChild(widget);
      widgets.push_back(widget);
    }
    root->onEnter();  // actions run unpaused
  }
  void TearDown() override {
    ActionManagerEx::destroyInstance();
    director()->getActionManager()->removeAllActions();
    if (root->isRunning()) root->onExit();
    root->release();
    ReaderTest::TearDown();
  }
  // Frames of the director's scheduler, which steps the actions too.
  static void frames(int count, float dt = 0.1f) {
    for (int i = 0; i < count; ++i) director()->getScheduler()->update(dt);
  }

  kite::ui::Widget* root = nullptr;
  std::vector<kite::ui::Widget*> widgets;  // tags 1, 2, 3
  kite::test::LogCapture log;
};

}  // namespace kitestudio::test
