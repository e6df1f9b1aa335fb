/*
 * Checks the Sprite3D and Particle3D studio readers in two ways: converting editor XML into
 * flatbuffer option tables, and building live nodes from finished tables. The fixture writes a red
 * texture and two model files into a temporary directory. One model carries a single bone
 * animation and the other has none, and each model test points its record at one of them. Records
 * are built with model3DNode and model3DFile, finished, and passed to the reader's
 * createNodeWithFlatBuffers or setPropsWithFlatBuffers. TearDown calls clearPool only when SetUp
 * ran past its skip check.
 */
#include <gtest/gtest.h>

#include <string>

#include "3d/Animate3D.h"
#include "3d/Mesh.h"
#include "3d/Sprite3D.h"
#include "actions/ActionInterval.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/Particle3DReader.h"
#include "editor-support/studio/Sprite3DReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioReaders.h"
#include "nodes/ActionManager.h"
#include "nodes/RenderFixture.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "support/ClearPool.h"
#include "support/ImageFixtures.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"

namespace kitestudio {
namespace {

namespace sc = schema;
namespace fb = flatbuffers;
using kitestudio::test::Converted;
using kitestudio::test::finishedTable;

// 3D node options with a position (X and Y also in the common options, as
// the converter writes them) and the common colour.
fb::Offset<sc::Node3DOption> model3DNode(fb::FlatBufferBuilder& b, const sc::Color& color) {
  kitestudio::test::NodeSettings settings;
  settings.name = "model";
  settings.position = sc::Position(1, 2);
  settings.color = color;
  // The alpha mirrors the colour's alpha, so the tests can compare the node's opacity directly
  // with color.a().
  settings.alpha = color.a();
  auto nodeOptions = kitestudio::test::widgetOptions(b, settings);
  // Only the 3D vector has Z = 3, so the expected position (1, 2, 3) on the built node shows that
  // this vector is what reaches it.
  const sc::Vector3 position(1, 2, 3);
  return sc::CreateNode3DOption(b, nodeOptions, &position);
}

// Builds a plain path record with an empty plist and the given resource type; the tests pass the
// full paths that dir.write returns.
fb::Offset<sc::ResourceData> model3DFile(fb::FlatBufferBuilder& b, const std::string& path) {
  return sc::CreateResourceData(b, b.CreateString(path), b.CreateString(""), 0);
}

// Each test starts with the studio readers registered and both model files on disk; animatedModel
// and stillModel hold their paths.
class Model3DReadersTest : public kite::test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A skipped test writes no files and registers nothing, and TearDown checks the same flag
    // before clearing.
    if (IsSkipped()) return;
    registerStudioReaders();
    kite::test::Bytes rows;
    // Four red RGB triples form the pixel data of red.png, the texture that both models name.
    for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {255, 0, 0});
    const kite::test::Bytes png = kite::test::encodePng(2, 2, 2, 8, rows);
    dir.write("red.png", std::string(png.begin(), png.end()));
    // A skinned strip with one animation, and a cube without any.
    kite::test::Model strip = kite::test::stripModel("red.png");
    // One bone track, root, with a default key and a key at time 1 that matches the length of 1.
    // This is enough for the strip's file to carry an animation the reader can find.
    kite::test::ModelAnimation bend;
    bend.id = "bend";
    bend.length = 1;
    kite::test::ModelKey k0, k1;
    k1.time = 1;
    bend.bones = {{"root", {k0, k1}}};
    strip.animations = {bend};
    const kite::test::Bytes animated = kite::test::writeK3b(strip, 0, 9);
    animatedModel = dir.write("strip.k3b", std::string(animated.begin(), animated.end()));
    const kite::test::Bytes still = kite::test::writeK3b(kite::test::cubeModel("red.png", false), 0, 9);
    stillModel = dir.write("cube.k3b", std::string(still.begin(), still.end()));
  }
  void TearDown() override {
    if (!IsSkipped()) kite::test::clearPool();
    FrameTest::TearDown();
  }

  kite::test::TempDir dir;
  std::string animatedModel, stillModel;
};

