// The scene components read from entries of both forms: render nodes of
// every kind, audio, attributes; controllers stepped every frame and their
// input listeners fed from the host's input source.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureFixtures.h"
#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/SceneEntry.h"
#include "editor-support/studio/SceneFixtures.h"
#include "foundation/EventAcceleration.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventKeyboard.h"
#include "foundation/EventListenerTouch.h"
#include "nodes/Sprite.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "platform/host/InputSource.h"
#include "ui/Layout.h"
#include "platform/ios/Device.h"
#include "platform/ios/GLView.h"
#include "platform/ios/KTAccelerometerDispatcher.h"
#include "support/LogCapture.h"
#include "support/WavFile.h"

namespace kitestudio {
namespace {

using test::componentJson;
using test::SceneComponent;

// One entry in one form with the source record a scene load would hand over.
struct EntrySource {
  // The binary form turns the JSON into a BinaryDoc and points the source at its loader, its root
  // object and the root's child array. The JSON form parses the text into parsed and points
  // source.json at it. Because source points into this object's own members, an EntrySource must
  // stay where it was built.
  EntrySource(const std::string& json, bool binary) {
    if (binary) {
      doc = std::make_unique<test::BinaryDoc>(json);
      source.loader = &doc->loader;
      source.object = doc->root();
      source.node = doc->root()->GetChildArray(&doc->loader);
    } else {
      parsed.Parse(json.c_str());
      source.json = &parsed;
    }
  }
  rapidjson::Document parsed;
  // Held through unique_ptr so the loader and node pointers stored in source keep their target.
  std::unique_ptr<test::BinaryDoc> doc;
  SerializeSource source;
};

class SceneComponentsTest : public test::SceneTest {};

// Each kind of render node from its entry; entries of the wrong kind, an
// incomplete entry or a node that cannot be made give false and no node.
TEST_F(SceneComponentsTest, RenderEntries) {
  namespace arm = kite::test::armature;
  // The sprite, map and GUI cases use tiles.png, which is not written here. The .jpg case points
  // at a file the test does not create.
  const std::string png = dir.path() + "tiles.png";
  // The same armature JSON is written twice, once under an upper-case .EXPORTJSON name, to show
  // that the extension's case does not matter.
  const std::string hero = dir.write("hero.json", arm::heroJson(0.3));
  const std::string upper = dir.write("HERO2.EXPORTJSON", arm::heroJson(0.3));
  const std::string binaryHero = dir.path() + "hero.ksb";
  // The binary armature files hold the JSON encoded by binaryJson. The nameless one has armature
  // data without a name.
  ASSERT_TRUE(kite::test::writeFile(binaryHero, kite::test::binaryJson(arm::heroJson(0.3)).file()));
  const std::string binaryNameless = dir.path() + "nameless.ksb";
  ASSERT_TRUE(kite::test::writeFile(binaryNameless, kite::test::binaryJson("{\"armature_data\":[{\"x\":1}]}").file()));
  // Each of these files gives the loader one armature failure: an entry with no name, an empty
  // armature list, JSON cut off mid-array, and XML.
  const std::string nameless = dir.write("nameless.json", "{\"armature_data\":[{\"bone_data\":[]}]}");
  const std::string emptyList = dir.write("empty.json", "{\"armature_data\":[]}");
  const std::string broken = dir.write("broken.json", "{\"armature_data\":[");
  const std::string xml = dir.write("hero.xml", arm::heroXml(false));
  struct Case {
    const char* what;
    SceneComponent entry;
    // kind picks the type check applied to the node that is made; null means serialize must return
    // false and leave no node.
    const char* kind;  // null: refused
  };
  // Entry fields follow SceneComponent's order: class name, path, resource type, name, plist, loop
  // flag, movement. Resource type 1 needs a sheet list, so a .txt list, a frame missing from the
  // sheet, or a map read from a sheet is refused. Resource type 2 and the unknown class KTLabel
  // are refused in both forms.
  const Case cases[] = {
      {"file sprite", {"KTSprite", png, 0, "logo"}, "sprite"},
      {"jpg sprite", {"KTSprite", dir.path() + "tiles.jpg"}, nullptr},
      {"sheet sprite", {"KTSprite", "green.png", 1, "", sheet}, "frame"},
      {"sheet without a list", {"KTSprite", "green.png", 1, "", dir.path() + "sheet.txt"}, nullptr},
      {"frame not in the sheet", {"KTSprite", "gone.png", 1, "", sheet}, nullptr},
      {"sheet map", {"KTTMXTiledMap", "green.png", 1, "", sheet}, nullptr},
      {"map", {"KTTMXTiledMap", map}, "map"},
      {"map of an image", {"KTTMXTiledMap", png}, nullptr},
      {"particles", {"KTParticleSystemQuad", particles}, "particles"},
      {"armature json", {"KTArmature", hero, 0, "", "", 0, "walk"}, "armature"},
      {"armature upper case", {"KTArmature", upper}, "armature"},
      {"armature binary", {"KTArmature", binaryHero, 0, "", "", 0, "walk"}, "armature"},
      {"armature without name", {"KTArmature", nameless}, nullptr},
      {"armature empty list", {"KTArmature", emptyList}, nullptr},
      {"armature not json", {"KTArmature", broken}, nullptr},
      {"binary armature without name", {"KTArmature", binaryNameless}, nullptr},
      {"armature xml", {"KTArmature", xml}, nullptr},
      {"ui file", {"GUIComponent", panel, 0, "hud"}, "widget"},
      {"binary ui file", {"GUIComponent", panelBinary}, "widget"},
      {"ui file of another kind", {"GUIComponent", png}, nullptr},
      {"unreadable ui file", {"GUIComponent", dir.path() + "none.json"}, nullptr},
      {"resource type 2", {"KTSprite", png, 2}, nullptr},
      {"other class", {"KTLabel", png}, nullptr},
  };
  // Every case runs twice, once from parsed JSON and once from the binary encoding of the same
  // JSON, and must give the same outcome.
  for (const bool binary : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(binary ? "binary " : "json ") + c.what);
      EntrySource entry(componentJson(c.entry), binary);
      ComRender* render = ComRender::create();
      const bool made = render->serialize(&entry.source);
      EXPECT_EQ(made, c.kind != nullptr);
      // The component's name is the entry's name, or the class name when that is empty, even for a
      // refused entry.
      EXPECT_EQ(render->getName(), c.entry.name.empty() ? c.entry.className : c.entry.name);
      kite::Node* node = render->getNode();
      if (!c.kind) {
        EXPECT_EQ(node, nullptr);
        continue;
      }
      ASSERT_NE(node, nullptr);
      const std::string kind = c.kind;
      if (kind == "sprite" || kind == "frame") {
        auto* sprite = dynamic_cast<kite::Sprite*>(node);
        ASSERT_NE(sprite, nullptr);
        // A frame taken from the sheet begins 32 units into its texture; a sprite made from a file
        // begins at 0.
        EXPECT_EQ(sprite->getTextureRect().origin.x, kind == "frame" ? 32.0f : 0.0f);
      } else if (kind == "map") {
        EXPECT_NE(dynamic_cast<kite::TMXTiledMap*>(node), nullptr);
      } else if (kind == "particles") {
        ASSERT_NE(dynamic_cast<kite::ParticleSystemQuad*>(node), nullptr);
        EXPECT_EQ(node->getPosition(), kite::Vec2(0, 0));
      } else if (kind == "widget") {
        ASSERT_NE(dynamic_cast<kite::ui::Layout*>(node), nullptr);
        // The widget root keeps the name stored in the UI file, "panel", not the entry's name
        // "hud".
        EXPECT_EQ(node->getName(), "panel");
      } else {
        auto* armature = dynamic_cast<Armature*>(node);
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->getName(), "Hero");
        // The armature plays the entry's movement, and the ID is "" when no movement was given.
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), c.entry.movement);
      }
    }
  }
  // Entries without file data or resource type, and no record at all.
  for (const bool binary : {false, true}) {
    // One entry has neither fileData nor resource type; the other has fileData with a path but no
    // resourceType. Both are refused in either form.
    for (const char* json : {R"({"t":0,"classname":"KTSprite"})",
                             R"({"t":0,"classname":"KTSprite","name":"","pad":0,"fileData":{"path":"a.png"}})"}) {
      EntrySource entry(json, binary);
      EXPECT_FALSE(ComRender::create()->serialize(&entry.source)) << json;
    }
  }
  EXPECT_FALSE(ComRender::create()->serialize(nullptr));
  // Only the parsed-JSON form is logged here: a broken armature file must produce the error line
  // that names its path.
  kite::test::LogCapture log;
  EntrySource entry(componentJson({"KTArmature", broken}), false);
  EXPECT_FALSE(ComRender::create()->serialize(&entry.source));
  EXPECT_TRUE(log.contains("read json file[" + broken + "] error!"));
}

