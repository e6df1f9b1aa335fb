#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "3d/AttachNode.h"
#include "3d/Mesh.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "foundation/AsyncTaskPool.h"
#include "foundation/FileUtils.h"
#include "foundation/Scheduler.h"
#include "nodes/Light.h"
#include "nodes/RenderFixture.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Renderer.h"
#include "renderer/VertexIndexBuffer.h"
#include "support/ImageFixtures.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::Model;
using test::ModelNode;
using test::Pixel;

const Pixel kRed{255, 0, 0, 255};

Mat4 sprite3DTranslation(float x, float y, float z) {
  Mat4 m;
  Mat4::createTranslation(x, y, z, &m);
  return m;
}

// A 2 x 2 PNG of one colour.
std::string solidPng(unsigned char r, unsigned char g, unsigned char b) {
  test::Bytes rows;
  for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {r, g, b});
  const test::Bytes png = test::encodePng(2, 2, 2, 8, rows);
  return std::string(png.begin(), png.end());
}

// The cube model as an OBJ file with its material library.
std::string cubeObj(bool normals) {
  const test::ModelMesh mesh = test::cubeMesh(1, normals, true);
  const size_t stride = normals ? 8 : 5;
  std::string text = "mtllib cube.mtl\nusemtl skin\n";
  char line[128];
  for (size_t at = 0; at < mesh.vertices.size(); at += stride) {
    const float* v = &mesh.vertices[at];
    std::snprintf(line, sizeof(line), "v %g %g %g\n", v[0], v[1], v[2]);
    text += line;
    if (normals) {
      std::snprintf(line, sizeof(line), "vn %g %g %g\n", v[3], v[4], v[5]);
      text += line;
    }
    std::snprintf(line, sizeof(line), "vt %g %g\n", v[stride - 2], v[stride - 1]);
    text += line;
  }
  const auto& indices = mesh.parts[0].indices;
  for (size_t i = 0; i < indices.size(); i += 3) {
    text += "f";
    for (size_t k = 0; k < 3; ++k) {
      const int n = indices[i + k] + 1;
      std::snprintf(line, sizeof(line), normals ? " %d/%d/%d" : " %d/%d", n, n, n);
      text += line;
    }
    text += "\n";
  }
  return text;
}

class Sprite3DTest : public test::FrameTest {
 protected:
  void TearDown() override {
    Configuration::getInstance()->gatherGPUInfo();
    test::FrameTest::TearDown();
  }
  std::string putK3t(const std::string& name, const Model& model) {
    return dir.write(name, test::writeK3t(model, "0.9"));
  }
  std::string putK3b(const std::string& name, const Model& model) {
    const test::Bytes bytes = test::writeK3b(model, 0, 9);
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
  }
  // The red cube, 16 px wide, in the middle of the view.
  Sprite3D* placedCube(const std::string& path) {
    Sprite3D* sprite = Sprite3D::create(path);
    if (sprite) {
      sprite->setPosition3D(Vec3(32, 32, 0));
      sprite->setScale(8);
    }
    return sprite;
  }
  Pixel background() {
    drawFrame(Node::create());
    return target->pixel(1, 1);
  }
  static void withoutVAOs() {
    Configuration::getInstance()->setGLInfo("v", "r", "OpenGL ES 2.0", "", 2048, 8, 0);
  }

  test::TempDir dir;
};

