#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "nodes/Sprite.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "text/Label.h"
#include "text/LabelFixture.h"
#include "text/StringPage.h"

using namespace kite;

namespace {

// How a system-font label of the tests is dressed.
struct Dress {
  const char* name;
  std::function<void(Label*)> apply;
};

const std::vector<Dress>& dresses() {
  static const std::vector<Dress> all = {
      {"plain", [](Label*) {}},
      // The shadow's colour is the text's: the shadow shows the text's texture.
      {"shadow sharing the texture",
       [](Label* label) { label->enableShadow(Color4B::WHITE, Size(2, -2), 0); }},
      {"shadow of its own colour",
       [](Label* label) {
         label->setTextColor(Color4B::RED);
         label->enableShadow(Color4B(0, 0, 255, 255), Size(2, -2), 0);
       }},
      {"outline", [](Label* label) { label->enableOutline(Color4B::GREEN, 1); }},
      {"outline and shadow",
       [](Label* label) {
         label->setTextColor(Color4B::RED);
         label->enableOutline(Color4B::GREEN, 1);
         label->enableShadow(Color4B(0, 0, 255, 255), Size(2, -2), 0);
       }},
  };
  return all;
}

class LabelSystemFontTest : public test::LabelFrameTest {
 protected:
  void TearDown() override {
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    test::LabelFrameTest::TearDown();
  }
  static Label* make(const std::string& text, const Dress& dress, float x = 10, float y = 20) {
    Label* label = Label::createWithSystemFont(text, "DejaVu Sans", 16);
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(x, y);
    dress.apply(label);
    return label;
  }
  // The frame with only `shown` of the root's children visible.
  std::vector<uint8_t> frameShowing(Node* root, Node* shown) {
    for (Node* child : root->getChildren()) child->setVisible(child == shown);
    nextFrame();
    readFrame();
    return frame;
  }
  static Texture2D* textureOf(Label* label) {
    return label->getTextSprite() ? label->getTextSprite()->getTexture() : nullptr;
  }
  static Texture2D* shadowTextureOf(Label* label) {
    return label->getShadowSprite() ? label->getShadowSprite()->getTexture() : nullptr;
  }
};

// The texts a label is changed through: "12" to "34" and "90" keep the
// bitmap's size (DejaVu Sans's digits are equally wide), the others do not.
const char* const kTexts[] = {"34", "5", "678", "90", "Kite 12", "Kite 34"};

// A system-font label changed several times, to texts of the same size and of
// other sizes, with each effect, draws what a label made with the text draws;
// a change to a text of the same size redraws its textures in place.
TEST_F(LabelSystemFontTest, ChangedLabelDrawsAsAFreshOne) {
  for (const Dress& dress : dresses()) {
    SCOPED_TRACE(dress.name);
    Node* root = Node::create();
    Label* changed = make("12", dress);
    root->addChild(changed);
    drawFrame(root);
    for (const char* text : kTexts) {
      SCOPED_TRACE(text);
      const Size before = changed->getContentSize();
      // Weak: a texture made after the old one is freed may take its address.
      WeakRef<Texture2D> texture = textureOf(changed);
      WeakRef<Texture2D> shadowTexture = shadowTextureOf(changed);
      changed->setString(text);
      Label* fresh = make(text, dress);
      root->addChild(fresh);
      const std::vector<uint8_t> changedFrame = frameShowing(root, changed);
      const std::vector<uint8_t> freshFrame = frameShowing(root, fresh);
      EXPECT_TRUE(changedFrame == freshFrame);
      EXPECT_GT(countAll(0, 100), 10);
      ASSERT_TRUE(changed->getContentSize().equals(fresh->getContentSize()));
      if (before.equals(changed->getContentSize())) {
        EXPECT_EQ(textureOf(changed), texture.get());
        EXPECT_EQ(shadowTextureOf(changed), shadowTexture.get());
      }
      EXPECT_EQ(shadowTextureOf(changed) == textureOf(changed), shadowTextureOf(fresh) == textureOf(fresh));
      root->removeChild(fresh);
    }
  }
}

// The same with textures of 16-bit texels, and with the default format
// changed between two changes of the same size.
TEST_F(LabelSystemFontTest, ChangedLabelInOtherPixelFormats) {
  for (const Dress& dress : {dresses()[0], dresses()[4]}) {
    SCOPED_TRACE(dress.name);
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Node* root = Node::create();
    Label* changed = make("12", dress);
    root->addChild(changed);
    drawFrame(root);
    for (const char* text : {"34", "567", "890"}) {
      SCOPED_TRACE(text);
      if (std::string(text) == "890") Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
      changed->setString(text);
      Label* fresh = make(text, dress);
      root->addChild(fresh);
      const std::vector<uint8_t> changedFrame = frameShowing(root, changed);
      EXPECT_TRUE(changedFrame == frameShowing(root, fresh));
      EXPECT_EQ(textureOf(changed)->getPixelFormat(), Texture2D::getDefaultAlphaPixelFormat());
      root->removeChild(fresh);
    }
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
  }
}

// A texture someone else holds (got through the label's sprite) keeps its
// pixels when the label changes to a text of the same size; so does the
// label's sprite itself when a caller holds it.
TEST_F(LabelSystemFontTest, HeldTexturesKeepTheirPixels) {
  for (const Dress& dress : {dresses()[0], dresses()[1], dresses()[2]}) {
    for (bool holdSprite : {false, true}) {
      SCOPED_TRACE(std::string(dress.name) + (holdSprite ? ", sprite held" : ", texture held"));
      Node* root = Node::create();
      Label* label = make("12", dress, 10, 40);
      root->addChild(label);
      drawFrame(root);
      Sprite* sprite = label->getTextSprite();
      Texture2D* texture = sprite->getTexture();
      Sprite* shown = nullptr;
      if (holdSprite) {
        shown = sprite;  // the caller puts the label's own sprite on the screen
      } else {
        shown = Sprite::createWithTexture(texture);
        shown->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
      }
      shown->setPosition(10, 10);
      root->addChild(shown);
      const std::vector<uint8_t> before = frameShowing(root, shown);
      EXPECT_GT(countAll(0, 100), 10);

      label->setString("34");
      EXPECT_TRUE(label->getContentSize().equals(Size(texture->getContentSize())));
      EXPECT_TRUE(frameShowing(root, shown) == before);
      EXPECT_NE(textureOf(label), texture);

      // The label itself shows the new text.
      Label* fresh = make("34", dress, 10, 40);
      root->addChild(fresh);
      const std::vector<uint8_t> changedFrame = frameShowing(root, label);
      EXPECT_TRUE(changedFrame == frameShowing(root, fresh));
    }
  }
}

// A texture held beside the label's shadow: the shadow's own texture, held,
// keeps its pixels too.
TEST_F(LabelSystemFontTest, HeldShadowTextureKeepsItsPixels) {
  Node* root = Node::create();
  Label* label = make("12", dresses()[2], 10, 40);
  root->addChild(label);
  drawFrame(root);
  Sprite* shown = Sprite::createWithTexture(shadowTextureOf(label));
  ASSERT_NE(shadowTextureOf(label), textureOf(label));
  shown->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  shown->setPosition(10, 10);
  root->addChild(shown);
  const std::vector<uint8_t> before = frameShowing(root, shown);
  EXPECT_GT(countAll(2, 100), 10);
  WeakRef<Texture2D> text = textureOf(label);
  label->setString("34");
  label->getContentSize();
  EXPECT_EQ(textureOf(label), text.get());  // the text's own texture is still redrawn in place
  EXPECT_TRUE(frameShowing(root, shown) == before);
}

// Visits a label twice in one frame, changing its text between the visits
// (as a render texture's pass and then the scene would); with `renderBetween`
// the first visit's pass is drawn before the change.
class TwiceVisited : public Node {
 public:
  static TwiceVisited* create(Label* label, bool renderBetween = false) {
    auto* node = new TwiceVisited();
    node->_label = label;
    node->_renderBetween = renderBetween;
    label->retain();
    node->autorelease();
    return node;
  }
  ~TwiceVisited() override { _label->release(); }
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
    if (!_visible) return;
    _label->setString("12");
    _label->setPosition(10, 10);
    _label->visit(renderer, parentTransform, parentFlags | FLAGS_TRANSFORM_DIRTY);
    if (_renderBetween) renderer->render();
    _label->setString("34");
    _label->setPosition(10, 40);
    _label->visit(renderer, parentTransform, parentFlags | FLAGS_TRANSFORM_DIRTY);
  }