// The render node joins its owner when added or entering; one that already
// has a parent stays there, and removing the component leaves the node.
TEST_F(SceneComponentsTest, RenderNodeUnderOwner) {
  kite::Node* owner = kite::Node::create();
  // Adding the component makes the sprite a child of the owner, and removing the component leaves
  // it there.
  kite::Node* sprite = kite::Sprite::create(dir.path() + "tiles.png");
  ComRender* render = ComRender::create(sprite, "art");
  EXPECT_EQ(render->getName(), "art");
  ASSERT_TRUE(owner->addComponent(render));
  EXPECT_EQ(sprite->getParent(), owner);
  owner->removeComponent("art");
  EXPECT_EQ(sprite->getParent(), owner);

  // A node that already has a parent keeps it, both when the component is added and when the owner
  // enters the stage.
  kite::Node* elsewhere = kite::Node::create();
  kite::Node* held = kite::Node::create();
  elsewhere->addChild(held);
  ComRender* second = ComRender::create(held, "held");
  owner->addComponent(second);
  owner->onEnter();
  EXPECT_EQ(held->getParent(), elsewhere);
  owner->onExit();
  // setNode(nullptr) drops the component's node.
  second->setNode(nullptr);
  EXPECT_EQ(second->getNode(), nullptr);
}