// The textured cube from each model format, with and without vertex array
// objects: face colour in the middle, background at the corner; moved out
// of the view it queues nothing.
TEST_F(Sprite3DTest, DrawsTheTexturedCubeFromEachFormat) {
  dir.write("red.png", solidPng(255, 0, 0));
  dir.write("cube.mtl", "newmtl skin\nmap_Kd red.png\n");
  const Model cube = test::cubeModel("red.png", false);
  const std::string paths[] = {putK3t("cube.k3t", cube), putK3b("cube.k3b", cube),
                               dir.write("cube.obj", cubeObj(false)), putK3b("CUBE2.K3B", cube)};
  for (bool vao : {true, false}) {
    if (!vao) withoutVAOs();
    for (const std::string& path : paths) {
      SCOPED_TRACE(path + (vao ? " with" : " without") + " vertex arrays");
      const Pixel bg = background();
      Sprite3D* sprite = placedCube(path);
      ASSERT_NE(sprite, nullptr);
      ASSERT_EQ(sprite->getMeshCount(), 1);
      drawFrame(sprite);
      EXPECT_TRUE(pixelIs(32, 32, kRed));  // the front face
      EXPECT_TRUE(pixelIs(1, 1, bg));      // outside the cube
      Renderer* renderer = Director::getInstance()->getRenderer();
      EXPECT_EQ(renderer->getDrawnBatches(), 1);
      sprite->setPosition3D(Vec3(400, 32, 0));
      nextFrame();
      EXPECT_EQ(renderer->getDrawnBatches(), 0);
      EXPECT_TRUE(pixelIs(32, 32, bg));
    }
  }
  EXPECT_EQ(Sprite3D::create(dir.write("cube.fbx", "x")), nullptr);
  EXPECT_EQ(Sprite3D::create(dir.path() + "missing.k3b"), nullptr);
}