// Editor XML: the two model flags, and the 3D readers' own resource types
// ("Normal" 1, "Default" 0, any other text keeps the type so far).
TEST_F(Model3DReadersTest, XmlToOptions) {
  struct Case {
    const char* xml;
    bool runAction, flipped;
    int type;
  };
  // Only the exact text True sets the flags, so lower-case true leaves runAction false. The plist
  // is always written empty. In the last case the first FileData sets type 1, and the second
  // FileData sets the path but its unknown type keeps the 1.
  const Case cases[] = {
      {R"(<O RunAction3D="True" IsFlipped="True"><FileData Path="m.k3b" Plist="p" Type="Normal"/></O>)", true, true,
       1},
      {R"(<O RunAction3D="true"><FileData Path="m.k3b" Type="Default"/></O>)", false, false, 0},
      {R"(<O><FileData Path="m.k3b" Type="MarkedSubImage"/></O>)", false, false, 0},
      {R"(<O><FileData Type="Normal"/><FileData Path="m.k3b" Type="MarkedSubImage"/></O>)", false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Converted<sc::Sprite3DOptions> o(findLayoutReader("Sprite3D"), c.xml);
    EXPECT_EQ(o.table->runAction(), c.runAction);
    EXPECT_EQ(o.table->isFlipped(), c.flipped);
    // A scale3D vector is written even though no case gives one in its XML.
    ASSERT_NE(o.table->fileData(), nullptr);
    EXPECT_EQ(field::text(o.table->fileData()->path()), "m.k3b");
    EXPECT_EQ(field::text(o.table->fileData()->plistFile()), "");
    EXPECT_EQ(o.table->fileData()->resourceType(), c.type);
    ASSERT_NE(o.table->node3DOption(), nullptr);
    EXPECT_NE(o.table->node3DOption()->scale3D(), nullptr);
  }
  // Position3D with only Z gives (0, 0, 4): the missing X and Y become 0.
  Converted<sc::Particle3DOptions> fx(findLayoutReader("Particle3D"),
                                      R"(<O Name="fx"><FileData Path="fx.pu" Type="Normal"/><Position3D Z="4"/></O>)");
  EXPECT_EQ(field::text(fx.table->fileData()->path()), "fx.pu");
  EXPECT_EQ(fx.table->fileData()->resourceType(), 1);
  EXPECT_EQ(field::vector3(fx.table->node3DOption()->position3D(), {}), kite::Vec3(0, 0, 4));
  EXPECT_EQ(field::text(fx.table->node3DOption()->nodeOptions()->name()), "fx");
}

// Models from a record: the animation played forever only when asked and
// present, front faces culled when flipped, colour and the 3D options.
TEST_F(Model3DReadersTest, ModelFromRecord) {
  struct Case {
    const char* what;
    std::string path;
    bool runAction, flipped;
    sc::Color color;
    bool meshes, animates;
  };
  // A missing file still yields a Sprite3D, just with no meshes, and its name, position and colour
  // are still applied. Colours list alpha first, so {128, 10, 20, 30} expects opacity 128 and
  // colour (10, 20, 30).
  const Case cases[] = {
      {"animated, played", animatedModel, true, false, {255, 255, 255, 255}, true, true},
      {"animated, not asked", animatedModel, false, true, {128, 10, 20, 30}, true, false},
      {"no animation in the file", stillModel, true, true, {255, 255, 255, 255}, true, false},
      {"missing file", dir.path() + "none.k3b", true, true, {255, 255, 255, 255}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fb::FlatBufferBuilder b;
    auto node3D = model3DNode(b, c.color);
    b.Finish(sc::CreateSprite3DOptions(b, node3D, model3DFile(b, c.path), c.runAction, c.flipped));
    // The reader returns a Node, so the cast both checks the kind and gives access to the mesh
    // calls.
    auto* sprite = dynamic_cast<kite::Sprite3D*>(
        Sprite3DReader::getInstance()->createNodeWithFlatBuffers(finishedTable<sc::Sprite3DOptions>(b)));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMeshCount() > 0, c.meshes);
    EXPECT_EQ(sprite->getName(), "model");
    EXPECT_EQ(sprite->getPosition3D(), kite::Vec3(1, 2, 3));
    EXPECT_EQ(sprite->getOpacity(), c.color.a());
    EXPECT_EQ(sprite->getColor(), kite::Color3B(c.color.r(), c.color.g(), c.color.b()));
    // The animation is started without a tag, so looking it up by INVALID_TAG finds it.
    auto* forever = dynamic_cast<kite::RepeatForever*>(sprite->getActionManager()->getActionByTag(kite::Action::INVALID_TAG, sprite));
    // When animating there is exactly one running action: the RepeatForever that wraps an
    // Animate3D.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), c.animates ? 1 : 0);
    if (c.animates) {
      ASSERT_NE(forever, nullptr);
      EXPECT_NE(dynamic_cast<kite::Animate3D*>(forever->getInnerAction()), nullptr);
    }
    for (kite::Mesh* mesh : sprite->getMeshes()) {
      ASSERT_NE(mesh->getMaterial(), nullptr);
      const kite::RenderState::StateBlock* state = mesh->getMaterial()->getStateBlock();
      // Not flipped: as the model loaded, back faces culled.
      if (c.flipped) {
        EXPECT_TRUE(state->_cullFaceEnabled);
      }
      // The side holds 1028 when flipped and 1029 otherwise, matching the front and back culling
      // described above. The enabled flag is checked only for flipped models, which is the case
      // the reader sets.
      EXPECT_EQ(static_cast<uint32_t>(state->_cullFaceSide), c.flipped ? 1028u : 1029u);
    }
    // Never on the stage: its action would keep it alive.
    sprite->stopAllActions();
  }
  // Another node kind is left alone.
  fb::FlatBufferBuilder b;
  // Applying a model record to a plain Node starts no animation and leaves the node at the origin,
  // even though the record asks for both.
  auto node3D = model3DNode(b, sc::Color(255, 255, 255, 255));
  b.Finish(sc::CreateSprite3DOptions(b, node3D, model3DFile(b, animatedModel), true, true));
  kite::Node* node = kite::Node::create();
  Sprite3DReader::getInstance()->setPropsWithFlatBuffers(node, finishedTable<sc::Sprite3DOptions>(b));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
  EXPECT_EQ(node->getPosition3D(), kite::Vec3(0, 0, 0));
}

// A particle system from a record is started, with or without its script.
TEST_F(Model3DReadersTest, ParticleSystemFromRecord) {
  // The script declares one technique; the test expects one child per technique.
  const std::string script =
      dir.write("fx/scripts/fx.pu", "system fx\n{\n  technique flame\n  {\n    visual_particle_quota 4\n  }\n}\n");
  struct Case {
    const char* what;
    std::string path;
    size_t techniques;
  };
  // A missing script still yields a running system, just with no children.
  for (const Case& c : {Case{"script", script, 1}, Case{"missing script", dir.path() + "fx/scripts/none.pu", 0}}) {
    SCOPED_TRACE(c.what);
    fb::FlatBufferBuilder b;
    auto node3D = model3DNode(b, sc::Color(255, 255, 255, 255));
    b.Finish(sc::CreateParticle3DOptions(b, node3D, model3DFile(b, c.path)));
    auto* system = dynamic_cast<kite::PUParticleSystem3D*>(
        Particle3DReader::getInstance()->createNodeWithFlatBuffers(finishedTable<sc::Particle3DOptions>(b)));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getState(), kite::ParticleSystem3D::State::RUNNING);
    EXPECT_EQ(static_cast<size_t>(system->getChildrenCount()), c.techniques);
    EXPECT_EQ(system->getPosition3D(), kite::Vec3(1, 2, 3));
    EXPECT_EQ(system->getName(), "model");
  }
}

}  // namespace
}  // namespace kitestudio