// Audio entries: music plays looping from the entry on; an effect keeps its
// loop flag off; an empty path passes only in the binary form.
TEST_F(SceneComponentsTest, AudioEntries) {
  const std::string music = dir.write("music.wav", kite::test::silentWav(44100));
  const std::string fx = dir.write("fx.wav", kite::test::silentWav(200));
  struct Case {
    const char* what;
    SceneComponent entry;
    // The expected serialize result differs by form. An empty path passes only in binary, and so
    // does the unknown class KTAudio.
    bool json, binary;  // serialize's result in each form
    bool playing, loop;
  };
  const Case cases[] = {
      {"music", {"KTBackgroundAudio", music, 0, "bgm", "", 1}, true, true, true, true},
      {"effect", {"KTComAudio", fx, 0, "", "", 1}, true, true, false, false},
      {"empty path", {"KTComAudio", ""}, false, true, false, false},
      {"sheet type", {"KTComAudio", fx, 1}, false, false, false, false},
      {"other class", {"KTAudio", fx}, false, true, false, false},
  };
  for (const bool binary : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(binary ? "binary " : "json ") + c.what);
      EntrySource entry(componentJson(c.entry), binary);
      ComAudio* audio = ComAudio::create();
      EXPECT_EQ(audio->serialize(&entry.source), binary ? c.binary : c.json);
      EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.playing);
      EXPECT_EQ(audio->isLoop(), c.loop);
      // The name is checked only for cases that succeed in the JSON form.
      if (c.json) {
        EXPECT_EQ(audio->getName(), c.entry.name.empty() ? c.entry.className : c.entry.name);
      }
      // Music is stopped after each case so the playing state does not carry into the next one.
      audio->stopBackgroundMusic(true);
    }
  }
  // fileData with a resource type but no path fails in the JSON form.
  EntrySource noPath(R"({"t":0,"classname":"KTComAudio","name":"","pad":0,"fileData":{"resourceType":0}})", false);
  EXPECT_FALSE(ComAudio::create()->serialize(&noPath.source));
  EXPECT_FALSE(ComAudio::create()->serialize(nullptr));
}