// How the node tree becomes meshes, sub-sprites and group nodes.
TEST_F(Sprite3DTest, NodeTreeBecomesMeshesAndChildren) {
  dir.write("red.png", solidPng(255, 0, 0));
  dir.write("glass.png", solidPng(0, 0, 255));
  const test::ModelMesh mesh = test::cubeMesh(1, false, true);
  auto node = [](const std::string& id, float x, std::vector<test::ModelNodePart> parts) {
    ModelNode n;
    n.id = id;
    n.transform = sprite3DTranslation(x, 0, 0);
    n.parts = std::move(parts);
    return n;
  };
  const test::ModelNodePart part{"cube", "skin", {}};

  // One top-level node: meshes of the sprite itself, which takes its name
  // and place; its children stay in the tree.
  Model single = test::cubeModel("red.png", false);
  single.nodes = {node("solo", 3, {part})};
  single.nodes[0].children = {node("kidA", 1, {part}), node("kidB", 2, {part}),
                              node("ghost", 4, {{"nopart", "skin", {}}})};
  Sprite3D* one = Sprite3D::create(putK3t("single.k3t", single));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->getName(), "solo");
  EXPECT_FLOAT_EQ(one->getPositionX(), 3);
  EXPECT_EQ(one->getMeshCount(), 1);
  EXPECT_NE(one->getChildByName("kidA"), nullptr);
  EXPECT_NE(one->getChildByName("kidB"), nullptr);
  EXPECT_EQ(one->getChildByName("ghost"), nullptr);  // a part id that names no part
  EXPECT_EQ(one->getMeshByIndex(1), nullptr);
  EXPECT_EQ(one->getMeshByName("solo"), one->getMesh());
  // The sprite's own blend, set again, leaves a mesh's blend alone.
  one->getMesh()->setBlendFunc(BlendFunc::ADDITIVE);
  one->setBlendFunc(one->getBlendFunc());
  EXPECT_EQ(one->getMesh()->getBlendFunc().dst, BlendFunc::ADDITIVE.dst);
  one->setBlendFunc(BlendFunc::DISABLE);
  EXPECT_EQ(one->getMesh()->getBlendFunc().dst, BlendFunc::DISABLE.dst);

  // Two top-level nodes: two placed sub-sprites; a node without parts is a
  // plain node holding its children.
  Model tree = test::cubeModel("red.png", false);
  const test::ModelMaterial glassy{"glassy", {{"d", "red.png", "DIFFUSE", "CLAMP", "CLAMP"},
                                              {"t", "glass.png", "TRANSPARENCY", "CLAMP", "CLAMP"}}};
  tree.materials.insert(tree.materials.begin(), glassy);
  ModelNode group = node("group", 5, {});
  group.children = {node("inner1", 1, {part}), node("inner2", 2, {{"cube", "glassy", {}}})};
  tree.nodes = {node("left", -2, {part}), group};
  const std::string treePath = putK3b("tree.k3b", tree);
  Sprite3D* sprite = Sprite3D::create(treePath);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getMeshCount(), 0);
  EXPECT_EQ(sprite->getMesh(), nullptr);
  auto* left = dynamic_cast<Sprite3D*>(sprite->getChildByName("left"));
  ASSERT_NE(left, nullptr);
  EXPECT_FLOAT_EQ(left->getPositionX(), -2);
  EXPECT_EQ(left->getMeshCount(), 1);
  Node* groupNode = sprite->getChildByName("group");
  ASSERT_NE(groupNode, nullptr);
  EXPECT_EQ(dynamic_cast<Sprite3D*>(groupNode), nullptr);
  EXPECT_FLOAT_EQ(groupNode->getPositionX(), 5);
  auto* inner2 = dynamic_cast<Sprite3D*>(groupNode->getChildByName("inner2"));
  ASSERT_NE(inner2, nullptr);
  ASSERT_NE(groupNode->getChildByName("inner1"), nullptr);
  // A Transparency texture makes the mesh transparent.
  EXPECT_TRUE(inner2->getMesh()->isTransparent());
  EXPECT_FALSE(left->getMesh()->isTransparent());
  // An empty material id (which the file readers refuse) takes the first
  // material's diffuse texture and never makes the mesh transparent.
  NodeDatas nodes;
  MeshDatas meshes;
  MaterialDatas materials;
  ASSERT_TRUE(Sprite3D::loadFromFile(treePath, &nodes, &meshes, &materials));
  nodes.nodes[0]->modelDatas[0]->materialId = "";
  Sprite3D* plainModel = Sprite3D::create();
  ASSERT_TRUE(plainModel->initFrom(nodes, meshes, materials));
  auto* plain = dynamic_cast<Sprite3D*>(plainModel->getChildByName("left"));
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->getMesh()->isTransparent());
  EXPECT_EQ(plain->getMesh()->getTexture(), left->getMesh()->getTexture());
  sprite->addChild(plainModel);

  // Queues: transparent meshes, colour alpha below 1 and the 2D queue.
  sprite->setPosition3D(Vec3(32, 32, 0));
  drawFrame(sprite);
  EXPECT_TRUE(inner2->getMesh()->getMeshCommand().isTransparent());
  EXPECT_FALSE(left->getMesh()->getMeshCommand().isTransparent());
  left->setOpacity(200);
  plain->setForce2DQueue(true);
  nextFrame();
  EXPECT_TRUE(left->getMesh()->getMeshCommand().isTransparent());
  EXPECT_FALSE(plain->getMesh()->getMeshCommand().is3D());
}