 private:
  Label* _label = nullptr;
  bool _renderBetween = false;
};

// A label drawn twice in one frame with a change between: the first draw
// shows the first text, the second the second (the textures the first draw
// reads are neither redrawn nor freed before the frame is drawn).
TEST_F(LabelSystemFontTest, ChangedBetweenTwoDrawsOfOneFrame) {
  for (const Dress& dress : dresses()) {
    SCOPED_TRACE(dress.name);
    Node* root = Node::create();
    root->addChild(TwiceVisited::create(make("00", dress)));
    root->addChild(make("12", dress, 10, 10));
    root->addChild(make("34", dress, 10, 40));
    drawFrame(root);
    const std::vector<uint8_t> twice = frameShowing(root, root->getChildren().at(0));
    for (int i = 0; i < 3; ++i) root->getChildren().at(i)->setVisible(i > 0);
    nextFrame();
    readFrame();
    EXPECT_TRUE(twice == frame);
    EXPECT_GT(count(0, 0, kWidth, 32, 0, 100), 10);  // "12" below
    EXPECT_GT(count(0, 32, kWidth, kHeight, 0, 100), 10);  // "34" above
    // Frames go on the same way.
    for (int i = 0; i < 3; ++i) root->getChildren().at(i)->setVisible(i == 0);
    nextFrame();
    readFrame();
    EXPECT_TRUE(twice == frame);
  }
}

}  // namespace