// Set values first, then the file, then the default; JSON null reads as
// zero or false, as text the default; only JSON true is true.
TEST_F(SceneComponentsTest, AttributeLookup) {
  // One file holds a value of every JSON kind the lookups must handle, including null.
  const std::string file =
      dir.write("attr.json", R"({"hp": 10, "speed": 2.5, "alive": true, "one": 1, "title": "hero", "none": null})");
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "json");
    EntrySource entry(componentJson({"KTComAttribute", file, 0, "stats"}), binary);
    ComAttribute* attributes = ComAttribute::create();
    ASSERT_TRUE(attributes->serialize(&entry.source));
    EXPECT_EQ(attributes->getName(), "stats");
    EXPECT_EQ(attributes->getInt("hp", -1), 10);
    EXPECT_FLOAT_EQ(attributes->getFloat("speed", -1), 2.5f);
    EXPECT_TRUE(attributes->getBool("alive", false));
    // Only JSON true reads as true, so the number 1 gives false despite the default of true.
    EXPECT_FALSE(attributes->getBool("one", true));
    EXPECT_EQ(attributes->getString("title", "x"), "hero");
    EXPECT_EQ(attributes->getInt("none", 7), 0);
    EXPECT_EQ(attributes->getFloat("none", 7), 0.0f);
    EXPECT_FALSE(attributes->getBool("none", true));
    EXPECT_EQ(attributes->getString("none", "dflt"), "dflt");
    EXPECT_EQ(attributes->getInt("missing", 7), 7);
    // A number is not returned as text, so the default is used. After setInt the value is looked
    // up first and converts across types: "5" as text and 5.0 as a float.
    EXPECT_EQ(attributes->getString("hp", "x"), "x");
    attributes->setInt("hp", 5);
    EXPECT_EQ(attributes->getString("hp", "x"), "5");
    EXPECT_FLOAT_EQ(attributes->getFloat("hp", 0), 5.0f);
    attributes->setString("hp", "12");
    EXPECT_EQ(attributes->getInt("hp", 0), 12);
    attributes->setBool("title", true);
    EXPECT_TRUE(attributes->getBool("title", false));
  }
  // A file that is not JSON, a missing file and a sheet entry: false, and
  // lookups fall back to the set values and defaults.
  const std::string broken = dir.write("broken.json", "{\"hp\": ");
  // Bad sources: JSON cut off, a file that does not exist, and resource type 1. Each makes
  // serialize return false. A float set beforehand still wins over the default, while "hp" falls
  // back to 4.
  for (const SceneComponent& bad :
       {SceneComponent{"KTComAttribute", broken}, SceneComponent{"KTComAttribute", "none.json"},
        SceneComponent{"KTComAttribute", file, 1}}) {
    EntrySource entry(componentJson(bad), false);
    ComAttribute* attributes = ComAttribute::create();
    attributes->setFloat("speed", 1.5f);
    EXPECT_FALSE(attributes->serialize(&entry.source)) << bad.path;
    EXPECT_EQ(attributes->getInt("hp", 4), 4);
    EXPECT_FLOAT_EQ(attributes->getFloat("speed", 0), 1.5f);
  }
}

// A controller that counts its updates and records its input callbacks.
class RecordingController : public ComController {
 public:
  // Provides the static create() that the tests below call.
  KT_CREATE_FUNC(RecordingController)
  void update(float) override { ++updates; }
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override {
    seen.push_back("began");
    // Forwards to the base so the listener gets the base class's answer for the began touch.
    return ComController::onTouchBegan(touch, event);
  }
  void onTouchEnded(kite::Touch*, kite::Event*) override { seen.push_back("ended"); }
  void onTouchesBegan(const std::vector<kite::Touch*>& touches, kite::Event*) override {
    seen.push_back("touches " + std::to_string(touches.size()));
  }
  void onKeyPressed(kite::EventKeyboard::KeyCode, kite::Event*) override { seen.push_back("key"); }
  // std::to_string prints six decimals, so z = 0.5 is recorded as "accel 0.500000".
  void onAcceleration(kite::Acceleration* a, kite::Event*) override { seen.push_back("accel " + std::to_string(a->z)); }

  int updates = 0;
  std::vector<std::string> seen;
};

// The owner's update runs every frame once the controller is added.
TEST_F(SceneComponentsTest, ControllerUpdatesEveryFrame) {
  kite::Node* owner = kite::Node::create();
  auto* controller = RecordingController::create();
  ASSERT_TRUE(owner->addComponent(controller));
  // With no name given, the controller's name is "KTComController".
  EXPECT_EQ(controller->getName(), "KTComController");
  // The count is taken after the first drawn frame; each of the two following frames must add
  // exactly one update.
  drawFrame(owner);
  const int first = controller->updates;
  nextFrame();
  nextFrame();
  EXPECT_EQ(controller->updates, first + 2);
}