// Vertex layouts pick the programs of the table, lit or not.
TEST_F(Sprite3DTest, ProgramKeysByVertexLayout) {
  using A = GLProgram;
  auto attrib = [](int size, int kind) { return MeshVertexAttrib{size, GL_FLOAT, kind, size * 4}; };
  struct Row {
    std::vector<int> kinds;
    const char* unlit;
    const char* lit;
  };
  const Row rows[] = {
      {{A::VERTEX_ATTRIB_POSITION}, A::SHADER_3D_POSITION, A::SHADER_3D_POSITION},
      {{A::VERTEX_ATTRIB_POSITION, A::VERTEX_ATTRIB_NORMAL}, A::SHADER_3D_POSITION,
       A::SHADER_3D_POSITION_NORMAL},
      {{A::VERTEX_ATTRIB_POSITION, A::VERTEX_ATTRIB_TEX_COORD}, A::SHADER_3D_POSITION_TEXTURE,
       A::SHADER_3D_POSITION_TEXTURE},
      {{A::VERTEX_ATTRIB_POSITION, A::VERTEX_ATTRIB_NORMAL, A::VERTEX_ATTRIB_TEX_COORD},
       A::SHADER_3D_POSITION_TEXTURE, A::SHADER_3D_POSITION_NORMAL_TEXTURE},
      {{A::VERTEX_ATTRIB_POSITION, A::VERTEX_ATTRIB_TEX_COORD, A::VERTEX_ATTRIB_BLEND_WEIGHT,
        A::VERTEX_ATTRIB_BLEND_INDEX},
       A::SHADER_3D_SKINPOSITION_TEXTURE, A::SHADER_3D_SKINPOSITION_TEXTURE},
      {{A::VERTEX_ATTRIB_POSITION, A::VERTEX_ATTRIB_NORMAL, A::VERTEX_ATTRIB_TEX_COORD,
        A::VERTEX_ATTRIB_BLEND_WEIGHT, A::VERTEX_ATTRIB_BLEND_INDEX},
       A::SHADER_3D_SKINPOSITION_TEXTURE, A::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE},
      // An untextured skinned mesh gets an unskinned program.
      {{A::VERTEX_ATTRIB_POSITION, A::VERTEX_ATTRIB_NORMAL, A::VERTEX_ATTRIB_BLEND_WEIGHT,
        A::VERTEX_ATTRIB_BLEND_INDEX},
       A::SHADER_3D_POSITION, A::SHADER_3D_POSITION_NORMAL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lit);
    MeshDatas meshes;
    auto* data = new MeshData();
    int floats = 0;
    for (int kind : row.kinds) {
      const int size = kind == A::VERTEX_ATTRIB_TEX_COORD ? 2 : kind >= A::VERTEX_ATTRIB_BLEND_WEIGHT ? 4 : 3;
      data->attributes.push_back(attrib(size, kind));
      floats += size;
    }
    data->vertices.assign(size_t(floats) * 3, 0.0f);
    data->partIndices = {{0, 1, 2}, {2, 1, 0}};
    data->partIds = {"a", "b"};
    meshes.meshDatas.push_back(data);
    meshes.meshDatas.push_back(new MeshData());  // no vertices: no vertex data
    NodeDatas nodes;
    for (const char* id : {"a", "b", "gone"}) {
      auto* node = new NodeData();
      node->id = id;
      auto* model = new ModelData();
      model->meshPartId = id;
      node->modelDatas.push_back(model);
      nodes.nodes.push_back(node);
    }
    MaterialDatas materials;
    Sprite3D* sprite = Sprite3D::create();
    ASSERT_TRUE(sprite->initFrom(nodes, meshes, materials));
    EXPECT_EQ(sprite->getVertexDataList().size(), 1);
    ASSERT_EQ(sprite->getChildrenCount(), 2);
    for (bool lit : {false, true}) {
      std::vector<GLProgramState*> states;
      for (Node* child : sprite->getChildren()) {
        auto* sub = static_cast<Sprite3D*>(child);
        sub->genGLProgramState(lit);
        states.push_back(sub->getMesh()->getGLProgramState());
        EXPECT_EQ(states.back()->getGLProgram(),
                  GLProgramCache::getInstance()->getGLProgram(lit ? row.lit : row.unlit));
      }
      EXPECT_NE(states[0], states[1]);  // each mesh draws with its own state
    }
  }
}

