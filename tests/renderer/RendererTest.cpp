#include "platform/GLDraw.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Ref.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/RenderCommand.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TrianglesCommand.h"
#include "support/ClearPool.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using test::GLCallRecorder;

// A custom command whose depth the test sets, recording when it runs.
class Probe : public CustomCommand {
 public:
  Probe(std::vector<int>* log, int id, float order, bool is3D = false, bool transparent = true,
        float depth = 0) {
    init(order);
    set3D(is3D);
    setTransparent(transparent);
    _depth = depth;
    func = [log, id] { log->push_back(id); };
  }
};

class RendererTest : public test::GLTest {
 protected:
  void SetUp() override {
    test::GLTest::SetUp();
    if (IsSkipped()) return;
    // The batch buffers follow the GL's facts, which another test may have reset.
    Configuration::getInstance()->gatherGPUInfo();
    renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    renderer->clearDrawStats();
    program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    ASSERT_NE(program, nullptr);
    state = GLProgramState::getOrCreateWithGLProgram(program);
    ASSERT_NE(state, nullptr);
  }

  // A quad in clip space covering x in [x0, x1], all y, in one colour.
  static V3F_C4B_T2F_Quad quad(float x0, float x1, Color4B color) {
    V3F_C4B_T2F_Quad q;
    q.tl = {{x0, 1, 0}, color, {}};
    q.bl = {{x0, -1, 0}, color, {}};
    q.tr = {{x1, 1, 0}, color, {}};
    q.br = {{x1, -1, 0}, color, {}};
    return q;
  }

  // A sprite-program command drawing one quad (two triangles on its diagonal).
  static void initSprite(TrianglesCommand* cmd, const Texture2D& texture, V3F_C4B_T2F_Quad* q,
                         const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED) {
    static unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    GLProgramState* sprite = GLProgramState::getOrCreateWithGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    cmd->init(0, texture.getName(), sprite, blend, TrianglesCommand::Triangles{&q->tl, indices, 4, 6},
              Mat4::IDENTITY, 0);
  }

  Renderer* renderer = nullptr;
  GLProgram* program = nullptr;
  GLProgramState* state = nullptr;
};

// Groups run in the order negative, opaque 3D, transparent 3D (farthest
// first), zero, positive, whatever the order of adding.
TEST_F(RendererTest, QueueOrder) {
  std::vector<int> ran;
  Probe pos(&ran, 6, 1), zero(&ran, 5, 0), near3D(&ran, 4, 0, true, true, 1),
      far3D(&ran, 3, 0, true, true, 9), opaque(&ran, 2, 0, true, false), neg2(&ran, 0, -2),
      neg1(&ran, 1, -1);
  for (RenderCommand* c : std::initializer_list<RenderCommand*>{&pos, &zero, &near3D, &far3D,
                                                                &opaque, &neg1, &neg2}) {
    renderer->addCommand(c);
  }
  renderer->render();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  ran.clear();
  renderer->render();  // the queues were emptied
  EXPECT_TRUE(ran.empty());
}

// A group's queue is drawn where the group command falls; its id is reused.
TEST_F(RendererTest, GroupCommands) {
  std::vector<int> ran;
  const size_t queues = renderer->getRenderQueueCount();
  {
    GroupCommand group;
    group.init(0);
    Probe before(&ran, 0, 0), inner(&ran, 1, 0), after(&ran, 2, 0);
    renderer->addCommand(&before);
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&inner);
    renderer->popGroup();
    renderer->addCommand(&after);
    renderer->render();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  }
  auto* first = new GroupCommand();
  auto* second = new GroupCommand();
  const int firstID = first->getRenderQueueID();
  const size_t before = renderer->getRenderQueueCount();
  delete first;
  GroupCommand third;
  EXPECT_EQ(third.getRenderQueueID(), firstID);
  EXPECT_EQ(renderer->getRenderQueueCount(), before);
  EXPECT_GE(before, queues);
  delete second;
}

