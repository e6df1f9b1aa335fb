// Nodes hold the program state they draw with; material passes without a
// state of their own draw with their target node's.
#include <gtest/gtest.h>

#include <vector>

#include "RenderFixture.h"
#include "foundation/Macros.h"
#include "foundation/Vec4.h"
#include "nodes/Node.h"
#include "nodes/Sprite.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/MeshCommand.h"
#include "renderer/MeshVertexSource.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexIndexBuffer.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

// One quad (0, 0)–(w, h) of bare positions.
class QuadSource : public MeshVertexSource {
 public:
  QuadSource(float w, float h) {
    const float positions[] = {0, 0, 0, w, 0, 0, 0, h, 0, w, h, 0};
    const unsigned short indices[] = {0, 1, 2, 2, 1, 3};
    _vertices = VertexBuffer::create(12, 4, GL_STATIC_DRAW);
    _vertices->retain();
    _vertices->updateVertices(positions, 4, 0);
    _indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6, GL_STATIC_DRAW);
    _indices->retain();
    _indices->updateIndices(indices, 6, 0);
    MeshVertexAttrib position;
    position.size = 3;
    position.type = GL_FLOAT;
    position.vertexAttrib = GLProgram::VERTEX_ATTRIB_POSITION;
    position.attribSizeBytes = 12;
    _attribs.push_back(position);
  }
  ~QuadSource() override {
    _vertices->release();
    _indices->release();
  }
  VertexBuffer* getVertexBuffer() const override { return _vertices; }
  IndexBuffer* getIndexBuffer() const override { return _indices; }
  const std::vector<MeshVertexAttrib>* getVertexAttribs() const override { return &_attribs; }

 private:
  VertexBuffer* _vertices = nullptr;
  IndexBuffer* _indices = nullptr;
  std::vector<MeshVertexAttrib> _attribs;
};

// Draws its quad through a material whose one pass has no program state;
// the material's target is the node itself.
class MaterialQuad : public Node {
 public:
  static MaterialQuad* create(GLProgramState* nodeState, float w, float h) {
    auto* node = new MaterialQuad();
    node->init();
    node->setGLProgramState(nodeState);
    node->_source = new QuadSource(w, h);
    GLProgram* program = nodeState ? nodeState->getGLProgram() : uColorProgram();
    node->_material = Material::createWithGLStateProgram(GLProgramState::create(program));
    node->_material->retain();
    node->_material->setTarget(node);
    Pass* pass = node->_material->getTechnique()->getPassByIndex(0);
    pass->setGLProgramState(nullptr);
    pass->setVertexAttribBinding(
        VertexAttribBinding::create(node->_source, GLProgramState::create(program)));
    node->autorelease();
    return node;
  }
  static GLProgram* uColorProgram() {
    return GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
  }
  Pass* pass() const { return _material->getTechnique()->getPassByIndex(0); }

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
    _command.init(_globalZOrder, _material, _source->getVertexBuffer()->getVBO(),
                  _source->getIndexBuffer()->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, transform,
                  flags);
    _command.setTransparent(false);
    renderer->addCommand(&_command);
  }

 private:
  ~MaterialQuad() override {
    _material->release();
    _source->release();
  }
  QuadSource* _source = nullptr;
  Material* _material = nullptr;
  MeshCommand _command;
};

class NodeProgramStateTest : public test::FrameTest {};

// The setter retains and binds; replacing or dropping a state gives back the
// reference and the binding; setGLProgram goes through the shared state and
// does nothing when the current state already uses that program.
TEST_F(NodeProgramStateTest, HoldsRetainsAndBindsItsState) {
  GLProgram* program = MaterialQuad::uColorProgram();
  ASSERT_NE(program, nullptr);
  GLProgramState* own = GLProgramState::create(program);
  own->retain();
  const unsigned int held = own->getReferenceCount();
  auto* node = new Node();  // not autoreleased: the last release destroys it
  EXPECT_EQ(node->getGLProgramState(), nullptr);
  EXPECT_EQ(node->getGLProgram(), nullptr);

  node->setGLProgramState(own);
  EXPECT_EQ(node->getGLProgramState(), own);
  EXPECT_EQ(node->getGLProgram(), program);
  EXPECT_EQ(own->getReferenceCount(), held + 1);
  EXPECT_EQ(own->getNodeBinding(), node);
  node->setGLProgram(program);  // same program: the own state stays
  EXPECT_EQ(node->getGLProgramState(), own);

  GLProgram* other = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
  node->setGLProgram(other);
  GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(other);
  EXPECT_EQ(node->getGLProgramState(), shared);
  EXPECT_EQ(shared->getNodeBinding(), node);
  EXPECT_EQ(own->getReferenceCount(), held);
  EXPECT_EQ(own->getNodeBinding(), nullptr);

  // Sprites of one program share its state.
  auto* a = Sprite::create();
  auto* b = Sprite::create();
  a->setGLProgram(other);
  b->setGLProgram(other);
  EXPECT_EQ(a->getGLProgramState(), shared);
  EXPECT_EQ(b->getGLProgramState(), shared);

  node->setGLProgram(nullptr);
  EXPECT_EQ(node->getGLProgramState(), nullptr);
  node->setGLProgramState(own);
  node->release();  // a dying node leaves no binding behind
  EXPECT_EQ(own->getNodeBinding(), nullptr);
  EXPECT_EQ(own->getReferenceCount(), held);
  own->release();
}

// A pass without a state of its own draws with its target node's state (the
// node's colour uniform shows); its hash follows the node's program; with no
// state anywhere the pass logs and draws nothing.
TEST_F(NodeProgramStateTest, PassWithoutStateDrawsWithTheNodes) {
  GLProgram* program = MaterialQuad::uColorProgram();
  ASSERT_NE(program, nullptr);
  GLProgramState* nodeState = GLProgramState::create(program);
  nodeState->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
  auto* quad = MaterialQuad::create(nodeState, kSize / 2, kSize);
  EXPECT_EQ(quad->pass()->getGLProgramState(), nullptr);
  Pass* owning = Pass::createWithGLProgramState(nullptr, GLProgramState::create(program));
  EXPECT_EQ(quad->pass()->getHash(), owning->getHash());

  drawFrame(quad);
  EXPECT_TRUE(pixelIs(4, kSize / 2, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(kSize - 4, kSize / 2, {0, 0, 0, 255}));

  nodeState->setUniformVec4("u_color", Vec4(0, 0, 1, 1));
  nextFrame();
  EXPECT_TRUE(pixelIs(4, kSize / 2, {0, 0, 255, 255}));

  test::LogCapture logs;
  drawFrame(MaterialQuad::create(nullptr, kSize / 2, kSize));
  EXPECT_TRUE(logs.contains("no program state"));
  EXPECT_TRUE(pixelIs(4, kSize / 2, {0, 0, 0, 255}));
}

}  // namespace
