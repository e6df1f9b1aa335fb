/*
 * Tests how a mesh is drawn: how scene lights reach the shader uniforms, and how the draw command
 * and its render state are set up. The fixture builds square meshes that fill the 64×64 view. A
 * MeshNode draws each mesh inside a frame, and the test then checks the centre pixel. The last
 * test calls Mesh::draw directly and inspects the MeshCommand and the material's state block.
 * _keep holds the vertex data for the whole test.
 */
#include <gtest/gtest.h>

#include "3d/Mesh.h"
#include "3d/MeshVertexData.h"
#include "nodes/Light.h"
#include "nodes/RenderFixture.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {
namespace {

using test::Pixel;

MeshVertexAttrib attrib(int size, int kind) {
  // Every component is a float, so the byte size is four per component; a position of size 3 gives
  // 12 bytes.
  return MeshVertexAttrib{size, GL_FLOAT, kind, size * 4};
}

// A square over the whole 64×64 view at z = 0, facing the camera, with or
// without normals.
MeshVertexData* square(bool normals) {
  MeshData data;
  data.attributes.push_back(attrib(3, GLProgram::VERTEX_ATTRIB_POSITION));
  if (normals) data.attributes.push_back(attrib(3, GLProgram::VERTEX_ATTRIB_NORMAL));
  const float xs[4] = {0, 0, 64, 64}, ys[4] = {64, 0, 64, 0};
  for (int i = 0; i < 4; ++i) {
    data.vertices.insert(data.vertices.end(), {xs[i], ys[i], 0});
    // Each normal follows its position in the buffer, in the same order as the attributes pushed
    // above.
    if (normals) data.vertices.insert(data.vertices.end(), {0, 0, 1});
  }
  // The corners are (0,64), (0,0), (64,64) and (64,0), so triangles 0,1,2 and 3,2,1 cover the
  // whole square between them.
  data.partIndices = {{0, 1, 2, 3, 2, 1}};
  return MeshVertexData::create(data);
}

// A node that draws one mesh with white colour and light mask 1.
class MeshNode : public Node {
 public:
  // The node holds a reference to the mesh until its destructor runs, and it is autoreleased so
  // the parent that adds it keeps it alive.
  static MeshNode* create(Mesh* mesh) {
    auto* node = new MeshNode();
    node->_mesh = mesh;
    mesh->retain();
    node->autorelease();
    return node;
  }
  ~MeshNode() override { _mesh->release(); }
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
    _mesh->draw(renderer, _globalZOrder, transform, flags, 1, color, false);
  }
  Vec4 color = Vec4(1, 1, 1, 1);

 private:
  Mesh* _mesh = nullptr;
};

class MeshDrawTest : public test::FrameTest {
 protected:
  Mesh* makeMesh(bool normals, const char* program) {
    MeshVertexData* data = square(normals);
    data->retain();
    // Keeping the vertex data in _keep leaves the index data taken below valid while the mesh uses
    // it.
    _keep.pushBack(data);
    data->release();
    Mesh* mesh = Mesh::create("square", data->getMeshIndexDataByIndex(0));
    mesh->setGLProgramState(
        GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(program)));
    return mesh;
  }
  Vector<Ref*> _keep;
};

// Directional and ambient lights reach the normal program's uniforms: one
// directional light per cap, lights outside the mask and disabled ones count
// for nothing.
TEST_F(MeshDrawTest, LightsLightTheMesh) {
  // The test needs a cap of exactly one directional light, so the second, green light must be
  // dropped.
  ASSERT_EQ(Configuration::getInstance()->getMaxSupportDirLightInShader(), 1);
  Mesh* mesh = makeMesh(true, GLProgram::SHADER_3D_POSITION_NORMAL);
  auto* root = Node::create();
  root->addChild(MeshNode::create(mesh));
  root->addChild(DirectionLight::create(Vec3(0, 0, -1), Color3B(255, 0, 0)));
  root->addChild(DirectionLight::create(Vec3(0, 0, -1), Color3B(0, 255, 0)));  // over the cap
  auto* ambient = AmbientLight::create(Color3B(0, 0, 255));
  ambient->setIntensity(0.5f);
  root->addChild(ambient);
  auto* masked = AmbientLight::create(Color3B(0, 255, 0));
  masked->setLightFlag(2);
  root->addChild(masked);
  auto* off = AmbientLight::create(Color3B(0, 255, 0));
  off->setEnabled(false);
  root->addChild(off);
  drawFrame(root);
  // Red is 255 from the first directional light. Blue is 255 × 0.5 = 127.5, rounded to 128. Green
  // stays 0 because the second directional light is over the cap, the masked light's flag 2 misses
  // mask 1, and the last light is disabled.
  EXPECT_TRUE(pixelIs(32, 32, Pixel{255, 0, 128, 255}));
}

