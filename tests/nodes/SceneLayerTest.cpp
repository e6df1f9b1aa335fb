#include <gtest/gtest.h>

#include "NodeFixture.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventTouch.h"
#include "foundation/Touch.h"
#include "nodes/Camera.h"
#include "nodes/Component.h"
#include "nodes/Layer.h"
#include "nodes/ProtectedNode.h"
#include "nodes/Scene.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/TestGLView.h"

using namespace kite;
using kite::test::RecordingNode;

namespace {

class SceneLayerTest : public kite::test::NodeTest {
 protected:
  void SetUp() override { director()->setOpenGLView(kite::test::TestGLView::create(480, 320)); }
  std::vector<std::string> calls;
};

// A scene covers the window, ignores its anchor, keeps its default camera through removeAllChildren.
TEST_F(SceneLayerTest, SceneDefaults) {
  auto* scene = Scene::create();
  EXPECT_TRUE(scene->getContentSize().equals(Size(480, 320)));
  EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
  scene->addChild(Node::create());
  scene->removeAllChildren();
  ASSERT_EQ(scene->getChildrenCount(), 1);
  EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
  EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
  EXPECT_EQ(scene->getScene(), nullptr);
}

// The director's push, replace and pop give enter, exit and cleanup in order; cameras render by order.
TEST_F(SceneLayerTest, DirectorSceneStack) {
  auto* first = Scene::create();
  auto* a = RecordingNode::create(&calls, "a");
  first->addChild(a);
  director()->runWithScene(first);
  director()->mainLoop();
  EXPECT_EQ(a->getScene(), first);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.enter", "a.enterDone", "a.draw"}));

  calls.clear();
  auto* second = Scene::create();
  second->addChild(RecordingNode::create(&calls, "b"));
  director()->pushScene(second);
  director()->mainLoop();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.exitStart", "a.exit", "b.enter", "b.enterDone", "b.draw"}));

  calls.clear();
  auto* third = Scene::create();
  third->addChild(RecordingNode::create(&calls, "c"));
  director()->replaceScene(third);
  director()->mainLoop();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.exitStart", "b.exit", "b.cleanup", "c.enter", "c.enterDone",
                                             "c.draw"}));

  calls.clear();
  director()->popScene();
  director()->mainLoop();
  EXPECT_EQ(calls, (std::vector<std::string>{"c.exitStart", "c.exit", "c.cleanup", "a.enter", "a.enterDone",
                                             "a.draw"}));
}

// Cameras: sorted by render order, stable among equals; an invisible one is skipped.
TEST_F(SceneLayerTest, CameraOrder) {
  auto* scene = Scene::create();
  auto* high = Camera::create();
  high->setDepth(1);
  auto* low = Camera::create();
  low->setDepth(-1);
  scene->addChild(high);
  scene->addChild(low);
  scene->onEnter();
  const auto& cameras = scene->getCameras();
  ASSERT_EQ(cameras.size(), 3u);
  EXPECT_EQ(cameras[0], low);
  EXPECT_EQ(cameras[1], scene->getDefaultCamera());
  EXPECT_EQ(cameras[2], high);

  auto* node = RecordingNode::create(&calls, "n");
  scene->addChild(node);
  high->setVisible(false);
  scene->render(director()->getRenderer());
  EXPECT_EQ(calls.size(), 3u);  // enter, then drawn by two cameras
  EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
  scene->onExit();
}