// Lit programs only while a scene light meets the light mask, switched on
// the next draw; a material stops the switching, a program state does not.
// One directional light at 60 degrees to the front face halves its colour.
TEST_F(Sprite3DTest, LightingChoosesProgramsAndLightsTheFace) {
  dir.write("white.png", solidPng(255, 255, 255));
  Sprite3D* sprite = placedCube(putK3t("lit.k3t", test::cubeModel("white.png", true)));
  ASSERT_NE(sprite, nullptr);
  auto* root = Node::create();
  root->addChild(sprite);
  auto* light = DirectionLight::create(Vec3(0, -1.7320508f, -1), Color3B::WHITE);
  light->setLightFlag(2);
  root->addChild(light);
  sprite->setLightMask(1);
  drawFrame(root);
  EXPECT_FALSE(sprite->usesLitPrograms());
  EXPECT_TRUE(pixelIs(32, 32, Pixel{255, 255, 255, 255}));
  sprite->setLightMask(0xFFFFFFFFu);
  nextFrame();
  EXPECT_TRUE(sprite->usesLitPrograms());
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, Pixel{128, 128, 128, 255}, 3));

  // After a program state the choice goes on; after a material it stops.
  sprite->setGLProgramState(sprite->getMesh()->getGLProgramState()->clone());
  sprite->setLightMask(0);
  nextFrame();
  EXPECT_FALSE(sprite->usesLitPrograms());
  Material* material = sprite->getMaterial(0);
  sprite->setMaterial(material);
  sprite->setLightMask(0xFFFFFFFFu);
  nextFrame();
  EXPECT_FALSE(sprite->usesLitPrograms());
  EXPECT_EQ(sprite->getMaterial(0), material);
}

// The world box follows the world transform and mesh visibility only; an
// empty sprite's bounding box comes from the empty-box sentinels.
TEST_F(Sprite3DTest, WorldBoxRecomputesOnlyOnChange) {
  dir.write("red.png", solidPng(255, 0, 0));
  Model model = test::cubeModel("red.png", false);
  model.meshes[0].parts.push_back({"small", {0, 1, 2}, {0, 0, 0, 0, 0, 0}});
  Sprite3D* sprite = Sprite3D::create(putK3t("box.k3t", model));
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->getContentSize().width, 2);
  sprite->setPosition3D(Vec3(10, 0, 0));
  EXPECT_FLOAT_EQ(sprite->getAABB()._min.x, 9);
  // Changing the mesh's part alone leaves the cached box.
  Mesh* mesh = sprite->getMesh();
  mesh->setMeshIndexData(sprite->getMeshIndexData("small"));
  EXPECT_FLOAT_EQ(sprite->getAABB()._max.x, 11);
  mesh->setVisible(false);
  EXPECT_TRUE(sprite->getAABB().isEmpty());
  mesh->setVisible(true);
  sprite->setPositionX(20);
  EXPECT_LT(sprite->getAABB()._max.x, 21);

  const Rect empty = Sprite3D::create()->getBoundingBox();
  EXPECT_FLOAT_EQ(empty.origin.x, 99999);
  EXPECT_FLOAT_EQ(empty.origin.y, 99999);
  EXPECT_FLOAT_EQ(empty.size.width, -2 * 99999.0f);
  EXPECT_FLOAT_EQ(empty.size.height, -2 * 99999.0f);
}