// Whether two frames differ by at most one step in any channel.
bool nearlyEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > 1) return false;
  return true;
}

// Labels whose bitmaps lie in shared pages draw what labels of textures of
// their own draw (but for a step in a channel where a texel is sampled
// exactly between two: the page's coordinates round otherwise), at whole and
// at fractional positions and scales, through
// changes in place and to other sizes (moving the bitmap elsewhere in the
// page, or to a page of its own when wider than a page); a neighbour in the
// page keeps its pixels. The pages go with their labels.
TEST_F(LabelSystemFontTest, PagedLabelsDrawAsLabelsOfTheirOwnTextures) {
  const size_t pagesBefore = StringPageSprite::pagesInUse();
  const std::string wide(90, 'W');
  struct Placing {
    const char* name;
    Vec2 at;
    float scale;
  };
  const Placing placings[] = {{"whole", Vec2(10, 20), 1.0f}, {"between texels", Vec2(10.4f, 19.7f), 1.3f}};
  for (const Dress& dress : dresses()) {
    for (const Placing& placing : placings) {
      SCOPED_TRACE(std::string(dress.name) + ", " + placing.name);
      Node* root = Node::create();
      Label* paged = make("12", dress);
      Label* own = make("12", dress);
      Label* neighbour = make("Kite 56", dress, 10, 44);
      Label* ownNeighbour = make("Kite 56", dress, 10, 44);
      for (Label* label : {paged, own, neighbour, ownNeighbour}) {
        label->setPosition(label->getPosition() + (placing.at - Vec2(10, 20)));
        label->setScale(placing.scale);
        root->addChild(label);
      }
      own->getTextSprite();
      ownNeighbour->getTextSprite();
      drawFrame(root);
      EXPECT_EQ(StringPageSprite::pagesInUse(), pagesBefore + 1);
      for (const std::string& text : {std::string("34"), std::string("5"), std::string("Kite 12"), wide,
                                      std::string("90")}) {
        SCOPED_TRACE(text.substr(0, 8));
        paged->setString(text);
        own->setString(text);
        const std::vector<uint8_t> pagedFrame = frameShowing(root, paged);
        EXPECT_TRUE(nearlyEqual(pagedFrame, frameShowing(root, own)));
        EXPECT_GT(countAll(0, 100), 10);
        EXPECT_TRUE(paged->getContentSize().equals(own->getContentSize()));
        const std::vector<uint8_t> neighbourFrame = frameShowing(root, neighbour);
        EXPECT_TRUE(neighbourFrame == frameShowing(root, ownNeighbour));
      }
      root->removeAllChildren();
      nextFrame();
      EXPECT_EQ(StringPageSprite::pagesInUse(), pagesBefore);
    }
  }
}

// A label changed in place between two drawn passes of one frame: each pass
// shows its text (the redrawn bitmap reaches the page before the second).
TEST_F(LabelSystemFontTest, ChangedInPlaceBetweenTwoPassesOfOneFrame) {
  for (const Dress& dress : dresses()) {
    SCOPED_TRACE(dress.name);
    Node* root = Node::create();
    root->addChild(TwiceVisited::create(make("00", dress), true));
    root->addChild(make("12", dress, 10, 10));
    root->addChild(make("34", dress, 10, 40));
    drawFrame(root);
    for (int frames = 0; frames < 2; ++frames) {
      const std::vector<uint8_t> twice = frameShowing(root, root->getChildren().at(0));
      for (int i = 0; i < 3; ++i) root->getChildren().at(i)->setVisible(i > 0);
      nextFrame();
      readFrame();
      EXPECT_TRUE(twice == frame);
      EXPECT_GT(count(0, 32, kWidth, kHeight, 0, 100), 10);
    }
  }
}