// Scene-graph touch priority: the front layer claims and swallows; without swallowing the one behind sees it.
TEST_F(SceneLayerTest, LayerTouchPriority) {
  auto* scene = Scene::create();
  struct Counting : Layer {
    int began = 0;
    bool onTouchBegan(Touch* t, Event* e) override {
      ++began;
      return Layer::onTouchBegan(t, e);
    }
  };
  auto* back = new Counting();
  back->init();
  back->autorelease();
  auto* front = new Counting();
  front->init();
  front->autorelease();
  scene->addChild(back, 0);
  scene->addChild(front, 1);
  for (auto* layer : {back, front}) {
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    layer->setTouchEnabled(true);  // twice: still one listener
  }
  director()->runWithScene(scene);
  director()->mainLoop();

  auto touchOnce = [&](int id) {
    auto* touch = new Touch();
    touch->setTouchInfo(id, 10, 10);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.setTouches({touch});
    director()->getEventDispatcher()->dispatchEvent(&event);
    touch->release();
  };
  touchOnce(1);
  EXPECT_EQ(front->began, 1);
  EXPECT_EQ(back->began, 0);
  front->setSwallowsTouches(false);
  touchOnce(2);
  EXPECT_EQ(front->began, 2);
  EXPECT_EQ(back->began, 1);

  // The dispatcher lets go of the layer's listener; turning touches off and
  // on again gives it a new one.
  director()->getEventDispatcher()->removeEventListenersForTarget(front);
  director()->mainLoop();
  touchOnce(3);
  EXPECT_EQ(front->began, 2);
  front->setTouchEnabled(false);
  front->setTouchEnabled(true);
  touchOnce(4);
  EXPECT_EQ(front->began, 3);
}

// Colour and gradient layers: content size, colours per corner, blend function.
TEST_F(SceneLayerTest, ColourAndGradientLayers) {
  auto* color = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
  EXPECT_TRUE(color->getContentSize().equals(Size(100, 50)));
  EXPECT_EQ(color->getOpacity(), 128);
  EXPECT_EQ(color->getBlendFunc().src, BlendFunc::ALPHA_NON_PREMULTIPLIED.src);
  EXPECT_NEAR(color->getSquareColors()[3].a, 0.50196f, 1e-4f);
  EXPECT_EQ(color->getSquareVertices()[3], Vec2(100, 50));
  EXPECT_TRUE(LayerColor::create()->getContentSize().equals(Size(480, 320)));

  auto* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), Vec2(1, 0));
  const Color4F* c = gradient->getSquareColors();
  EXPECT_NEAR(c[0].r, 1, 1e-4f);  // left edge: start
  EXPECT_NEAR(c[2].r, 1, 1e-4f);
  EXPECT_NEAR(c[1].b, 1, 1e-4f);  // right edge: end
  EXPECT_NEAR(c[3].b, 1, 1e-4f);
  gradient->setVector(Vec2(0, 0));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i].r, 1, 1e-4f);
  gradient->setVector(Vec2(0, -1));
  EXPECT_NEAR(c[2].r, 1, 1e-4f);  // top: start
  EXPECT_NEAR(c[0].b, 1, 1e-4f);  // bottom: end
}

// Clip commands wrap the layer's own commands; no clip rect, no scissor.
TEST_F(SceneLayerTest, ClipRectCommands) {
  auto* parent = Node::create();
  parent->setPosition(200, 300);
  auto* layer = LayerColor::create(Color4B::RED, 10, 10);
  layer->setClipRect(Rect(10, 20, 100, 50));
  parent->addChild(layer);
  Renderer* renderer = director()->getRenderer();
  parent->visit(renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(renderer->getQueuedCommandCount(), 3u);  // before, draw, after
  renderer->render();
  EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);
  EXPECT_TRUE(layer->hasClipRect());
}

// Multiplex: shows one layer; switching cleans the old one up; a bad index is refused.
TEST_F(SceneLayerTest, LayerMultiplex) {
  kite::test::LogCapture log;
  Vector<Layer*> layers;
  layers.pushBack(Layer::create());
  layers.pushBack(Layer::create());
  auto* multiplex = LayerMultiplex::createWithArray(layers);
  multiplex->setTag(2);
  ASSERT_EQ(multiplex->getChildrenCount(), 1);
  EXPECT_EQ(multiplex->getChildren().at(0), layers.at(0));
  multiplex->switchTo(1);
  EXPECT_EQ(multiplex->getChildren().at(0), layers.at(1));
  EXPECT_EQ(multiplex->getDescription(), "<LayerMultiplex | Tag = 2, Layers = 2");
  multiplex->switchTo(5);
  multiplex->switchTo(-1);
  EXPECT_EQ(multiplex->getEnabledLayer(), 1);
  multiplex->switchToAndReleaseMe(0);
  multiplex->switchTo(1);  // released slot
  EXPECT_EQ(multiplex->getEnabledLayer(), 0);
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(LayerMultiplex::createWithArray(Vector<Layer*>()), nullptr);
}