// Touch listeners by mode and priority, keys and samples from the host's
// input source, and the accelerometer off when the controller goes.
TEST_F(SceneComponentsTest, InputDelegateListeners) {
  kite::EventDispatcher* dispatcher = kite::Director::getInstance()->getEventDispatcher();
  kite::GLView* view = kite::Director::getInstance()->getOpenGLView();
  kite::host::InputSource input;
  // Host touch points are split into parallel id and coordinate arrays for the GL view. Only the
  // began and ended phases are forwarded.
  input.setTouchHandler([view](kite::host::TouchPhase phase, const std::vector<kite::host::TouchPoint>& points) {
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    for (const auto& p : points) {
      ids.push_back(p.id);
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    const int n = static_cast<int>(points.size());
    if (phase == kite::host::TouchPhase::BEGAN) view->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
    if (phase == kite::host::TouchPhase::ENDED) view->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
  });
  // Host key codes are cast to engine key codes and dispatched as keyboard events.
  input.setKeyHandler([dispatcher](int code, bool pressed) {
    kite::EventKeyboard event(static_cast<kite::EventKeyboard::KeyCode>(code), pressed);
    dispatcher->dispatchEvent(&event);
  });
  double now = 0;
  // Each tap queues a began and an ended touch at increasing times, then advanceTo delivers
  // everything up to now.
  auto tap = [&] {
    input.addTouch(now += 1, kite::host::TouchPhase::BEGAN, 1, 10, 10);
    input.addTouch(now += 1, kite::host::TouchPhase::ENDED, 1, 10, 10);
    input.advanceTo(now);
  };

  auto* controller = RecordingController::create();
  controller->retain();
  // While touch is disabled the priority is only stored; enabling creates the listener. An
  // all-at-once listener is expected first, carrying priority -1.
  controller->setTouchPriority(5);  // disabled: stored only
  EXPECT_EQ(controller->getTouchListener(), nullptr);
  controller->setTouchPriority(-1);
  controller->setTouchEnabled(true);
  kite::EventListener* all = controller->getTouchListener();
  ASSERT_NE(dynamic_cast<kite::EventListenerTouchAllAtOnce*>(all), nullptr);
  EXPECT_EQ(all->getFixedPriority(), -1);
  tap();
  EXPECT_EQ(controller->seen, (std::vector<std::string>{"touches 1"}));

  // Switching to one-by-one rebuilds the listener as a swallowing one with the same priority. A
  // later priority change updates the live listener.
  controller->setTouchMode(kite::Touch::DispatchMode::ONE_BY_ONE);
  auto* one = dynamic_cast<kite::EventListenerTouchOneByOne*>(controller->getTouchListener());
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(one->isSwallowTouches());
  EXPECT_EQ(one->getFixedPriority(), -1);
  controller->setTouchPriority(5);
  EXPECT_EQ(controller->getTouchListener()->getFixedPriority(), 5);
  controller->seen.clear();
  tap();
  EXPECT_EQ(controller->seen, (std::vector<std::string>{"began", "ended"}));

  controller->setKeypadEnabled(true);
  controller->seen.clear();
  input.addKey(now += 1, static_cast<int>(kite::EventKeyboard::KeyCode::KEY_A), true);
  input.advanceTo(now);
  EXPECT_EQ(controller->seen, (std::vector<std::string>{"key"}));

  // The shared device input is cleared so that samples queued earlier are not delivered here.
  kite::host::InputSource* device = kite::host::InputSource::getInstance();
  device->clear();
  kite::KTAccelerometerDispatcher::sharedAccelerometerDispather()->setEventDispatcher(dispatcher);
  controller->setAccelerometerEnabled(true);
  kite::EventListener* accel = controller->getAccelerationListener();
  // Enabling again keeps the same listener instead of adding a second one.
  controller->setAccelerometerEnabled(true);
  EXPECT_EQ(controller->getAccelerationListener(), accel);
  EXPECT_TRUE(device->isAccelerometerActive());
  controller->seen.clear();
  device->addAcceleration(now += 1, 0, 0, 0.5);
  device->advanceTo(now);
  EXPECT_EQ(controller->seen, (std::vector<std::string>{"accel 0.500000"}));

  // Disabling touch removes the listener, so a tap reaches no callback.
  controller->setTouchEnabled(false);
  EXPECT_EQ(controller->getTouchListener(), nullptr);
  controller->seen.clear();
  tap();
  EXPECT_TRUE(controller->seen.empty());
  // The release leaves the controller in the pool, and draining the pool destroys it. Its
  // destruction turns the accelerometer off.
  controller->release();
  kite::test::clearPool();
  EXPECT_FALSE(device->isAccelerometerActive());
  kite::KTAccelerometerDispatcher::sharedAccelerometerDispather()->setEventDispatcher(nullptr);

  // A controller that never enabled it still turns the accelerometer off.
  kite::Device::setAccelerometerEnabled(true);
  (new ComController())->release();
  EXPECT_FALSE(device->isAccelerometerActive());
}

}  // namespace
}  // namespace kitestudio