// A two-bone skinned strip: the skinned mesh, attach nodes that follow
// their bone, and skins the palette cannot hold refusing the model.
TEST_F(Sprite3DTest, SkinnedStripAndAttachNodes) {
  dir.write("red.png", solidPng(255, 0, 0));
  auto strip = [](int extraBones) { return test::stripModel("red.png", extraBones); };
  Sprite3D* sprite = Sprite3D::create(putK3t("strip.k3t", strip(0)));
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->getMeshCount(), 1);
  ASSERT_NE(sprite->getMesh()->getSkin(), nullptr);
  EXPECT_EQ(sprite->getMesh()->getSkin()->getSkinBoneCount(), 2);
  EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(),
            GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE));

  const ssize_t children = sprite->getChildrenCount();
  EXPECT_EQ(sprite->getAttachNode("nobone"), nullptr);
  EXPECT_EQ(sprite->getChildrenCount(), children);
  AttachNode* attach = sprite->getAttachNode("tip");
  ASSERT_NE(attach, nullptr);
  EXPECT_EQ(sprite->getAttachNode("tip"), attach);
  auto* held = Node::create();
  held->setPosition3D(Vec3(1, 0, 0));
  attach->addChild(held);
  sprite->setPosition3D(Vec3(32, 20, 0));
  sprite->setScale(10);
  drawFrame(sprite);
  const Mat4 world = held->getNodeToWorldTransform();
  EXPECT_NEAR(world.m[12], 42, 1e-3);  // 32 + 10 * 1
  EXPECT_NEAR(world.m[13], 30, 1e-3);  // 20 + 10 * the tip's 1
  // The bone moves: the attached node follows on the next frame.
  float up[3] = {0, 2, 0};
  sprite->getSkeleton()->getBoneByName("tip")->setAnimationValue(up, nullptr, nullptr, this, 1);
  nextFrame();
  EXPECT_NEAR(held->getNodeToWorldTransform().m[13], 40, 1e-3);
  // World to node is the inverse of node to world.
  const Vec2 back = held->convertToNodeSpace(held->convertToWorldSpace(Vec2(3, 4)));
  EXPECT_NEAR(back.x, 3, 1e-3);
  EXPECT_NEAR(back.y, 4, 1e-3);
  attach->retain();
  sprite->removeAttachNode("tip");
  EXPECT_EQ(attach->getParent(), nullptr);
  attach->release();
  const Mat4& boneless = AttachNode::create(nullptr)->getNodeToParentTransform();
  EXPECT_EQ(std::memcmp(boneless.m, Mat4::IDENTITY.m, sizeof(boneless.m)), 0);

  EXPECT_EQ(Sprite3D::create(putK3t("wide.k3t", strip(int(MeshSkin::KT_MAX_SKIN_BONES) - 1))),
            nullptr);
  EXPECT_NE(Sprite3D::create(putK3t("fits.k3t", strip(int(MeshSkin::KT_MAX_SKIN_BONES) - 2))),
            nullptr);
}

// A second sprite of a path reads no file and shares the buffers; paths are
// keys as given; a removed entry leaves built sprites drawable.
TEST_F(Sprite3DTest, CacheSharesModelsPerPath) {
  dir.write("res/red.png", solidPng(255, 0, 0));
  const std::string path = putK3b("res/a.k3b", test::cubeModel("red.png", false));
  Sprite3D* first = placedCube(path);
  ASSERT_NE(first, nullptr);
  first->retain();
  ASSERT_EQ(std::remove(path.c_str()), 0);
  Sprite3D* second = placedCube(path);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getMesh()->getMeshIndexData(), first->getMesh()->getMeshIndexData());
  EXPECT_NE(second->getMesh()->getGLProgramState(), first->getMesh()->getGLProgramState());
  Sprite3DCache* cache = Sprite3DCache::getInstance();
  cache->removeSprite3DData("never.k3b");
  cache->removeSprite3DData(path);
  EXPECT_EQ(cache->getSpriteData(path), nullptr);
  drawFrame(second);
  EXPECT_TRUE(pixelIs(32, 32, kRed));
  first->release();

  putK3b("res/a.k3b", test::cubeModel("red.png", false));
  FileUtils::getInstance()->addSearchPath(dir.path());
  FileUtils::getInstance()->addSearchPath(dir.path() + "res/");
  Sprite3D* a = Sprite3D::create("a.k3b");
  Sprite3D* resA = Sprite3D::create("res/a.k3b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(resA, nullptr);
  EXPECT_NE(cache->getSpriteData("a.k3b"), nullptr);
  EXPECT_NE(cache->getSpriteData("res/a.k3b"), nullptr);
  EXPECT_NE(a->getVertexDataList().at(0), resA->getVertexDataList().at(0));

  auto* entry = new Sprite3DCache::Sprite3DData();
  EXPECT_FALSE(cache->addSprite3DData("a.k3b", entry));
  delete entry;
}