// Without normals only ambient light counts, through the colour uniform.
TEST_F(MeshDrawTest, AmbientOnlyWithoutNormals) {
  Mesh* mesh = makeMesh(false, GLProgram::SHADER_3D_POSITION);
  auto* root = Node::create();
  root->addChild(MeshNode::create(mesh));
  auto* ambient = AmbientLight::create(Color3B(255, 0, 0));
  ambient->setIntensity(0.5f);
  root->addChild(ambient);
  drawFrame(root);
  // 255 × 0.5 = 127.5 gives 128; green and blue stay 0.
  EXPECT_TRUE(pixelIs(32, 32, Pixel{128, 0, 0, 255}));
}

// Visibility, transparency from the colour, the 2D queue, depth writing and
// the shared dummy texture.
TEST_F(MeshDrawTest, CommandSetUp) {
  Mesh* mesh = makeMesh(false, GLProgram::SHADER_3D_POSITION);
  Renderer* renderer = Director::getInstance()->getRenderer();
  int changed = 0;
  mesh->setVisibleChangedCallback([&] { ++changed; });
  mesh->setVisible(true);
  // Setting the visibility it already has does not fire the callback; only a real change does.
  EXPECT_EQ(changed, 0);
  mesh->setVisible(false);
  EXPECT_EQ(changed, 1);
  renderer->clearDrawStats();
  mesh->draw(renderer, 5, Mat4::IDENTITY, 0, 1, Vec4(1, 1, 1, 1), false);
  renderer->render();
  // An invisible mesh queues nothing, so nothing is batched.
  EXPECT_EQ(renderer->getDrawnBatches(), 0);
  mesh->setVisible(true);

  mesh->draw(renderer, 5, Mat4::IDENTITY, 0, 1, Vec4(1, 1, 1, 0.99f), false);
  MeshCommand& command = mesh->getMeshCommand();
  // An alpha below 1 makes the command transparent and 3D, and its global order is 0 rather than
  // the 5 that was passed.
  EXPECT_EQ(command.getGlobalOrder(), 0);
  EXPECT_TRUE(command.isTransparent());
  EXPECT_TRUE(command.isSkipBatching());
  EXPECT_TRUE(command.is3D());
  RenderState::StateBlock* block = mesh->getMaterial()->getStateBlock();
  EXPECT_TRUE(block->_blendEnabled);
  EXPECT_TRUE(block->_depthWriteEnabled);
  renderer->render();

  mesh->setForce2DQueue(true);
  mesh->draw(renderer, 5, Mat4::IDENTITY, 0, 1, Vec4(1, 1, 1, 1), false);
  EXPECT_FALSE(command.is3D());
  // With the 2D queue forced, the passed order 5 is used, and blending stays on even though alpha
  // is 1.
  EXPECT_EQ(command.getGlobalOrder(), 5);
  EXPECT_TRUE(block->_blendEnabled);
  renderer->render();

  mesh->setTexture(static_cast<Texture2D*>(nullptr));
  Texture2D* dummy = mesh->getTexture();
  // A null texture is replaced by a dummy texture that all meshes share, cached under
  // "/dummyTexture".
  ASSERT_NE(dummy, nullptr);
  Mesh* other = makeMesh(false, GLProgram::SHADER_3D_POSITION);
  other->setTexture(static_cast<Texture2D*>(nullptr));
  EXPECT_EQ(other->getTexture(), dummy);
  EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("/dummyTexture"), dummy);
}

}  // namespace
}  // namespace kite
