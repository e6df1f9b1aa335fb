/*
 * Tests UserCameraReader and GameNode3DReader: converting editor XML into option tables, building
 * cameras and scene nodes from tables, and the sky-box brush that the scene reader keeps for
 * cameras read after it. SetUp writes six 2 by 2 PNG faces, each in a single colour, into a temp
 * directory. It also keeps a second list in which the down face points at a file that is never
 * written. Helpers build option tables with six face resources or none; readScene and readCamera
 * each build one table and read it. Because the brush outlives a single load, TearDown reads a
 * scene without a sky box so that no brush carries into the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Director.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/GameNode3DReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/UserCameraReader.h"
#include "nodes/Camera.h"
#include "nodes/CameraBackgroundBrush.h"
#include "foundation/FileUtils.h"
#include "nodes/RenderFixture.h"
#include "support/ClearPool.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kitestudio {
namespace {

namespace sc = schema;
namespace fb = flatbuffers;
using kite::test::Pixel;
using kitestudio::test::Converted;
using kitestudio::test::finishedTable;

// Face colours in the order left, right, up, down, forward, back.
const Pixel kCameraFaceColours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                     {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

// A face is a plain file: the path, an empty sheet and type 0.
fb::Offset<sc::ResourceData> cameraFace(fb::FlatBufferBuilder& b, const std::string& path) {
  return sc::CreateResourceData(b, b.CreateString(path), b.CreateString(""), 0);
}

// Six face tables of `paths`; none when `paths` is empty.
std::vector<fb::Offset<sc::ResourceData>> cameraFaces(fb::FlatBufferBuilder& b, const std::vector<std::string>& paths) {
  // Six default offsets are null, and flatbuffers skips null offsets, so faces with no path stay
  // absent from the table.
  std::vector<fb::Offset<sc::ResourceData>> faces(6);
  // Paths beyond the sixth are ignored.
  for (size_t i = 0; i < paths.size() && i < 6; ++i) faces[i] = cameraFace(b, paths[i]);
  return faces;
}

fb::Offset<sc::GameNode3DOptions> cameraSceneOptions(fb::FlatBufferBuilder& b, const std::vector<std::string>& sky,
                                               const std::string& custom = "") {
  auto f = cameraFaces(b, sky);
  // The sky box is enabled exactly when paths are given; custom fills the last field, which
  // SceneNodeSettings reads back as the extension's custom property.
  return sc::CreateGameNode3DOptions(b, b.CreateString("scene"), 1, !sky.empty(), f[0], f[1], f[2], f[3], f[4], f[5],
                                     0, b.CreateString(custom));
}

// A camera record with a 3D rotation, its flag and, unless empty, a sky box.
fb::Offset<sc::UserCameraOptions> cameraOptions(fb::FlatBufferBuilder& b, int flag,
                                                const std::vector<std::string>& sky,
                                                const sc::Vector3& rotation = sc::Vector3(0, 0, 0)) {
  const kitestudio::test::NodeSettings settings;
  auto nodeOptions = kitestudio::test::widgetOptions(b, settings);
  auto node3D = sc::CreateNode3DOption(b, nodeOptions, nullptr, &rotation);
  auto f = cameraFaces(b, sky);
  // Field of view 60 with clip planes 1 and 1000: the same values the XML converter starts from in
  // CameraXmlToOptions.
  return sc::CreateUserCameraOptions(b, node3D, 60, 1, 1000, flag, !sky.empty(), f[0], f[1], f[2], f[3], f[4], f[5]);
}

class CameraReadersTest : public kite::test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A skipped frame test has no renderer to work with, so registration and face writing are left
    // out.
    if (IsSkipped()) return;
    registerStudioReaders();
    for (int f = 0; f < 6; ++f) {
      kite::test::Bytes rows;
      for (int i = 0; i < 4; ++i)
        rows.insert(rows.end(), {kCameraFaceColours[f][0], kCameraFaceColours[f][1], kCameraFaceColours[f][2]});
      const kite::test::Bytes png = kite::test::encodePng(2, 2, 2, 8, rows);
      faces.push_back(dir.write("face" + std::to_string(f) + ".png", std::string(png.begin(), png.end())));
    }
    missingFace = faces;
    // Index 3 is the down face; "none.png" is never written, so this set is incomplete.
    missingFace[3] = dir.path() + "none.png";
  }
  void TearDown() override {
    // SceneBrushEndsWithTheDirector ends the director itself, so the clean-up read runs only while
    // one exists.
    if (!IsSkipped() && kite::Director::hasInstance()) {
      // A scene node without sky box clears the brush kept between loads.
      readScene({});
      EXPECT_EQ(GameNode3DReader::getSceneBrushInstance(), nullptr);
      kite::test::clearPool();
    }
    FrameTest::TearDown();
  }
  kite::Node* readScene(const std::vector<std::string>& sky) {
    fb::FlatBufferBuilder b;
    b.Finish(cameraSceneOptions(b, sky));
    return GameNode3DReader::getInstance()->createNodeWithFlatBuffers(finishedTable<sc::GameNode3DOptions>(b));
  }
  kite::Camera* readCamera(const std::vector<std::string>& sky) {
    fb::FlatBufferBuilder b;
    // Flag 2 for every camera read this way.
    b.Finish(cameraOptions(b, 2, sky));
    return dynamic_cast<kite::Camera*>(
        UserCameraReader::getInstance()->createNodeWithFlatBuffers(finishedTable<sc::UserCameraOptions>(b)));
  }

  kite::test::TempDir dir;
  std::vector<std::string> faces, missingFace;
};

// Editor XML of a camera: field of view, clip planes, the flag from both
// attributes in document order, the sky box only when enabled and valid.
TEST_F(CameraReadersTest, CameraXmlToOptions) {
  struct Case {
    const char* xml;
    float fov, nearClip, farClip;
    int flag;
    bool skyBox;
  };
  // A ClipPlane element with X only makes the far clip 0; the defaults apply only without the
  // element. Flag 8 comes from USER2 with data 8 in either attribute order, or from USER3 alone,
  // while DEFAULT gives 1. Only "True" alone enables the sky box; lowercase "true", or
  // SkyBoxValid="true", leaves it off.
  const Case cases[] = {
      {R"(<O/>)", 60, 1, 1000, 0, false},
      {R"(<O Fov="45"><ClipPlane X="5"/></O>)", 45, 5, 0, 0, false},
      {R"(<O><ClipPlane X="2" Y="300" Z="9"/></O>)", 60, 2, 300, 0, false},
      {R"(<O UserCameraFlagMode="USER2" CameraFlagData="8"/>)", 60, 1, 1000, 8, false},
      {R"(<O CameraFlagData="8" UserCameraFlagMode="USER2"/>)", 60, 1, 1000, 8, false},
      {R"(<O UserCameraFlagMode="USER3"/>)", 60, 1, 1000, 8, false},
      {R"(<O UserCameraFlagMode="DEFAULT"/>)", 60, 1, 1000, 1, false},
      {R"(<O UserCameraFlagMode="USER9" CameraFlagData="0"/>)", 60, 1, 1000, 0, false},
      {R"(<O SkyBoxEnabled="True"/>)", 60, 1, 1000, 0, true},
      {R"(<O SkyBoxEnabled="True" SkyBoxValid="true"/>)", 60, 1, 1000, 0, false},
      {R"(<O SkyBoxEnabled="true"/>)", 60, 1, 1000, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Converted<sc::UserCameraOptions> o(UserCameraReader::getInstance(), c.xml);
    EXPECT_EQ(o.table->fov(), c.fov);
    EXPECT_EQ(o.table->nearClip(), c.nearClip);
    EXPECT_EQ(o.table->farClip(), c.farClip);
    EXPECT_EQ(o.table->cameraFlag(), c.flag);
    EXPECT_EQ(o.table->skyBoxEnabled(), c.skyBox);
  }
  // Type "Normal" gives resource type 0 and "PlistSubImage" gives 1 together with its sheet.
  Converted<sc::UserCameraOptions> o(UserCameraReader::getInstance(),
                                     R"(<O Name="cam"><Position3D X="1" Y="2" Z="3"/>
                                          <LeftImage Path="l.png" Type="Normal"/>
                                          <ForwardImage Path="f.png" Plist="s.plist" Type="PlistSubImage"/></O>)");
  ASSERT_NE(o.table->node3DOption(), nullptr);
  EXPECT_EQ(field::vector3(o.table->node3DOption()->position3D(), {}), kite::Vec3(1, 2, 3));
  EXPECT_EQ(field::text(o.table->node3DOption()->nodeOptions()->name()), "cam");
  EXPECT_EQ(field::text(o.table->leftFileData()->path()), "l.png");
  EXPECT_EQ(o.table->leftFileData()->resourceType(), 0);
  EXPECT_EQ(field::text(o.table->forwardFileData()->plistFile()), "s.plist");
  EXPECT_EQ(o.table->forwardFileData()->resourceType(), 1);
  // A face without element: empty strings, type 0.
  ASSERT_NE(o.table->rightFileData(), nullptr);
  EXPECT_EQ(field::text(o.table->rightFileData()->path()), "");
  EXPECT_EQ(o.table->rightFileData()->resourceType(), 0);
  // A missing element reads as the zero vector.
  EXPECT_EQ(UserCameraReader::getVec2Attribute(nullptr), kite::Vec2(0, 0));
}

// Editor XML of a scene node: name, user data, frame event, mask (1 when
// absent) and the faces.
TEST_F(CameraReadersTest, SceneXmlToOptions) {
  // The unknown element "Other" is ignored, and the back face without an element gets an empty
  // path.
  Converted<sc::GameNode3DOptions> o(GameNode3DReader::getInstance(),
                                     R"(<O Name="world" UserData="u" FrameEvent="e" SkyBoxEnabled="True">
                                          <UpImage Path="u.png"/><Other Path="x.png"/></O>)");
  EXPECT_EQ(field::text(o.table->name()), "world");
  EXPECT_EQ(field::text(o.table->customProperty()), "u");
  EXPECT_EQ(field::text(o.table->frameEvent()), "e");
  EXPECT_EQ(o.table->skyBoxMask(), 1);
  EXPECT_TRUE(o.table->skyBoxEnabled());
  EXPECT_EQ(field::text(o.table->upFileData()->path()), "u.png");
  EXPECT_EQ(field::text(o.table->backFileData()->path()), "");
  // The mask attribute here is spelled with a lowercase s and is still read as 4;
  // SkyBoxValid="False" turns the enabled sky box off.
  Converted<sc::GameNode3DOptions> masked(GameNode3DReader::getInstance(),
                                          R"(<O skyBoxMask="4" SkyBoxEnabled="True" SkyBoxValid="False"/>)");
  EXPECT_EQ(masked.table->skyBoxMask(), 4);
  EXPECT_FALSE(masked.table->skyBoxEnabled());
}

// A camera record: the window's aspect, the defaults for absent fields, the
// flag and the 3D options; another node kind is left alone.
TEST_F(CameraReadersTest, CameraFromRecord) {
  // A 128 by 64 view gives the aspect 2 used for the reference camera below.
  kite::Director::getInstance()->setOpenGLView(kite::test::TestGLView::create(128, 64));
  struct Case {
    const char* what;
    bool fields;
    float fov, nearClip, farClip;
    int flag;
  };
  // An empty table must yield 60, 1, 1000, flag 0 and camera mask 1.
  for (const Case& c : {Case{"no fields", false, 60, 1, 1000, 0}, Case{"all fields", true, 30, 2, 50, 4}}) {
    SCOPED_TRACE(c.what);
    fb::FlatBufferBuilder b;
    if (c.fields) {
      kitestudio::test::NodeSettings settings;
      settings.position = sc::Position(1, 2);
      auto nodeOptions = kitestudio::test::widgetOptions(b, settings);
      const sc::Vector3 position(1, 2, 3);
      // The 3D option carries the position (1, 2, 3) and camera mask 6.
      auto node3D = sc::CreateNode3DOption(b, nodeOptions, &position, nullptr, nullptr, 6);
      b.Finish(sc::CreateUserCameraOptions(b, node3D, c.fov, c.nearClip, c.farClip, c.flag));
    } else {
      sc::UserCameraOptionsBuilder empty(b);
      b.Finish(empty.Finish());
    }
    auto* camera = dynamic_cast<kite::Camera*>(
        UserCameraReader::getInstance()->createNodeWithFlatBuffers(finishedTable<sc::UserCameraOptions>(b)));
    ASSERT_NE(camera, nullptr);
    // The reference projection is built with the expected values and aspect 2; the loop compares
    // all sixteen matrix entries.
    kite::Camera* expected = kite::Camera::createPerspective(c.fov, 2, c.nearClip, c.farClip);
    EXPECT_EQ(camera->getType(), kite::Camera::Type::PERSPECTIVE);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera->getProjectionMatrix().m[i], expected->getProjectionMatrix().m[i]);
    EXPECT_EQ(camera->getNearPlane(), c.nearClip);
    EXPECT_EQ(camera->getFarPlane(), c.farClip);
    EXPECT_EQ(static_cast<int>(camera->getCameraFlag()), c.flag);
    EXPECT_EQ(camera->getPosition3D(), c.fields ? kite::Vec3(1, 2, 3) : kite::Vec3(0, 0, 0));
    EXPECT_EQ(camera->getCameraMask(), c.fields ? 6 : 1);
  }
  fb::FlatBufferBuilder b;
  b.Finish(cameraOptions(b, 4, {}));
  kite::Node* node = kite::Node::create();
  // A plain node and a null node are given a camera table: neither call may fail, and the plain
  // node's 3D rotation stays zero.
  UserCameraReader::getInstance()->setPropsWithFlatBuffers(node, finishedTable<sc::UserCameraOptions>(b));
  UserCameraReader::getInstance()->setPropsWithFlatBuffers(nullptr, finishedTable<sc::UserCameraOptions>(b));
  EXPECT_EQ(node->getRotation3D(), kite::Vec3(0, 0, 0));
  EXPECT_NE(findLayoutReader("UserCamera"), nullptr);
  EXPECT_NE(findLayoutReader("GameNode3D"), nullptr);
}

// What each camera read after a scene node paints its background with.
TEST_F(CameraReadersTest, SceneBrushReachesLaterCameras) {
  // Scene means the brush the scene reader keeps. Own means a separate sky-box brush made for the
  // camera. Default means a depth brush.
  enum Want { Scene, Own, Default };
  struct Case {
    const char* what;
    std::vector<std::string> scene, camera;
    Want want;
  };
  // The scene brush exists only when all six scene faces load. A camera with a complete set of its
  // own faces gets its own brush. A camera whose set is incomplete falls back to the scene brush,
  // or to the depth brush when there is none.
  const Case cases[] = {
      {"scene sky box, cameras without", faces, {}, Scene},
      {"scene sky box lacks a face", missingFace, {}, Default},
      {"camera with its own complete sky box", faces, faces, Own},
      {"camera sky box lacks a face", faces, missingFace, Scene},
      {"no sky box anywhere", {}, {}, Default},
      {"camera sky box without scene brush", {}, faces, Own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(readScene(c.scene), nullptr);
    kite::CameraBackgroundSkyBoxBrush* scene = GameNode3DReader::getSceneBrushInstance();
    EXPECT_EQ(scene != nullptr, c.scene == faces);
    // Two cameras are read in a row, to show the kept brush is shared and not used up by the
    // first.
    kite::Camera* first = readCamera(c.camera);
    kite::Camera* second = readCamera(c.camera);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (kite::Camera* camera : {first, second}) {
      kite::CameraBackgroundBrush* brush = camera->getBackgroundBrush();
      ASSERT_NE(brush, nullptr);
      if (c.want == Scene) {
        EXPECT_EQ(brush, scene);
      } else if (c.want == Own) {
        EXPECT_EQ(brush->getBrushType(), kite::CameraBackgroundBrush::BrushType::SKYBOX);
        EXPECT_NE(brush, scene);
      } else {
        EXPECT_EQ(brush->getBrushType(), kite::CameraBackgroundBrush::BrushType::DEPTH);
      }
    }
    if (c.want == Own) {
      // Own brushes are made per camera, never shared.
      EXPECT_NE(first->getBackgroundBrush(), second->getBackgroundBrush());
    }
  }
}

// The scene node: its name and user data, one extension component (an older
// one replaced), and none of the common settings.
TEST_F(CameraReadersTest, SceneNodeSettings) {
  fb::FlatBufferBuilder b;
  b.Finish(cameraSceneOptions(b, {}, "new"));
  kite::Node* node = kite::Node::create();
  // This position must survive, since the scene reader skips the common node settings.
  node->setPosition(5, 6);
  ComExtensionData* old = ComExtensionData::create();
  old->setCustomProperty("old");
  // The older extension component must be replaced, so a single component with "new" remains.
  node->addComponent(old);
  GameNode3DReader::getInstance()->setPropsWithFlatBuffers(node, finishedTable<sc::GameNode3DOptions>(b));
  EXPECT_EQ(node->getName(), "scene");
  EXPECT_EQ(node->getPosition(), kite::Vec2(5, 6));
  auto* extension = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME));
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->getCustomProperty(), "new");
  node->removeComponent(ComExtensionData::COMPONENT_NAME);
  EXPECT_EQ(node->getComponent(ComExtensionData::COMPONENT_NAME), nullptr);
}

// A loaded scene node with a sky box and a camera inside it: the camera
// draws the scene brush behind everything.
TEST_F(CameraReadersTest, CameraShowsSceneSkyBox) {
  struct Case {
    sc::Vector3 rotation;
    int face;
    const char* what;
  };
  const Case cases[] = {
      {sc::Vector3(0, 180, 0), 4, "turned to +z: the forward face fills the view"},
      {sc::Vector3(0, 0, 0), 5, "looking along -z: the back face fills the view"},
  };
  for (const Case& c : cases) {
    fb::FlatBufferBuilder layout;
    // A GameNode3D root with one camera child is written as a layout file and loaded through
    // StudioLoader, so the camera is read after the scene brush exists.
    auto camera = kitestudio::test::nodeTree(layout, "UserCamera", cameraOptions(layout, 2, {}, c.rotation));
    auto root = kitestudio::test::nodeTree(layout, "GameNode3D", cameraSceneOptions(layout, faces), {camera});
    const std::string file = dir.write("scene.ksb", kitestudio::test::finishLayout(layout, root));
    kite::Node* node = kite::StudioLoader::createNode(file);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(GameNode3DReader::getSceneBrushInstance(), nullptr);
    drawFrame(node);
    // The centre pixel must show the face the camera looks at: index 4 is forward, 5 is back.
    expectPixels({{kSize / 2, kSize / 2, kCameraFaceColours[c.face], c.what}});
  }
}

// The sky-box brush of a loaded scene goes with the scene: once the director
// has ended nothing keeps it, so it is never freed after the GL context.
TEST_F(CameraReadersTest, SceneBrushEndsWithTheDirector) {
  kite::FileUtils::getInstance()->addSearchPath(kite::test::fixturePath("studio/"), true);
  // The XML layout is loaded in simulator mode, which is switched off again on the next line so
  // that later loads read binaries.
  kite::Node* scene = kite::StudioLoader::getInstance()->createNodeWithFlatBuffersForSimulator("editor_sky.xml");
  FlatBuffersSerialize::getInstance()->setSimulator(false);
  ASSERT_NE(scene, nullptr);
  // A weak reference watches the brush without keeping it alive.
  kite::WeakRef<kite::CameraBackgroundSkyBoxBrush> brush = GameNode3DReader::getSceneBrushInstance();
  ASSERT_NE(brush.get(), nullptr);
  auto* camera = dynamic_cast<kite::Camera*>(scene->getChildByName("eye"));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->getBackgroundBrush(), brush.get());
  drawFrame(scene);
  // The loader is destroyed, the director is ended, and one main-loop pass processes the end;
  // after that the weak reference must be empty.
  kite::StudioLoader::destroyInstance();
  kite::Director::getInstance()->end();
  kite::Director::getInstance()->mainLoop();
  EXPECT_EQ(brush.get(), nullptr);
  EXPECT_EQ(GameNode3DReader::getSceneBrushInstance(), nullptr);
}

}  // namespace
}  // namespace kitestudio
