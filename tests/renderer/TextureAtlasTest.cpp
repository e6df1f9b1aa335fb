#include "renderer/TextureAtlas.h"

#include <string>

#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/RenderState.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using TextureAtlasTest = test::GLRenderTest;

V3F_C4B_T2F_Quad tagged(char tag) {
  V3F_C4B_T2F_Quad q{};
  q.tl.vertices.x = static_cast<float>(tag);
  return q;
}

std::string tags(TextureAtlas* atlas) {
  std::string out;
  V3F_C4B_T2F_Quad* quads = atlas->getQuads();
  for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) {
    out += static_cast<char>(quads[i].tl.vertices.x);
  }
  return out;
}

TextureAtlas* filled(const std::string& text, ssize_t capacity) {
  TextureAtlas* atlas = TextureAtlas::createWithTexture(nullptr, capacity);
  for (size_t i = 0; i < text.size(); ++i) {
    V3F_C4B_T2F_Quad q = tagged(text[i]);
    atlas->updateQuad(&q, static_cast<ssize_t>(i));
  }
  return atlas;
}

// Insert, remove and the two moves keep every other quad in place.
TEST_F(TextureAtlasTest, QuadOperations) {
  EXPECT_EQ(tags(filled("ABCDEFG", 10)), "ABCDEFG");
  TextureAtlas* atlas = filled("ABCDEFG", 10);
  atlas->moveQuadsFromIndex(5, 2, 1);
  EXPECT_EQ(tags(atlas), "AFGBCDE");
  atlas = filled("ABCDEFG", 10);
  atlas->moveQuadsFromIndex(1, 2, 3);
  EXPECT_EQ(tags(atlas), "ADEBCFG");

  V3F_C4B_T2F_Quad x = tagged('X');
  atlas = filled("ABC", 10);
  atlas->insertQuad(&x, 3);  // at the total: appends
  atlas->insertQuad(&x, 0);
  EXPECT_EQ(tags(atlas), "XABCX");
  atlas->removeQuadAtIndex(4);
  atlas->removeQuadsAtIndex(0, 2);
  EXPECT_EQ(tags(atlas), "BC");

  atlas = TextureAtlas::createWithTexture(nullptr, 10);
  atlas->updateQuad(&x, 5);
  EXPECT_EQ(atlas->getTotalQuads(), 6);

  atlas = filled("ABCDE", 5);
  atlas->moveQuadsFromIndex(3, 1);  // D E to 1, total unchanged
  EXPECT_EQ(tags(atlas), "ADEDE");
  ASSERT_TRUE(atlas->resizeCapacity(3));
  EXPECT_EQ(atlas->getCapacity(), 3);
  EXPECT_EQ(tags(atlas), "ADE");
  ASSERT_TRUE(atlas->resizeCapacity(8));
  EXPECT_EQ(tags(atlas), "ADE");
  EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 3>");
}

// Index arguments beyond the quads an operation may touch are refused.
TEST_F(TextureAtlasTest, OutOfRangeIsRefused) {
  TextureAtlas* atlas = filled("ABC", 4);
  V3F_C4B_T2F_Quad x = tagged('X');
  test::LogCapture log;
  atlas->updateQuad(&x, 4);
  atlas->updateQuad(&x, -1);
  atlas->insertQuad(&x, 5);
  atlas->removeQuadAtIndex(3);
  atlas->removeQuadsAtIndex(2, 2);
  atlas->moveQuadsFromIndex(0, 2, 2);
  atlas->moveQuadsFromIndex(1, 3);
  atlas->fillWithEmptyQuadsFromIndex(3, 2);
  atlas->increaseTotalQuadsWith(2);
  EXPECT_EQ(tags(atlas), "ABC");
  EXPECT_EQ(log.lines().size(), 9u);
}

// The capacity is bounded; a larger one is refused before anything is sized
// from it, and a refused resize leaves the atlas as it was.
TEST_F(TextureAtlasTest, CapacityIsBounded) {
  test::LogCapture log;
  for (ssize_t capacity : {ssize_t(1537228672809129472), ssize_t(TextureAtlas::MAX_CAPACITY + 1), ssize_t(-1)}) {
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, capacity), nullptr) << capacity;
  }
  EXPECT_TRUE(log.contains("is refused"));
  TextureAtlas* atlas = filled("ABC", 4);
  for (ssize_t capacity : {ssize_t(1537228672809129472), ssize_t(TextureAtlas::MAX_CAPACITY + 1), ssize_t(-2)}) {
    EXPECT_FALSE(atlas->resizeCapacity(capacity)) << capacity;
    EXPECT_EQ(atlas->getCapacity(), 4);
    EXPECT_EQ(tags(atlas), "ABC");
  }
}