// A group command that lands in its own queue (or a cycle of groups) is
// drawn once and then skipped, not followed for ever.
TEST_F(RendererTest, QueueReachingItselfIsSkipped) {
  std::vector<int> ran;
  GroupCommand outer, inner;
  outer.init(0);
  inner.init(0);
  Probe inOuter(&ran, 1, 0), inInner(&ran, 2, 0), after(&ran, 3, 0);
  test::LogCapture log;
  renderer->addCommand(&outer);
  renderer->pushGroup(outer.getRenderQueueID());
  renderer->addCommand(&inOuter);
  renderer->addCommand(&outer);  // itself
  renderer->addCommand(&inner);
  renderer->pushGroup(inner.getRenderQueueID());
  renderer->addCommand(&inInner);
  renderer->addCommand(&outer);  // a cycle through inner
  renderer->popGroup();
  renderer->popGroup();
  renderer->addCommand(&after);
  renderer->render();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(log.contains("reached from within itself"));
}

// A command that renders again (a script's handler) is refused; the frame
// goes on with the commands after it.
TEST_F(RendererTest, RenderWhileRenderingIsRefused) {
  std::vector<int> ran;
  Probe before(&ran, 1, 0), after(&ran, 3, 0);
  CustomCommand again;
  again.init(0);
  again.func = [&] {
    ran.push_back(2);
    renderer->render();
  };
  test::LogCapture log;
  for (RenderCommand* c : std::initializer_list<RenderCommand*>{&before, &again, &after}) renderer->addCommand(c);
  renderer->render();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(log.contains("render() while rendering"));
}

// Queues made while the renderer walks one (group commands a handler makes)
// leave the walk whole.
TEST_F(RendererTest, QueuesMadeWhileRenderingMoveNone) {
  std::vector<int> ran;
  std::vector<std::unique_ptr<GroupCommand>> made;
  GroupCommand group;
  group.init(0);
  CustomCommand maker;
  maker.init(0);
  maker.func = [&] {
    for (int i = 0; i < 64; ++i) made.push_back(std::make_unique<GroupCommand>());
  };
  Probe inGroup(&ran, 1, 0), after(&ran, 2, 0);
  renderer->addCommand(&group);
  renderer->pushGroup(group.getRenderQueueID());
  renderer->addCommand(&maker);
  renderer->addCommand(&inGroup);
  renderer->popGroup();
  renderer->addCommand(&after);
  renderer->render();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(made.size(), 64u);
}

// What is kept while commands wait or run lives until the frame is drawn;
// with nothing queued it is not kept.
TEST_F(RendererTest, KeptObjectsLiveUntilTheFrameIsDrawn) {
  struct Counted : Ref {
    explicit Counted(int* gone) : gone(gone) {}
    ~Counted() override { ++*gone; }
    int* gone;
  };
  int gone = 0;
  auto* idle = new Counted(&gone);
  renderer->keepUntilDrawn(idle);
  idle->release();
  EXPECT_EQ(gone, 1);

  auto* queued = new Counted(&gone);
  auto* drawing = new Counted(&gone);
  int seenGone = -1;
  CustomCommand during;
  during.init(0);
  during.func = [&] {
    renderer->keepUntilDrawn(drawing);
    drawing->release();
    seenGone = gone;
  };
  renderer->addCommand(&during);
  renderer->keepUntilDrawn(queued);
  queued->release();
  EXPECT_EQ(gone, 1);
  renderer->render();
  EXPECT_EQ(seenGone, 1);
  EXPECT_EQ(gone, 3);
}

