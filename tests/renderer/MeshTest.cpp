/*
 * Builds mesh vertex data from MeshData records and drives it through vertex attribute bindings,
 * mesh commands and the renderer into an 8x8 offscreen target. twoQuads() supplies eight vertices
 * of ten floats each (position, normal, colour) covering the left and right halves of clip space,
 * with one six-index part per quad. The fixture takes the renderer from the director, makes a
 * program state from the built-in position-colour program without MVP, and holds it and the mesh
 * until TearDown. Two tests make the configuration report plain OpenGL ES 2.0 to run the path
 * without vertex array objects. TearDown calls gatherGPUInfo to restore the real capabilities.
 */
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/MeshVertexData.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Macros.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/MeshCommand.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexIndexBuffer.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using test::GLCallRecorder;

// Describes one float attribute bound to the given slot: size components of 4 bytes each.
MeshVertexAttrib attrib(int size, int kind) {
  MeshVertexAttrib a;
  a.size = size;
  a.type = GL_FLOAT;
  a.vertexAttrib = kind;
  a.attribSizeBytes = size * 4;
  return a;
}

// Two clip-space quads, left half red and right half blue, with a normal
// between position and colour that the colour program does not read.
MeshData twoQuads() {
  MeshData data;
  data.attributes = {attrib(3, GLProgram::VERTEX_ATTRIB_POSITION),
                     attrib(3, GLProgram::VERTEX_ATTRIB_NORMAL),
                     attrib(4, GLProgram::VERTEX_ATTRIB_COLOR)};
  // Appends the corners top-left, bottom-left, top-right and bottom-right. Each has normal (0, 0,
  // 1) and colour (r, 0, b, 1).
  auto quad = [&](float x0, float x1, float r, float b) {
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {1, -1, 1, -1};
    for (int i = 0; i < 4; ++i) {
      data.vertices.insert(data.vertices.end(), {xs[i], ys[i], 0, 0, 0, 1, r, 0, b, 1});
    }
  };
  quad(-1, 0, 1, 0);
  quad(0, 1, 0, 1);
  // 0,1,2 and 3,2,1 are each quad's two triangles; the second part starts at 4 because its
  // vertices follow the first four.
  data.partIndices = {{0, 1, 2, 3, 2, 1}, {4, 5, 6, 7, 6, 5}};
  data.partIds = {"left", "right"};
  return data;
}

class MeshTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    renderer->clearDrawStats();
    // The chosen program reads position and colour but has no normal attribute, which the binding
    // test below relies on.
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    ASSERT_NE(program, nullptr);
    state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);
    state->retain();
    mesh = MeshVertexData::create(twoQuads());
    ASSERT_NE(mesh, nullptr);
    mesh->retain();
  }
  void TearDown() override {
    KT_SAFE_RELEASE(mesh);
    KT_SAFE_RELEASE(state);
    // Restores the real GPU facts after tests that overwrote them with setGLInfo.
    Configuration::getInstance()->gatherGPUInfo();
  }

  Renderer* renderer = nullptr;
  GLProgramState* state = nullptr;
  MeshVertexData* mesh = nullptr;
};

