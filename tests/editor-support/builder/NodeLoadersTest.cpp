/*
 * Checks the default node loaders through the shared loader library: which class name builds which
 * node class, and how each loader applies or refuses its properties. readNode writes a one-node
 * document of a given class with the caller's property entries and reads it with the shared
 * library, using a temporary directory as root path so files written there can be found. The
 * library test also traces reference counts through registration and both kinds of purge. The
 * remaining tests read one node per class and compare its state with the values written.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor-support/builder/BuilderFixture.h"
#include "editor-support/builder/KTBFile.h"
#include "editor-support/builder/NodeLoaders.h"
#include "extensions/ControlButton.h"
#include "extensions/ScrollView.h"
#include "nodes/Layer.h"
#include "nodes/Menu.h"
#include "nodes/MenuItem.h"
#include "nodes/Sprite.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace kitebuilder::test {
namespace {

using kite::Node;
using kite::extension::Control;
using kite::extension::ControlButton;
using kite::extension::ScrollView;

class NodeLoadersTest : public BuilderTest {
 protected:
  // A root of `className` with `count` property entries written by `write`.
  Node* readNode(const std::string& className, int count, const std::function<void(KtbiDoc&)>& write) {
    KtbiDoc doc;
    doc.noSequences();
    doc.node(className);
    doc.animatedCount(0);
    doc.props(uint32_t(count));
    write(doc);
    doc.children(0);
    // Uses the shared library, so loaders and their custom properties persist across reads.
    auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
    reader->autorelease();
    // Resource names such as "spark.png" resolve inside this temporary directory.
    reader->setKTBRootPath(dir.path().c_str());
    return readDocument(doc.finish(), reader);
  }
  kite::test::TempDir dir;
};

// The shared library is made once with the fourteen class names; names are
// exact and a taken name keeps its first loader.
TEST_F(NodeLoadersTest, Library) {
  NodeLoaderLibrary* library = NodeLoaderLibrary::getInstance();
  // A second call returns the same object.
  EXPECT_EQ(NodeLoaderLibrary::getInstance(), library);
  EXPECT_NE(dynamic_cast<SpriteLoader*>(library->getNodeLoader("KTSprite")), nullptr);
  // Names are matched exactly, so a lower-case spelling finds nothing.
  EXPECT_EQ(library->getNodeLoader("ktsprite"), nullptr);
  EXPECT_EQ(library->getNodeLoader("KTWidget"), nullptr);

  auto* own = new NodeLoaderLibrary();
  own->registerDefaultNodeLoaders();
  auto* second = new NodeLoader();
  // The name is taken already. The count staying at 1 shows the library neither retained nor
  // stored this loader, and the first loader keeps the name.
  own->registerNodeLoader("KTSprite", second);
  EXPECT_EQ(second->getReferenceCount(), 1u);
  EXPECT_NE(own->getNodeLoader("KTSprite"), second);
  own->release();

  auto* bare = new NodeLoaderLibrary();
  bare->registerNodeLoader("Mine", second);
  // Registering under a free name retains the loader, raising the count from 1 to 2.
  EXPECT_EQ(second->getReferenceCount(), 2u);
  // Drops the entry but leaves the count at 2; the manual release below brings it back to 1.
  bare->purge(false);  // forgets without releasing
  EXPECT_EQ(second->getReferenceCount(), 2u);
  EXPECT_EQ(bare->getNodeLoader("Mine"), nullptr);
  second->release();
  bare->registerNodeLoader("Mine", second);
  bare->purge(true);
  // Re-registered (count 2), then purged with release, which returns it to 1; the last two
  // releases free the library and the loader.
  EXPECT_EQ(second->getReferenceCount(), 1u);
  bare->release();
  second->release();
}

// Each class name makes its node class; menus start with no size and nine-slice
// sprites anchored at their corner.
TEST_F(NodeLoadersTest, ClassesAndCreationDefaults) {
  struct Case {
    const char* className;
    std::function<bool(Node*)> is;
  };
  // typeid requires the exact class, while dynamic_cast also accepts subclasses. Both label names
  // produce a Label.
  const Case cases[] = {
      {"KTNode", [](Node* n) { return typeid(*n) == typeid(Node); }},
      {"KTLayer", [](Node* n) { return typeid(*n) == typeid(kite::Layer); }},
      {"KTLayerColor", [](Node* n) { return typeid(*n) == typeid(kite::LayerColor); }},
      {"KTLayerGradient", [](Node* n) { return typeid(*n) == typeid(kite::LayerGradient); }},
      {"KTSprite", [](Node* n) { return typeid(*n) == typeid(kite::Sprite); }},
      {"KTLabelBMFont", [](Node* n) { return typeid(*n) == typeid(kite::Label); }},
      {"KTLabelTTF", [](Node* n) { return typeid(*n) == typeid(kite::Label); }},
      {"KTScale9Sprite", [](Node* n) { return n->getAnchorPoint() == kite::Vec2::ZERO && dynamic_cast<kite::ui::Scale9Sprite*>(n); }},
      {"KTScrollView", [](Node* n) { return dynamic_cast<ScrollView*>(n) != nullptr; }},
      {"KTBFile", [](Node* n) { return dynamic_cast<KTBFile*>(n) != nullptr; }},
      {"KTMenu", [](Node* n) { return dynamic_cast<kite::Menu*>(n) && n->getContentSize().equals(kite::Size::ZERO); }},
      {"KTMenuItemImage", [](Node* n) { return dynamic_cast<kite::MenuItemImage*>(n) != nullptr; }},
      {"KTControlButton", [](Node* n) { return dynamic_cast<ControlButton*>(n) != nullptr; }},
      {"KTParticleSystemQuad", [](Node* n) { return dynamic_cast<kite::ParticleSystemQuad*>(n) != nullptr; }},
  };
  for (const Case& c : cases) {
    Node* node = readNode(c.className, 0, [](KtbiDoc&) {});
    ASSERT_NE(node, nullptr) << c.className;
    EXPECT_TRUE(c.is(node)) << c.className;
  }
}

// Layers, sprites and labels apply the properties of their tables.
TEST_F(NodeLoadersTest, LayersSpritesAndLabels) {
  // The three entries set colour, opacity and touch on the layer.
  auto* layer = static_cast<kite::LayerColor*>(readNode("KTLayerColor", 3, [](KtbiDoc& d) {
    d.prop(kColor3, "color"), d.body.byte(10), d.body.byte(20), d.body.byte(30);
    d.prop(kByte, "opacity"), d.body.byte(77);
    d.prop(kCheck, "isTouchEnabled"), d.body.byte(1);
  }));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getColor(), kite::Color3B(10, 20, 30));
  EXPECT_EQ(layer->getOpacity(), 77);
  EXPECT_TRUE(layer->isTouchEnabled());

  auto* gradient = static_cast<kite::LayerGradient*>(readNode("KTLayerGradient", 3, [](KtbiDoc& d) {
    d.prop(kColor3, "startColor"), d.body.byte(1), d.body.byte(2), d.body.byte(3);
    d.prop(kByte, "endOpacity"), d.body.byte(9);
    d.prop(kPoint, "vector"), d.body.f(0), d.body.f(1);
  }));
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->getStartColor(), kite::Color3B(1, 2, 3));
  EXPECT_EQ(gradient->getEndOpacity(), 9);
  EXPECT_EQ(gradient->getVector(), kite::Vec2(0, 1));

  auto* sprite = static_cast<kite::Sprite*>(readNode("KTSprite", 2, [](KtbiDoc& d) {
    d.prop(kFlip, "flip"), d.body.byte(1), d.body.byte(0);
    // Empty sheet plus a missing image gives a null frame. The loader skips it, so the sprite is
    // still built and the flip still applies.
    d.prop(kSpriteFrame, "displayFrame"), d.str(""), d.str("missing.png");  // a null frame is skipped
  }));
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->isFlippedX());
  EXPECT_FALSE(sprite->isFlippedY());

  auto* label = static_cast<kite::Label*>(readNode("KTLabelTTF", 5, [](KtbiDoc& d) {
    d.prop(kText, "string"), d.str("Score");
    d.prop(kFloatScale, "fontSize"), d.body.f(20), d.body.u(0);
    // In these tables 2 maps to BOTTOM for vertical alignment and 1 to CENTER for horizontal.
    d.prop(kIntegerLabeled, "verticalAlignment"), d.body.s(2);
    d.prop(kIntegerLabeled, "horizontalAlignment"), d.body.s(1);
    d.prop(kSize, "dimensions"), d.body.f(120), d.body.f(30), d.body.u(0);
  }));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Score");
  EXPECT_FLOAT_EQ(label->getSystemFontSize(), 20);
  EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::CENTER);
  EXPECT_EQ(label->getVerticalAlignment(), kite::TextVAlignment::BOTTOM);
  EXPECT_TRUE(label->getDimensions().equals(kite::Size(120, 30)));
}

// Font sizes outside 1 to 1,024 points and out-of-range alignments are refused with a message.
TEST_F(NodeLoadersTest, OutOfRangeValuesAreRefused) {
  // Size 5000 is above the range and alignment 7 outside it; each is refused with one message, so
  // the log holds exactly two lines.
  auto* label = static_cast<kite::Label*>(readNode("KTLabelTTF", 2, [](KtbiDoc& d) {
    d.prop(kFloatScale, "fontSize"), d.body.f(5000), d.body.u(0);
    d.prop(kIntegerLabeled, "horizontalAlignment"), d.body.s(7);
  }));
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->getSystemFontSize(), 5000);
  EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::LEFT);
  EXPECT_EQ(log.lines().size(), 2u);

  log.clear();
  auto* button = static_cast<ControlButton*>(readNode("KTControlButton", 1, [](KtbiDoc& d) {
    // 0.25 is below the one-point minimum, so the size for the normal state stays unchanged and
    // one message is logged.
    d.prop(kFloatScale, "titleTTFSize|1"), d.body.f(0.25f), d.body.u(0);
  }));
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->getTitleTTFSizeForState(Control::State::NORMAL), 0.25f);
  EXPECT_EQ(log.lines().size(), 1u);
}

// Nine-slice sprite: "preferedSize" sizes it, "contentSize" is ignored, insets are floats.
TEST_F(NodeLoadersTest, Scale9Sprite) {
  auto* sprite = static_cast<kite::ui::Scale9Sprite*>(readNode("KTScale9Sprite", 4, [](KtbiDoc& d) {
    // Ignored: the 7x7 size does not survive, because the preferred size below sets the content
    // size as well.
    d.prop(kSize, "contentSize"), d.body.f(7), d.body.f(7), d.body.u(0);
    d.prop(kSize, "preferedSize"), d.body.f(100), d.body.f(40), d.body.u(0);
    d.prop(kFloat, "insetTop"), d.body.f(5);
    // No property of this name exists for the class, so its value is stored in the loader's custom
    // properties, checked below.
    d.prop(kFloat, "glow"), d.body.f(2);
  }));
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->getPreferredSize().equals(kite::Size(100, 40)));
  EXPECT_TRUE(sprite->getContentSize().equals(kite::Size(100, 40)));
  EXPECT_FLOAT_EQ(sprite->getInsetTop(), 5);
  const kite::ValueMap& custom = NodeLoaderLibrary::getInstance()->getNodeLoader("KTScale9Sprite")->getCustomProperties();
  ASSERT_EQ(custom.count("glow"), 1u);
  EXPECT_FLOAT_EQ(custom.at("glow").asFloat(), 2);
}

// Scroll view: "contentSize" is the view size; unknown labelled integers are reported.
TEST_F(NodeLoadersTest, ScrollView) {
  auto* view = static_cast<ScrollView*>(readNode("KTScrollView", 5, [](KtbiDoc& d) {
    d.prop(kSize, "contentSize"), d.body.f(200), d.body.f(150), d.body.u(0);
    // For scroll views, 1 maps to VERTICAL.
    d.prop(kIntegerLabeled, "direction"), d.body.s(1);
    d.prop(kCheck, "clipsToBounds"), d.body.byte(0);
    d.prop(kCheck, "bounces"), d.body.byte(0);
    // This integer has no meaning for a scroll view, so it is logged as unexpected.
    d.prop(kIntegerLabeled, "alignment"), d.body.s(1);
  }));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->getViewSize().equals(kite::Size(200, 150)));
  EXPECT_EQ(view->getDirection(), ScrollView::Direction::VERTICAL);
  EXPECT_FALSE(view->isClippingToBounds());
  EXPECT_FALSE(view->isBounceable());
  EXPECT_TRUE(log.contains("Unexpected property: 'alignment'!"));
}

// Control button: the |1 |2 |3 suffixes select the normal, highlighted and disabled states.
TEST_F(NodeLoadersTest, ControlButtonStates) {
  auto* button = static_cast<ControlButton*>(readNode("KTControlButton", 6, [](KtbiDoc& d) {
    // The suffix picks the state: 1 normal, 2 highlighted, 3 disabled.
    d.prop(kString, "title|1"), d.str("On");
    d.prop(kString, "title|3"), d.str("Off");
    d.prop(kColor3, "titleColor|2"), d.body.byte(255), d.body.byte(0), d.body.byte(0);
    d.prop(kFloatScale, "titleTTFSize|2"), d.body.f(18), d.body.u(0);
    d.prop(kCheck, "zoomOnTouchDown"), d.body.byte(0);
    d.prop(kCheck, "enabled"), d.body.byte(0);
  }));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getTitleForState(Control::State::NORMAL), "On");
  EXPECT_EQ(button->getTitleForState(Control::State::DISABLED), "Off");
  EXPECT_EQ(button->getTitleColorForState(Control::State::HIGHLIGHTED), kite::Color3B(255, 0, 0));
  EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(Control::State::HIGHLIGHTED), 18);
  EXPECT_FALSE(button->getZoomOnTouchDown());
  EXPECT_FALSE(button->isEnabled());
}

// Particles: a texture switches additive blending on (a missing one leaves
// the system alone); the particle count goes through the engine's limit.
TEST_F(NodeLoadersTest, ParticleSystem) {
  kite::test::Bytes rgba(4 * 4 * 4, 255);
  // A 4 × 4 image with every byte 255, written where the document's texture name will be looked
  // up.
  ASSERT_TRUE(kite::test::writeFile(dir.path() + "spark.png", kite::test::encodePng(4, 4, 6, 8, rgba)));
  auto* particles = static_cast<kite::ParticleSystemQuad*>(readNode("KTParticleSystemQuad", 5, [](KtbiDoc& d) {
    d.prop(kTexture, "texture"), d.str("spark.png");
    d.prop(kIntegerLabeled, "emitterMode"), d.body.s(1);
    d.prop(kFloatVar, "life"), d.body.f(2), d.body.f(0.5f);
    d.prop(kColor4FVar, "startColor");
    // The first four floats are the start colour (green 0.5), the last four its variance.
    for (float v : {1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}) d.body.f(v);
    d.prop(kInteger, "totalParticles"), d.body.s(50);
  }));
  ASSERT_NE(particles, nullptr);
  EXPECT_TRUE(particles->isBlendAdditive());
  EXPECT_EQ(particles->getEmitterMode(), kite::ParticleSystem::EmitterMode::Radius);
  EXPECT_FLOAT_EQ(particles->getLife(), 2);
  EXPECT_FLOAT_EQ(particles->getLifeVar(), 0.5f);
  EXPECT_FLOAT_EQ(particles->getStartColor().g, 0.5f);
  EXPECT_EQ(particles->getTotalParticles(), 50);

  auto* plain = static_cast<kite::ParticleSystemQuad*>(readNode("KTParticleSystemQuad", 2, [](KtbiDoc& d) {
    d.prop(kTexture, "texture"), d.str("missing.png");
    // 200000 goes through the engine's limit, so the count read back is at most 100000.
    d.prop(kInteger, "totalParticles"), d.body.s(200000);
  }));
  ASSERT_NE(plain, nullptr);
  // The texture file does not exist, so additive blending stays off.
  EXPECT_FALSE(plain->isBlendAdditive());
  EXPECT_LE(plain->getTotalParticles(), 100000);
}

}  // namespace
}  // namespace kitebuilder::test