// The clear colour starts opaque black: a frame is opaque where nothing is drawn.
TEST_F(RendererTest, ClearColourStartsOpaqueBlack) {
  test::OffscreenTarget target(4, 4);
  ASSERT_TRUE(target.isComplete());
  Renderer fresh;
  const Color4F c = fresh.getClearColor();
  EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}), (std::vector<float>{0, 0, 0, 1}));
  fresh.initGLView();
  glClearColor(1, 1, 1, 0);
  GL::clear(GL_COLOR_BUFFER_BIT);
  fresh.clear();
  EXPECT_EQ(target.pixel(1, 1), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

// Equal materials share one call; a custom command or another material splits it.
TEST_F(RendererTest, QuadBatching) {
  test::OffscreenTarget target(8, 8);
  ASSERT_TRUE(target.isComplete());
  V3F_C4B_T2F_Quad left = quad(-1, 0, Color4B(255, 0, 0, 255));
  V3F_C4B_T2F_Quad right = quad(0, 1, Color4B(0, 0, 255, 255));
  QuadCommand a, b;
  a.init(0, 0, state, BlendFunc::DISABLE, &left, 1, Mat4::IDENTITY, 0);
  b.init(0, 0, state, BlendFunc::DISABLE, &right, 1, Mat4::IDENTITY, 0);
  ASSERT_NE(a.getMaterialID(), 0u);
  ASSERT_EQ(a.getMaterialID(), b.getMaterialID());
  {
    GLCallRecorder calls;
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(calls.count("glDrawElements"), 1);
  }
  EXPECT_EQ(renderer->getDrawnBatches(), 1);
  EXPECT_EQ(renderer->getDrawnVertices(), 12);
  EXPECT_EQ(target.pixel(1, 4)[0], 255);
  EXPECT_EQ(target.pixel(6, 4)[2], 255);

  CustomCommand custom;
  renderer->clearDrawStats();
  renderer->addCommand(&a);
  renderer->addCommand(&custom);
  renderer->addCommand(&b);
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 2);

  QuadCommand blended;
  blended.init(0, 0, state, BlendFunc::ALPHA_PREMULTIPLIED, &right, 1, Mat4::IDENTITY, 0);
  renderer->clearDrawStats();
  renderer->addCommand(&a);
  renderer->addCommand(&blended);
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 2);
}

// Triangle commands: world-space vertices, offset indices, one call per material
// run, index counts cut to whole triangles, and a split when the buffer is full.
TEST_F(RendererTest, TriangleBatching) {
  test::OffscreenTarget target(8, 8);
  V3F_C4B_T2F_Quad q = quad(-1, 0, Color4B(0, 255, 0, 255));
  unsigned short indices[7] = {0, 1, 2, 3, 2, 1, 0};
  TrianglesCommand::Triangles tris{&q.tl, indices, 4, 7};
  Mat4 shift;
  shift.m[12] = 1.0f;  // moves the left half to the right
  TrianglesCommand a, b;
  a.init(0, 0, state, BlendFunc::DISABLE, tris, Mat4::IDENTITY, 0);
  b.init(0, 0, state, BlendFunc::DISABLE, tris, shift, 0);
  EXPECT_EQ(a.getIndexCount(), 6);
  renderer->addCommand(&a);
  renderer->addCommand(&b);
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 1);
  EXPECT_EQ(renderer->getDrawnVertices(), 12);
  EXPECT_EQ(target.pixel(1, 4)[1], 255);
  EXPECT_EQ(target.pixel(6, 4)[1], 255);

  // 16,384 quads fill the vertex buffer; one more starts a second call.
  std::vector<V3F_C4B_T2F_Quad> many(Renderer::VBO_SIZE / 4 + 1, q);
  std::vector<unsigned short> manyIndices(many.size() * 6);
  const unsigned short pattern[6] = {0, 1, 2, 3, 2, 1};
  for (size_t i = 0; i < manyIndices.size(); ++i) manyIndices[i] = pattern[i % 6];
  std::vector<TrianglesCommand> commands(many.size());
  for (size_t i = 0; i < many.size(); ++i) {
    commands[i].init(0, 0, state, BlendFunc::DISABLE,
                     TrianglesCommand::Triangles{&many[i].tl, &manyIndices[i * 6], 4, 6},
                     Mat4::IDENTITY, 0);
    renderer->addCommand(&commands[i]);
  }
  renderer->clearDrawStats();
  GLCallRecorder calls;
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 2);
  EXPECT_EQ(renderer->getDrawnVertices(), static_cast<int64_t>(many.size()) * 6);
  EXPECT_EQ(calls.count("glDrawElements"), 2);
}