// Part ids, boxes (given only when one per part, else computed), the first
// of equal ids, the attribute query, and a part without indices skipped.
TEST_F(MeshTest, VertexDataFromRecords) {
  // 40 bytes per vertex is 3 + 3 + 4 floats at 4 bytes each; 8 vertices come from two quads of
  // four.
  EXPECT_EQ(mesh->getVertexBuffer()->getSizePerVertex(), 40);
  EXPECT_EQ(mesh->getVertexBuffer()->getVertexNumber(), 8);
  ASSERT_EQ(mesh->getMeshIndexDataCount(), 2);
  EXPECT_EQ(mesh->getMeshIndexDataById("right"), mesh->getMeshIndexDataByIndex(1));
  EXPECT_EQ(mesh->getMeshIndexDataById("none"), nullptr);
  EXPECT_EQ(mesh->getMeshIndexDataByIndex(2), nullptr);
  EXPECT_TRUE(mesh->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL));
  EXPECT_FALSE(mesh->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TEX_COORD));
  // The first part's box was computed from its vertices, so x runs from -1 to 0.
  const AABB& left = mesh->getMeshIndexDataByIndex(0)->getAABB();
  EXPECT_EQ(left._min.x, -1);
  EXPECT_EQ(left._max.x, 0);
  EXPECT_EQ(mesh->getMeshIndexDataByIndex(0)->getPrimitiveType(), GLenum(GL_TRIANGLES));
  EXPECT_EQ(mesh->getMeshIndexDataByIndex(1)->getIndexBuffer()->getIndexNumber(), 6);

  // The altered records have one id for four parts, a third part of three indices, an empty fourth
  // part and three boxes. Three boxes for four parts do not match, so every box is computed.
  MeshData data = twoQuads();
  data.partIds = {"same"};
  data.partIndices.push_back({0, 1, 2});
  data.partIndices.push_back({});
  data.partAABBs = {AABB(Vec3(5, 5, 5), Vec3(6, 6, 6)), AABB(), AABB()};  // 3 boxes, 4 parts
  test::LogCapture logs;
  MeshVertexData* computed = MeshVertexData::create(data);
  // The empty fourth part is dropped with a logged message, leaving three.
  ASSERT_EQ(computed->getMeshIndexDataCount(), 3);
  EXPECT_TRUE(logs.contains("no indices"));
  // Parts beyond the id list get an empty id.
  EXPECT_EQ(computed->getMeshIndexDataByIndex(1)->getId(), "");
  EXPECT_EQ(computed->getMeshIndexDataById("same"), computed->getMeshIndexDataByIndex(0));
  // Computed from the vertices, ignoring the given (5, 5, 5) box.
  EXPECT_EQ(computed->getMeshIndexDataByIndex(0)->getAABB()._min.x, -1);

  data.partIndices.pop_back();  // now 3 parts, 3 boxes: taken as given
  MeshVertexData* given = MeshVertexData::create(data);
  EXPECT_EQ(given->getMeshIndexDataByIndex(0)->getAABB()._min.x, 5);

  // No indices give an empty box.
  EXPECT_TRUE(Bundle3D::calculateAABB(data.vertices, 40, {}).isEmpty());
  // With a 40-byte stride, index 0 is the vertex at (-1, 1, 0), so the box shrinks to that one
  // point.
  const AABB skipped = Bundle3D::calculateAABB(data.vertices, 40, {0, 900});
  EXPECT_EQ(skipped._max.x, -1);  // index 900 lies past the vertices
}

// One binding per (part, program state); a destroyed binding leaves the
// cache, so the pair gets a fresh one.
TEST_F(MeshTest, BindingsAreSharedPerPair) {
  MeshIndexData* part = mesh->getMeshIndexDataByIndex(0);
  GLCallRecorder calls;
  {
    // The local pool collects the autoreleased bindings made in this block. Draining it at the
    // block's end destroys them and takes them out of the cache.
    AutoreleasePool local("mesh test");
    VertexAttribBinding* first = VertexAttribBinding::create(part, state);
    ASSERT_NE(first, nullptr);
    const int pointersSet = calls.count("glVertexAttribPointer");
    EXPECT_EQ(pointersSet, 2);  // position and colour; the program has no normal
    EXPECT_EQ(first->getVertexAttribsFlags(),
              (1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR));
    // The same part and state return the cached binding, and no pointer is set again.
    EXPECT_EQ(VertexAttribBinding::create(part, state), first);
    EXPECT_EQ(calls.count("glVertexAttribPointer"), pointersSet);
    // A different part gets its own binding.
    EXPECT_NE(VertexAttribBinding::create(mesh->getMeshIndexDataByIndex(1), state), first);
  }
  calls.clear();
  // After the pool drained, the pair builds a fresh binding and sets both pointers again.
  VertexAttribBinding::create(part, state);
  EXPECT_EQ(calls.count("glVertexAttribPointer"), 2);
  // A null part yields no binding.
  EXPECT_EQ(VertexAttribBinding::create(nullptr, state), nullptr);
}