class Sprite3DAsyncTest : public Sprite3DTest {
 protected:
  struct Delivery {
    int calls = 0;
    Sprite3D* sprite = nullptr;
  };
  static void deliver(Sprite3D* sprite, void* param) {
    auto* delivery = static_cast<Delivery*>(param);
    ++delivery->calls;
    delivery->sprite = sprite;
    sprite->retain();
  }
  // Fixed-step frames until every delivery arrived; false after many.
  // Frames until every delivery came, for at most ten seconds (a frame
  // count would bound the loader's thread by how fast frames draw).
  bool frameUntil(const std::vector<Delivery*>& deliveries) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      bool all = true;
      for (Delivery* d : deliveries) all = all && d->calls > 0;
      if (all) return true;
      nextFrame();
    }
    return false;
  }
  void TearDown() override {
    for (Sprite3D* sprite : held) sprite->release();
    Sprite3DTest::TearDown();
  }
  // A task that holds the I/O worker until opened: once it runs, every task
  // queued before it has finished and passed its completion on. Its own
  // completion counts in `completion`. Open it before it goes.
  class BlockingTask {
   public:
    explicit BlockingTask(Delivery* completion) : _closed(_gate) {
      queued = AsyncTaskPool::getInstance()->enqueue(
          AsyncTaskPool::TaskType::TASK_IO, [completion](void*) { ++completion->calls; }, nullptr, [this] {
            _started = true;
            std::lock_guard<std::mutex> wait(_gate);
          });
      while (queued && !_started) std::this_thread::yield();
    }
    void open() { _closed.unlock(); }
    bool queued = false;

   private:
    std::mutex _gate;
    std::unique_lock<std::mutex> _closed;
    std::atomic<bool> _started{false};
  };
  // A callback that counts in a delivery only it holds: `held` expires when
  // the callback is freed.
  static Sprite3D::AsyncCallback heldCallback(std::weak_ptr<Delivery>* held) {
    auto delivery = std::make_shared<Delivery>();
    *held = delivery;
    return [delivery](Sprite3D*, void*) { ++delivery->calls; };
  }
  std::vector<Sprite3D*> held;
};

// Completion in a later frame, at once for a cached path; an unreadable
// file gives one callback with an empty sprite; of two loads of one path
// the first fills the cache and the second keeps its own buffers.
TEST_F(Sprite3DAsyncTest, CompletesOnTheMainThread) {
  dir.write("red.png", solidPng(255, 0, 0));
  const std::string path = putK3t("async.k3t", test::cubeModel("red.png", false));
  drawFrame(Node::create());
  Delivery d1, d2, bad;
  Sprite3D::createAsync(path, dir.path() + "red.png", deliver, &d1);
  Sprite3D::createAsync(path, deliver, &d2);
  Sprite3D::createAsync(dir.path() + "none.k3b", deliver, &bad);
  EXPECT_EQ(d1.calls + d2.calls + bad.calls, 0);
  ASSERT_TRUE(frameUntil({&d1, &d2, &bad}));
  for (Delivery* d : {&d1, &d2, &bad}) held.push_back(d->sprite);
  EXPECT_EQ(d1.calls, 1);
  EXPECT_EQ(bad.calls, 1);
  EXPECT_EQ(bad.sprite->getMeshCount(), 0);
  ASSERT_EQ(d1.sprite->getMeshCount(), 1);
  ASSERT_EQ(d2.sprite->getMeshCount(), 1);
  EXPECT_EQ(d1.sprite->getContentSize().width, 0);
  // Delivered, the sprite runs on the director's services.
  Director* director = Director::getInstance();
  EXPECT_EQ(d1.sprite->getScheduler(), director->getScheduler());
  EXPECT_EQ(d1.sprite->getActionManager(), director->getActionManager());
  EXPECT_EQ(d1.sprite->getEventDispatcher(), director->getEventDispatcher());
  Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(path);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->vertexDatas.at(0), d1.sprite->getVertexDataList().at(0));
  EXPECT_NE(entry->vertexDatas.at(0), d2.sprite->getVertexDataList().at(0));

  Delivery cached;
  Sprite3D::createAsync(path, deliver, &cached);
  EXPECT_EQ(cached.calls, 1);
  held.push_back(cached.sprite);
  EXPECT_EQ(cached.sprite->getMeshCount(), 1);
  EXPECT_EQ(cached.sprite->getContentSize().width, 0);

  d1.sprite->setPosition3D(Vec3(32, 32, 0));
  d1.sprite->setScale(8);
  drawFrame(d1.sprite);
  EXPECT_TRUE(pixelIs(32, 32, kRed));
}