// A queued command holds the program state it will apply: its owner's last
// reference may go before the queue is drawn (a script's GL node handler
// giving a sprite another state mid-frame).
TEST_F(RendererTest, QueuedCommandHoldsItsProgramState) {
  test::OffscreenTarget target(8, 8);
  V3F_C4B_T2F_Quad q = quad(-1, 1, Color4B(0, 255, 0, 255));
  unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
  GLProgramState* own = GLProgramState::create(program);
  ASSERT_NE(own, nullptr);
  TrianglesCommand cmd;
  cmd.init(0, 0, own, BlendFunc::DISABLE, TrianglesCommand::Triangles{&q.tl, indices, 4, 6}, Mat4::IDENTITY, 0);
  renderer->addCommand(&cmd);
  test::clearPool();  // the state's only other owner lets go
  renderer->render();
  EXPECT_EQ(target.pixel(4, 4)[1], 255);
}

// A command larger than a whole batch buffer is refused with a log line.
TEST_F(RendererTest, OversizedCommandsAreRefused) {
  std::vector<V3F_C4B_T2F> verts(Renderer::VBO_SIZE + 1);
  std::vector<unsigned short> indices(3);
  TrianglesCommand big;
  big.init(0, 0, state, BlendFunc::DISABLE,
           TrianglesCommand::Triangles{verts.data(), indices.data(),
                                       static_cast<ssize_t>(verts.size()), 3},
           Mat4::IDENTITY, 0);
  std::vector<V3F_C4B_T2F_Quad> quads(Renderer::VBO_SIZE / 4 + 1);
  QuadCommand bigQuads;
  bigQuads.init(0, 0, state, BlendFunc::DISABLE, quads.data(),
                static_cast<ssize_t>(quads.size()), Mat4::IDENTITY, 0);
  test::LogCapture log;
  renderer->addCommand(&big);
  renderer->addCommand(&bigQuads);
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 0);
  EXPECT_TRUE(log.contains("larger than the batch buffers"));
  EXPECT_TRUE(log.contains("larger than the batch buffer ("));
}

// Material ids: kept on an equal re-init, recomputed on a change, 0 with user uniforms.
TEST_F(RendererTest, MaterialIDs) {
  V3F_C4B_T2F_Quad q = quad(0, 1, Color4B::WHITE);
  QuadCommand a;
  a.init(0, 7, state, BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY, 0);
  const uint32_t id = a.getMaterialID();
  a.init(0, 7, state, BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY, 0);
  EXPECT_EQ(a.getMaterialID(), id);
  a.init(0, 8, state, BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY, 0);
  EXPECT_NE(a.getMaterialID(), id);
  EXPECT_EQ(id, hashMaterial(program->getProgram(), 7, BlendFunc::DISABLE));

  GLProgram* uniforms = GLProgramCache::getInstance()->getGLProgram(
      GLProgram::SHADER_NAME_POSITION_U_COLOR);
  ASSERT_NE(uniforms, nullptr);
  ASSERT_FALSE(uniforms->getUniforms().empty());
  a.init(0, 8, GLProgramState::getOrCreateWithGLProgram(uniforms), BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY, 0);
  EXPECT_EQ(a.getMaterialID(), 0u);
  EXPECT_TRUE(a.isSkipBatching());
  EXPECT_EQ(programNameOf(nullptr), 0u);

  // 3D without a visiting camera keeps the depth; 2D resets it.
  CustomCommand c;
  c.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
  EXPECT_TRUE(c.is3D());
  c.init(5.0f);
  EXPECT_TRUE(c.is3D());
  c.init(0, Mat4::IDENTITY, 0);
  EXPECT_FALSE(c.is3D());
}