// Material-form commands draw each part through a pass and its binding, with
// and without vertex array objects; the skipped normal shifts nothing.
TEST_F(MeshTest, MaterialCommandsDrawTheirParts) {
  // Runs once with vertex array objects and once after setGLInfo reports a plain OpenGL ES 2.0
  // context, which is expected to switch them off.
  for (bool vao : {true, false}) {
    SCOPED_TRACE(vao ? "vertex array objects" : "plain buffers");
    if (!vao) Configuration::getInstance()->setGLInfo("v", "r", "OpenGL ES 2.0", "", 2048, 8, 0);
    test::OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.isComplete());
    GL::clear(GL_DEPTH_BUFFER_BIT);
    MeshCommand commands[2];
    for (int i = 0; i < 2; ++i) {
      MeshIndexData* part = mesh->getMeshIndexDataByIndex(i);
      // Each part gets its own material around a clone of the shared state, so each pass has a
      // separate program state for its binding.
      Material* material = Material::createWithGLStateProgram(state->clone());
      ASSERT_NE(material, nullptr);
      Pass* pass = material->getTechnique()->getPassByIndex(0);
      VertexAttribBinding* binding = VertexAttribBinding::create(part, pass->getGLProgramState());
      EXPECT_EQ(binding->getVAO() != 0, vao);
      pass->setVertexAttribBinding(binding);
      material->retain();  // held for the frame
      commands[i].init(0, material, mesh->getVertexBuffer()->getVBO(),
                       part->getIndexBuffer()->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                       Mat4::IDENTITY, 0);
      commands[i].setTransparent(false);
      // The id is built from the state, both buffers and the blend. The parts differ in index
      // buffer, so their ids differ.
      commands[i].genMaterialID(0, pass->getGLProgramState(), mesh->getVertexBuffer()->getVBO(),
                                part->getIndexBuffer()->getVBO(), BlendFunc::DISABLE);
    }
    EXPECT_NE(commands[0].getMaterialID(), commands[1].getMaterialID());
    EXPECT_TRUE(commands[0].is3D());
    EXPECT_EQ(commands[0].getDepth(), 0);
    renderer->clearDrawStats();
    renderer->addCommand(&commands[0]);
    renderer->addCommand(&commands[1]);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    // 12 vertices is 6 indices for each of the two parts.
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    // Pixel (1, 4) lies in the left half and must be red, and (6, 4) in the right half must be
    // blue. This shows the skipped normal did not shift the colour reads.
    EXPECT_EQ(target.pixel(1, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(target.pixel(6, 4), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(commands[0].getVAO(), 0u);  // the material form never builds one
    // Drops the retain taken for each material for the frame.
    for (auto& c : commands) c.getMaterial()->release();
  }
}

// Program-state commands with one material id share one set-up; skipping
// batching draws alone; a batch ends before 2D work.
TEST_F(MeshTest, ProgramStateCommandsBatch) {
  // Pointers set by hand with a 40-byte stride: position at offset 0, colour at byte 24, after six
  // floats of position and normal.
  state->setVertexAttribPointer("a_position", 3, GL_FLOAT, false, 40, nullptr);
  state->setVertexAttribPointer("a_color", 4, GL_FLOAT, false, 40,
                                reinterpret_cast<void*>(uintptr_t{24}));
  // One default state block shared by all three commands.
  RenderState::StateBlock* block = RenderState::StateBlock::create();
  block->retain();
  for (bool vao : {true, false}) {
    SCOPED_TRACE(vao ? "vertex array objects" : "plain buffers");
    if (!vao) Configuration::getInstance()->setGLInfo("v", "r", "OpenGL ES 2.0", "", 2048, 8, 0);
    test::OffscreenTarget target(8, 8);
    GL::clear(GL_DEPTH_BUFFER_BIT);
    MeshIndexData* part = mesh->getMeshIndexDataByIndex(1);
    const uint32_t vbo = mesh->getVertexBuffer()->getVBO();
    const uint32_t ibo = part->getIndexBuffer()->getVBO();
    MeshCommand a, b, alone;
    for (MeshCommand* c : {&a, &b, &alone}) {
      c->init(0, 0, state, block, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY,
              0);
      c->genMaterialID(0, state, vbo, ibo, BlendFunc::DISABLE);
    }
    // alone has the same id as a and b but must still be drawn by itself.
    alone.setSkipBatching(true);
    for (MeshCommand* c : {&a, &b, &alone}) c->setTransparent(false);  // kept in order
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    MeshCommand other;
    // Only the index buffer differs, by one, and that alone changes the id.
    other.genMaterialID(0, state, vbo, ibo + 1, BlendFunc::DISABLE);
    EXPECT_NE(other.getMaterialID(), a.getMaterialID());

    GLCallRecorder calls;
    renderer->clearDrawStats();
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(&alone);
    renderer->render();
    // One draw per command: a and b draw within the shared set-up, and alone draws separately.
    EXPECT_EQ(calls.count("glDrawElements"), 3);
    // Attributes: once for the batch (in the VAO when built) and once for the lone draw.
    EXPECT_EQ(calls.count("glVertexAttribPointer"), 4);
    // The batch builds a VAO only when the configuration allows it; the lone draw never does.
    EXPECT_EQ(a.getVAO() != 0, vao);
    EXPECT_EQ(alone.getVAO(), 0u);
    EXPECT_EQ(target.pixel(6, 4), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    // All three commands draw the right part, so the left half stays untouched, with alpha 0.
    EXPECT_EQ(target.pixel(1, 4)[3], 0);
  }
  block->release();
}

// Equal ids from different words (a hash collision) never batch: each
// command draws its own part.
TEST_F(MeshTest, CollidingIdsDoNotBatch) {
  // A command whose material id can be overwritten, to fake a collision between two different sets
  // of state.
  struct ForcedIdCommand : MeshCommand {
    void forceMaterialID(uint32_t id) { _materialID = id; }
  };
  state->setVertexAttribPointer("a_position", 3, GL_FLOAT, false, 40, nullptr);
  state->setVertexAttribPointer("a_color", 4, GL_FLOAT, false, 40,
                                reinterpret_cast<void*>(uintptr_t{24}));
  RenderState::StateBlock* block = RenderState::StateBlock::create();
  block->retain();
  test::OffscreenTarget target(8, 8);
  GL::clear(GL_DEPTH_BUFFER_BIT);
  const uint32_t vbo = mesh->getVertexBuffer()->getVBO();
  ForcedIdCommand left, right;
  ForcedIdCommand* commands[2] = {&left, &right};
  for (int i = 0; i < 2; ++i) {
    const uint32_t ibo = mesh->getMeshIndexDataByIndex(i)->getIndexBuffer()->getVBO();
    commands[i]->init(0, 0, state, block, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                      Mat4::IDENTITY, 0);
    commands[i]->genMaterialID(0, state, vbo, ibo, BlendFunc::DISABLE);
    commands[i]->setTransparent(false);
  }
  // right now carries left's id, but sameMaterial compares more than the id and sees different
  // index buffers.
  right.forceMaterialID(left.getMaterialID());
  EXPECT_FALSE(right.sameMaterial(left));
  renderer->addCommand(&left);
  renderer->addCommand(&right);
  renderer->render();
  // Each half shows its own part's colour, so right drew its own indices rather than joining
  // left's batch.
  EXPECT_EQ(target.pixel(1, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(target.pixel(6, 4), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  block->release();
}

}  // namespace
}  // namespace kite