// A load the stopped queue drops is never delivered, and frees the sprite.
TEST_F(Sprite3DAsyncTest, DroppedLoadIsNotDelivered) {
  const std::string path = putK3t("dropped.k3t", test::cubeModel("", false));
  drawFrame(Node::create());
  Delivery after;
  BlockingTask blocker(&after);
  ASSERT_TRUE(blocker.queued);
  Delivery never;
  Sprite3D::createAsync(path, deliver, &never);
  AsyncTaskPool::getInstance()->stopTasks(AsyncTaskPool::TaskType::TASK_IO);
  blocker.open();
  ASSERT_TRUE(frameUntil({&after}));
  nextFrame();
  EXPECT_EQ(never.calls, 0);
}

// A completion still queued when its scheduler goes is not delivered, and
// frees the sprite (the leak checker sees it otherwise).
TEST_F(Sprite3DAsyncTest, QueuedCompletionDroppedWithItsScheduler) {
  const std::string path = putK3t("queued.k3t", test::cubeModel("", false));
  drawFrame(Node::create());
  Scheduler* directorScheduler = AsyncTaskPool::getScheduler();
  auto* doomed = new Scheduler();
  AsyncTaskPool::setScheduler(doomed);
  Delivery never;
  Sprite3D::createAsync(path, deliver, &never);
  Delivery after;
  BlockingTask blocker(&after);
  ASSERT_TRUE(blocker.queued);
  doomed->release();
  AsyncTaskPool::setScheduler(directorScheduler);
  blocker.open();
  ASSERT_TRUE(frameUntil({&after}));
  EXPECT_EQ(never.calls, 0);
}

// A completion still queued when the director ends is not delivered; its
// sprite and callback go with the director's scheduler instead of keeping it.
TEST_F(Sprite3DAsyncTest, QueuedCompletionGoesWithTheDirector) {
  const std::string path = putK3t("ending.k3t", test::cubeModel("", false));
  drawFrame(Node::create());
  WeakRef<Scheduler> scheduler = Director::getInstance()->getScheduler();
  std::weak_ptr<Delivery> callbackHeld;
  Sprite3D::createAsync(path, heldCallback(&callbackHeld), nullptr);
  Delivery after;
  BlockingTask blocker(&after);
  ASSERT_TRUE(blocker.queued);
  blocker.open();
  Director::getInstance()->end();
  Director::getInstance()->mainLoop();
  EXPECT_TRUE(callbackHeld.expired());
  EXPECT_EQ(scheduler.get(), nullptr);
  EXPECT_EQ(after.calls, 0);
}

// A completion the worker has no scheduler to post to is dropped there: the
// sprite, its records and the callback are freed and nothing is called.
TEST_F(Sprite3DAsyncTest, CompletionWithNowhereToGoIsFreed) {
  const std::string path = putK3t("nowhere.k3t", test::cubeModel("", false));
  drawFrame(Node::create());
  Scheduler* directorScheduler = AsyncTaskPool::getScheduler();
  AsyncTaskPool::setScheduler(nullptr);
  std::weak_ptr<Delivery> callbackHeld;
  Sprite3D::createAsync(path, heldCallback(&callbackHeld), nullptr);
  Delivery after;
  BlockingTask blocker(&after);
  ASSERT_TRUE(blocker.queued);
  AsyncTaskPool::setScheduler(directorScheduler);
  blocker.open();
  EXPECT_TRUE(callbackHeld.expired());
  ASSERT_TRUE(frameUntil({&after}));
}

}  // namespace
}  // namespace kite