// A textured quad samples the texture the command names; another name in the
// same batch gets its own call and its own texture.
TEST_F(RendererTest, TexturedQuadsDrawTheirTextures) {
  GLProgram* textured = GLProgramCache::getInstance()->getGLProgram(
      GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
  ASSERT_NE(textured, nullptr);
  GLProgramState* texturedState = GLProgramState::getOrCreateWithGLProgram(textured);
  ASSERT_EQ(texturedState->getUniformCount(), 0);
  const uint8_t red[4] = {255, 0, 0, 255};
  const uint8_t green[4] = {0, 255, 0, 255};
  Texture2D redTexture, greenTexture;
  ASSERT_TRUE(redTexture.initWithData(red, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  ASSERT_TRUE(
      greenTexture.initWithData(green, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  ASSERT_NE(redTexture.getName(), 0u);

  test::OffscreenTarget target(8, 8);
  V3F_C4B_T2F_Quad left = quad(-1, 0, Color4B::WHITE);
  V3F_C4B_T2F_Quad right = quad(0, 1, Color4B::WHITE);
  for (V3F_C4B_T2F_Quad* q : {&left, &right}) {
    q->tl.texCoords = {0, 0};
    q->bl.texCoords = {0, 1};
    q->tr.texCoords = {1, 0};
    q->br.texCoords = {1, 1};
  }
  QuadCommand a, b;
  a.init(0, redTexture.getName(), texturedState, BlendFunc::DISABLE, &left, 1, Mat4::IDENTITY, 0);
  b.init(0, greenTexture.getName(), texturedState, BlendFunc::DISABLE, &right, 1, Mat4::IDENTITY,
         0);
  EXPECT_NE(a.getMaterialID(), b.getMaterialID());
  renderer->addCommand(&a);
  renderer->addCommand(&b);
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 2);
  const auto l = target.pixel(1, 4);
  const auto r = target.pixel(6, 4);
  EXPECT_EQ((std::vector<int>{l[0], l[1], l[2]}), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ((std::vector<int>{r[0], r[1], r[2]}), (std::vector<int>{0, 255, 0}));

  // A batch command takes the atlas texture's name. The atlas retains the
  // texture on this stack, so it must go before the test returns.
  AutoreleasePool local("atlas of a stack texture");
  TextureAtlas* atlas = TextureAtlas::createWithTexture(&greenTexture, 1);
  ASSERT_NE(atlas, nullptr);
  BatchCommand batch;
  batch.init(0, textured, BlendFunc::DISABLE, atlas, Mat4::IDENTITY, 0);
  EXPECT_EQ(batch.getTextureID(), greenTexture.getName());
}

// Runs of the sprite program drawn the cheaper ways (opaque: no blending;
// white: the texture-only program) give the pixels of the full program and
// blend, within one step of rounding, over a blue background.
TEST_F(RendererTest, PlainRunsKeepTheirPixels) {
  GLProgramCache* cache = GLProgramCache::getInstance();
  GLProgram* sprite = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
  GLProgram* plain = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(plain, nullptr);
  const BlendFunc additive{GL_ONE, GL_ONE};
  struct Row {
    const char* what;
    uint8_t texel[4];
    Color4B color;
    BlendFunc blend;
    bool blendOff;    // the cheaper ways expected
    bool untinted;
  };
  const Row rows[] = {
      {"opaque, white", {200, 100, 50, 255}, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, true, true},
      {"opaque, white, straight alpha", {200, 100, 50, 255}, Color4B::WHITE,
       BlendFunc::ALPHA_NON_PREMULTIPLIED, true, true},
      {"opaque, tinted", {200, 100, 50, 255}, Color4B(255, 128, 0, 255),
       BlendFunc::ALPHA_PREMULTIPLIED, true, false},
      {"opaque, half opacity", {200, 100, 50, 255}, Color4B(128, 128, 128, 128),
       BlendFunc::ALPHA_PREMULTIPLIED, false, false},
      {"translucent, white", {100, 50, 25, 128}, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED,
       false, true},
      {"opaque, white, additive", {200, 100, 50, 255}, Color4B::WHITE, additive, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(row.texel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    test::OffscreenTarget target(8, 8);
    glClearColor(0, 0, 1, 1);
    GL::clear(GL_COLOR_BUFFER_BIT);
    V3F_C4B_T2F_Quad q = quad(-1, 1, row.color);
    TrianglesCommand cmd;
    initSprite(&cmd, texture, &q, row.blend);
    renderer->addCommand(&cmd);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_FALSE, row.blendOff);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current),
              (row.untinted ? plain : sprite)->getProgram());

    // The full program's sums: source = texel x colour, then the blend.
    const float dst[4] = {0, 0, 1, 1};
    float src[4];
    const uint8_t color[4] = {row.color.r, row.color.g, row.color.b, row.color.a};
    for (int i = 0; i < 4; ++i) src[i] = row.texel[i] / 255.0f * (color[i] / 255.0f);
    const auto factor = [&](uint32_t f) {
      return f == GL_ONE ? 1.0f : f == GL_SRC_ALPHA ? src[3] : f == GL_ONE_MINUS_SRC_ALPHA ? 1 - src[3] : 0.0f;
    };
    const auto got = target.pixel(4, 4);
    for (int i = 0; i < 4; ++i) {
      const float want = std::min(1.0f, src[i] * factor(row.blend.src) + dst[i] * factor(row.blend.dst));
      EXPECT_NEAR(got[i], want * 255, 1.01) << "channel " << i;
    }
    renderer->clearDrawStats();
  }
}

// One run of one texture stays one call when its vertices differ: a tinted
// command among white ones draws the whole run with the full program.
TEST_F(RendererTest, MixedRunStaysOneCall) {
  const uint8_t white[4] = {255, 255, 255, 255};
  Texture2D texture;
  ASSERT_TRUE(texture.initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  test::OffscreenTarget target(8, 8);
  V3F_C4B_T2F_Quad quads[3] = {quad(-1, -0.5f, Color4B::WHITE), quad(-0.5f, 0.5f, Color4B(255, 0, 0, 255)),
                               quad(0.5f, 1, Color4B::WHITE)};
  TrianglesCommand commands[3];
  for (int i = 0; i < 3; ++i) {
    initSprite(&commands[i], texture, &quads[i]);
    renderer->addCommand(&commands[i]);
  }
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 1);
  EXPECT_EQ((std::vector<int>{target.pixel(0, 4)[1], target.pixel(4, 4)[1], target.pixel(7, 4)[1]}),
            (std::vector<int>{255, 0, 255}));
  EXPECT_EQ(target.pixel(4, 4)[0], 255);
}

// The queues switch GL_BLEND themselves: a command without blending after
// such a switch still draws without it, whatever the command before set.
TEST_F(RendererTest, BlendOffSurvivesQueueSwitch) {
  test::OffscreenTarget target(8, 8);
  V3F_C4B_T2F_Quad blended = quad(-1, 1, Color4B(0, 0, 255, 255));
  V3F_C4B_T2F_Quad first = quad(-1, 1, Color4B(255, 0, 0, 255));
  V3F_C4B_T2F_Quad second = quad(-1, 1, Color4B(0, 255, 0, 128));
  QuadCommand a, b, c;
  a.init(-1, 0, state, BlendFunc::ALPHA_PREMULTIPLIED, &blended, 1, Mat4::IDENTITY, 0);
  b.init(-1, 0, state, BlendFunc::DISABLE, &first, 1, Mat4::IDENTITY, 0);
  c.init(0, 0, state, BlendFunc::DISABLE, &second, 1, Mat4::IDENTITY, 0);
  renderer->addCommand(&a);
  renderer->addCommand(&b);
  renderer->addCommand(&c);
  renderer->render();
  const auto p = target.pixel(4, 4);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 255, 0, 128}));
}

// Quads of the sprite program that later opaque quads of the batch hide are
// left out: the pixels are those of drawing them all, which is what the
// renderer does when a stencil test is on.
TEST_F(RendererTest, HiddenQuadsKeepThePixels) {
  const uint8_t texels[16] = {250, 10, 10, 255, 10, 250, 10, 255, 10, 10, 250, 255, 250, 250, 10, 255};
  Texture2D opaque, other;
  ASSERT_TRUE(opaque.initWithData(texels, 16, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
  ASSERT_TRUE(other.initWithData(texels, 16, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
  constexpr int kSide = 64;
  test::OffscreenTarget target(kSide, kSide);

  // Three runs: opaque quads, translucent ones of another texture, opaque
  // ones again; turned squares of varied size and colour, one a screen wide.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<V3F_C4B_T2F_Quad> quads;
  std::vector<int> runOf;
  for (int run = 0; run < 3; ++run) {
    const int count = run == 1 ? 20 : 150;
    for (int i = 0; i < count; ++i) {
      const float cx = unit(random) * 2.4f - 1.2f, cy = unit(random) * 2.4f - 1.2f;
      const float half = 0.05f + unit(random) * (i == 0 && run == 0 ? 1.5f : 0.3f);
      const float a = unit(random) * 6.2832f, c = std::cos(a) * half, d = std::sin(a) * half;
      const Color4B color(static_cast<uint8_t>(random() % 256), static_cast<uint8_t>(random() % 256),
                          static_cast<uint8_t>(random() % 256), run == 1 ? 128 : 255);
      V3F_C4B_T2F_Quad q;
      q.tl = {{cx - c - d, cy - d + c, 0}, color, {0, 0}};
      q.bl = {{cx - c + d, cy - d - c, 0}, color, {0, 1}};
      q.tr = {{cx + c - d, cy + d + c, 0}, color, {1, 0}};
      q.br = {{cx + c + d, cy + d - c, 0}, color, {1, 1}};
      quads.push_back(q);
      runOf.push_back(run);
    }
  }
  std::vector<TrianglesCommand> commands(quads.size());
  const auto draw = [&](std::vector<uint8_t>* pixels) {
    glClearColor(0, 0, 0, 1);
    GL::clear(GL_COLOR_BUFFER_BIT);
    renderer->clearDrawStats();
    for (size_t i = 0; i < quads.size(); ++i) {
      initSprite(&commands[i], runOf[i] == 1 ? other : opaque, &quads[i]);
      renderer->addCommand(&commands[i]);
    }
    renderer->render();
    pixels->assign(kSide * kSide * 4, 0);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
  };
  std::vector<uint8_t> culled, full;
  draw(&culled);
  const int64_t culledBatches = renderer->getDrawnBatches();
  const int64_t culledVertices = renderer->getDrawnVertices();
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  draw(&full);
  glDisable(GL_STENCIL_TEST);
  EXPECT_EQ(culledBatches, 3);
  EXPECT_EQ(renderer->getDrawnBatches(), 3);
  EXPECT_EQ(renderer->getDrawnVertices(), static_cast<int64_t>(quads.size()) * 6);
  EXPECT_LT(culledVertices, renderer->getDrawnVertices());
  size_t differ = 0;
  for (size_t i = 0; i < full.size(); i += 4) differ += std::memcmp(&full[i], &culled[i], 4) != 0;
  EXPECT_EQ(differ, 0u) << "pixels that differ";
}

// A batch that mixes a triangle with quads: the pass finds each command's
// own vertices, hides the quads a later one covers and keeps the triangle.
TEST_F(RendererTest, HiddenQuadsBesideATriangle) {
  const uint8_t white[4] = {255, 255, 255, 255};
  Texture2D texture;
  ASSERT_TRUE(texture.initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  test::OffscreenTarget target(16, 16);
  const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
  V3F_C4B_T2F_Quad under[2] = {quad(-1, -0.5f, red), quad(-0.75f, -0.25f, red)};
  V3F_C4B_T2F_Quad cover = quad(-1, 0, green);
  V3F_C4B_T2F triangle[3] = {{{0.25f, -1, 0}, blue, {}}, {{1, -1, 0}, blue, {}}, {{1, 1, 0}, blue, {}}};
  static unsigned short triangleIndices[3] = {0, 1, 2};
  TrianglesCommand commands[4];
  initSprite(&commands[0], texture, &under[0]);
  commands[1].init(0, texture.getName(), commands[0].getGLProgramState(), BlendFunc::ALPHA_PREMULTIPLIED,
                   TrianglesCommand::Triangles{triangle, triangleIndices, 3, 3}, Mat4::IDENTITY, 0);
  initSprite(&commands[2], texture, &under[1]);
  initSprite(&commands[3], texture, &cover);
  renderer->clearDrawStats();
  for (TrianglesCommand& command : commands) renderer->addCommand(&command);
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 1);
  EXPECT_EQ(renderer->getHiddenVertices(), 12);
  EXPECT_EQ(renderer->getDrawnVertices(), 9);
  for (int x : {1, 5, 7}) {
    const auto p = target.pixel(x, 8);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 255, 0})) << "x " << x;
  }
  const auto t = target.pixel(14, 4);
  EXPECT_EQ((std::vector<int>{t[0], t[1], t[2]}), (std::vector<int>{0, 0, 255}));
}

// Quads far too small to matter leave a batch as drawn; one pair among them
// a little above that size still has its covered quad hidden.
TEST_F(RendererTest, SmallQuadsBesideALargerPair) {
  const uint8_t white[4] = {255, 255, 255, 255};
  Texture2D texture;
  ASSERT_TRUE(texture.initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  constexpr int kSide = 64;
  test::OffscreenTarget target(kSide, kSide);
  // A square of half side h (in pixels) about (cx, cy).
  const auto square = [](float cx, float cy, float h, Color4B color) {
    const float x = cx, y = cy, d = h * 2 / kSide;
    V3F_C4B_T2F_Quad q;
    q.tl = {{x - d, y + d, 0}, color, {}};
    q.bl = {{x - d, y - d, 0}, color, {}};
    q.tr = {{x + d, y + d, 0}, color, {}};
    q.br = {{x + d, y - d, 0}, color, {}};
    return q;
  };
  std::vector<V3F_C4B_T2F_Quad> quads;
  for (int i = 0; i < 40; ++i) quads.push_back(square(0.1f + 0.02f * i, -0.9f + 0.04f * i, 0.2f, Color4B::WHITE));
  for (const bool pair : {false, true}) {
    std::vector<V3F_C4B_T2F_Quad> batch = quads;
    if (pair) {
      // Squares of 4 and 6 pixels, the second over the first: both just
      // large enough for the coverage test.
      batch.insert(batch.begin() + 10, square(-0.5f, 0, 2, Color4B(255, 0, 0, 255)));
      batch.push_back(square(-0.5f, 0, 3, Color4B(0, 255, 0, 255)));
    }
    std::vector<TrianglesCommand> commands(batch.size());
    renderer->clearDrawStats();
    for (size_t i = 0; i < batch.size(); ++i) {
      initSprite(&commands[i], texture, &batch[i]);
      renderer->addCommand(&commands[i]);
    }
    renderer->render();
    EXPECT_EQ(renderer->getHiddenVertices(), pair ? 6 : 0) << "with the pair: " << pair;
    EXPECT_EQ(renderer->getDrawnVertices(), static_cast<int64_t>(batch.size()) * 6 - (pair ? 6 : 0));
    if (pair) {
      const auto p = target.pixel(kSide / 4, kSide / 2);
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 255, 0}));
    }
  }
}

// A run that later quads hide wholly still makes its draw call, with one of
// its commands.
TEST_F(RendererTest, HiddenRunKeepsItsCall) {
  const uint8_t white[4] = {255, 255, 255, 255};
  Texture2D a, b;
  ASSERT_TRUE(a.initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  ASSERT_TRUE(b.initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  test::OffscreenTarget target(16, 16);
  V3F_C4B_T2F_Quad screen = quad(-1, 1, Color4B(0, 255, 0, 255));
  V3F_C4B_T2F_Quad under[3] = {quad(-0.5f, 0.5f, Color4B::WHITE), quad(-1, 0, Color4B::WHITE),
                               quad(0, 1, Color4B::WHITE)};
  TrianglesCommand commands[4];
  for (int i = 0; i < 3; ++i) initSprite(&commands[i], a, &under[i]);
  initSprite(&commands[3], b, &screen);
  for (TrianglesCommand& command : commands) renderer->addCommand(&command);
  renderer->render();
  EXPECT_EQ(renderer->getDrawnBatches(), 2);
  EXPECT_EQ(renderer->getDrawnVertices(), 12);
  const auto p = target.pixel(8, 8);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 255, 0}));
}

}  // namespace
}  // namespace kite