// Protected children draw in their own order between the ordinary children.
TEST_F(SceneLayerTest, ProtectedDrawOrder) {
  auto* node = ProtectedNode::create();
  node->addChild(RecordingNode::create(&calls, "o-5"), -5);
  node->addChild(RecordingNode::create(&calls, "o1"), 1);
  node->addProtectedChild(RecordingNode::create(&calls, "p-1"), -1);
  node->addProtectedChild(RecordingNode::create(&calls, "p5"), 5);
  node->addProtectedChild(RecordingNode::create(&calls, "p5b"), 5, 9);
  node->visit(director()->getRenderer(), Mat4::IDENTITY, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"o-5.draw", "p-1.draw", "p5.draw", "p5b.draw", "o1.draw"}));
  EXPECT_EQ(node->getChildrenCount(), 2);

  calls.clear();
  node->onEnter();
  node->onEnterTransitionDidFinish();
  auto* late = RecordingNode::create(&calls, "late");
  calls.clear();
  node->addProtectedChild(late);
  EXPECT_EQ(calls, (std::vector<std::string>{"late.enter", "late.enterDone"}));
  node->removeProtectedChildByTag(1234);
  calls.clear();
  node->removeProtectedChildByTag(9);
  EXPECT_EQ(calls, (std::vector<std::string>{"p5b.exitStart", "p5b.exit", "p5b.cleanup"}));
  node->onExit();

  // Opacity reaches protected children even without cascading.
  node->setOpacity(100);
  EXPECT_EQ(late->getDisplayedOpacity(), 100);
  EXPECT_EQ(node->getChildren().at(0)->getDisplayedOpacity(), 255);
}

// A component that counts its hooks.
struct CountingComponent : Component {
  static CountingComponent* create(const std::string& name) {
    auto* c = new CountingComponent();
    c->init();
    c->setName(name);
    c->autorelease();
    return c;
  }
  void onAdd() override { ++added; }
  void onRemove() override { ++removed; }
  void onEnter() override { ++entered; }
  void update(float) override { ++updates; }
  int added = 0, removed = 0, entered = 0, updates = 0;
};

// Components: names are unique, removal semantics, updates through the node, removeAll empties.
TEST_F(SceneLayerTest, Components) {
  auto* node = Node::create();
  auto* first = CountingComponent::create("");
  auto* second = CountingComponent::create("");
  EXPECT_TRUE(node->addComponent(first));
  EXPECT_FALSE(node->addComponent(second));
  EXPECT_EQ(second->getOwner(), nullptr);
  EXPECT_EQ(first->getOwner(), node);
  EXPECT_EQ(first->added, 1);
  EXPECT_FALSE(node->removeComponent("absent"));
  EXPECT_TRUE(node->removeComponent(second));  // not in it: true, nothing changes
  EXPECT_EQ(node->getComponent(""), first);

  node->onEnter();
  EXPECT_EQ(first->entered, 1);
  node->update(0.1f);
  EXPECT_EQ(first->updates, 1);
  first->retain();
  node->removeAllComponents();
  EXPECT_EQ(first->removed, 1);
  EXPECT_EQ(first->getOwner(), nullptr);
  EXPECT_EQ(node->getComponent(""), nullptr);
  EXPECT_EQ(first->getReferenceCount(), 2u);  // ours and the pending autorelease: the map let go
  first->release();
  node->onExit();
}

}  // namespace