// An atlas past what 16-bit indices address draws every quad, a chunk of
// QUADS_PER_DRAW quads a call (a run from the middle of one chunk into the
// next included), with and without vertex array objects.
TEST_F(TextureAtlasTest, LargeAtlasDrawsInChunks) {
  constexpr ssize_t kChunk = TextureAtlas::QUADS_PER_DRAW;
  ASSERT_EQ(kChunk, 16384);
  // Quad index and the pixel (x, 0) of a 4 x 4 target it covers; the other quads are empty.
  const std::pair<ssize_t, int> placed[] = {{3, 0}, {kChunk - 1, 1}, {kChunk, 2}, {2 * kChunk + 5, 3}};
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
  ASSERT_NE(program, nullptr);
  for (bool vao : {true, false}) {
    SCOPED_TRACE(vao ? "vertex array objects" : "plain buffers");
    if (!vao) Configuration::getInstance()->setGLInfo("v", "r", "OpenGL ES 2.0", "", 2048, 8, 0);
    ASSERT_EQ(Configuration::getInstance()->supportsShareableVAO(), vao);
    test::OffscreenTarget target(4, 4);
    ASSERT_TRUE(target.isComplete());
    TextureAtlas* atlas = TextureAtlas::createWithTexture(nullptr, 2 * kChunk + 10);
    ASSERT_NE(atlas, nullptr);
    atlas->increaseTotalQuadsWith(2 * kChunk + 10);
    for (const auto& [index, x] : placed) {
      // Pixel x of the 4-pixel row in clip space: [-1 + x / 2, -1 + (x + 1) / 2], row 0.
      const float l = -1.0f + 0.5f * float(x), r = l + 0.5f, b = -1.0f, t = -0.5f;
      V3F_C4B_T2F_Quad q{};
      q.bl.vertices = Vec3(l, b, 0);
      q.br.vertices = Vec3(r, b, 0);
      q.tl.vertices = Vec3(l, t, 0);
      q.tr.vertices = Vec3(r, t, 0);
      q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = test::kGreen4B;
      atlas->updateQuad(&q, index);
    }
    auto draw = [&](ssize_t count, ssize_t start) {
      glClearColor(0, 0, 0, 1);
      GL::clear(GL_COLOR_BUFFER_BIT);
      program->use();
      program->setUniformsForBuiltins(Mat4::IDENTITY);
      test::GLCallRecorder calls;
      atlas->drawNumberOfQuads(count, start);
      std::string lit;
      for (int x = 0; x < 4; ++x) lit += target.pixel(x, 0) == test::kGreen ? 'G' : '.';
      return std::make_pair(calls.count("glDrawElements"), lit);
    };
    EXPECT_EQ(draw(atlas->getTotalQuads(), 0), std::make_pair(3, std::string("GGGG")));
    EXPECT_EQ(draw(2, kChunk - 1), std::make_pair(2, std::string(".GG.")));
    EXPECT_EQ(draw(6, 2 * kChunk), std::make_pair(1, std::string("...G")));
    // The vertex array object is pointed back at quad 0 for the next draw.
    EXPECT_EQ(draw(10, 0), std::make_pair(1, std::string("G...")));
  }
}

// Drawing 0 quads makes no GL call; drawing counts one batch.
TEST_F(TextureAtlasTest, DrawCounts) {
  TextureAtlas* atlas = filled("AB", 2);
  test::GLCallRecorder calls;
  atlas->drawNumberOfQuads(0, 0);
  EXPECT_EQ(calls.total(), 0);
  atlas->drawQuads();
  EXPECT_EQ(calls.count("glDrawElements"), 1);
}

// A block issues GL calls only for values that differ from the GL mirror,
// and restore puts back only what an earlier bind changed.
TEST_F(TextureAtlasTest, StateBlocksCallOnlyOnChange) {
  RenderState::initialize();
  RenderState::StateBlock::restore(0);
  auto* block = RenderState::StateBlock::create();
  test::GLCallRecorder calls;
  block->bind();
  EXPECT_EQ(calls.total(), 0);

  block->setCullFace(true);
  block->setState("depthFunc", "lequal");
  EXPECT_EQ(block->_depthFunction, RenderState::DEPTH_LEQUAL);
  block->setState("blend", "TRUE");
  EXPECT_FALSE(block->_blendEnabled);
  block->setBlend(true);
  block->bind();
  EXPECT_EQ(calls.count("glEnable"), 1);
  EXPECT_EQ(calls.count("glDepthFunc"), 1);
  calls.clear();
  block->bind();
  EXPECT_EQ(calls.total(), 0);
  RenderState::StateBlock::restore(0);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(RenderState::StateBlock::_defaultState->_bits & RenderState::StateBlock::RS_CULL_FACE,
            0);
  EXPECT_EQ(parseBlend("nothing"), RenderState::BLEND_ONE);
}

}  // namespace
}  // namespace kite
