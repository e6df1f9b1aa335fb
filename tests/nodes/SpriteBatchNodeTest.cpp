#include "nodes/SpriteBatchNode.h"

#include <functional>
#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

namespace kite {
namespace {

// Exposes the reorder flag the lazy sort waits on.
class ProbeBatch : public SpriteBatchNode {
 public:
  static ProbeBatch* make(Texture2D* texture, ssize_t capacity) {
    auto* batch = new ProbeBatch();
    EXPECT_TRUE(batch->initWithTexture(texture, capacity));
    batch->autorelease();
    return batch;
  }
  bool reorderDirty() const { return _reorderChildDirty; }
};

using test::kRed4B;
using test::kGreen4B;
using test::kBlue4B;
using test::kWhite4B;

class SpriteBatchNodeTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    cache = Director::getInstance()->getTextureCache();
    renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    // Texels 0..3: red, green, blue, white; nearest sampling for exact read-backs.
    std::vector<unsigned char> bytes;
    for (const Color4B& c : {kRed4B, kGreen4B, kBlue4B, kWhite4B}) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), 4, 1, 8, false));
    texture = cache->addImage(image, "/batch-texels");
    image->release();
    ASSERT_NE(texture, nullptr);
    texture->setAliasTexParameters();
  }
  void TearDown() override {
    if (cache) cache->removeAllTextures();
  }

  // A one-point sprite showing texel i.
  Sprite* texel(int i) { return Sprite::createWithTexture(texture, Rect(float(i), 0, 1, 1)); }

  // Every descendant sits at its own atlas index and its quad is that atlas quad.
  static void expectConsistent(SpriteBatchNode* batch) {
    const auto& d = batch->getDescendants();
    TextureAtlas* atlas = batch->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), ssize_t(d.size()));
    for (size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ(d[i]->getAtlasIndex(), ssize_t(i));
      const V3F_C4B_T2F_Quad& q = atlas->getQuads()[i];
      EXPECT_EQ(q.bl.texCoords.u, d[i]->getQuad().bl.texCoords.u) << "quad " << i;
      EXPECT_EQ(q.tr.vertices.x, d[i]->getQuad().tr.vertices.x) << "quad " << i;
    }
  }

  // Visits the batch with 8 x 8 points mapped onto the clip square.
  void visitOnto8x8(Node* batch) {
    Mat4 toClip;
    toClip.m[0] = toClip.m[5] = 2.0f / 8;
    toClip.m[12] = toClip.m[13] = -1;
    batch->visit(renderer, toClip, Node::FLAGS_TRANSFORM_DIRTY);
  }

  TextureCache* cache = nullptr;
  Renderer* renderer = nullptr;
  Texture2D* texture = nullptr;
};

bool same(const std::array<uint8_t, 4>& p, const Color4B& c) {
  return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == c.a;
}

// Children below zero come before their parent in the atlas, the rest after,
// at any depth, and z changes re-index lazily on the next visit.
TEST_F(SpriteBatchNodeTest, AtlasOrderFollowsDrawingOrder) {
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
  Sprite* parent = texel(0);
  Sprite* below = texel(1);
  Sprite* above = texel(2);
  Sprite* deep = texel(3);
  parent->addChild(above, 1);
  parent->addChild(below, -1);
  below->addChild(deep, -2);
  batch->addChild(parent, 0, 0);
  Sprite* second = texel(3);
  batch->addChild(second, -5, 0);
  // Appended in child order until the next visit sorts.
  EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{parent, above, below, deep, second}));
  visitOnto8x8(batch);
  EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{second, deep, below, parent, above}));
  expectConsistent(batch);

  // Reordering inside a batched sprite reaches the batch.
  parent->reorderChild(above, -3);
  visitOnto8x8(batch);
  EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{second, above, deep, below, parent}));
  expectConsistent(batch);
  batch->reorderChild(second, 5);
  visitOnto8x8(batch);
  EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{above, deep, below, parent, second}));
  expectConsistent(batch);
  renderer->clean();
}

// The same z order leaves the batch unsorted; a new one marks it.
TEST_F(SpriteBatchNodeTest, ReorderToSameZDoesNotMarkForSorting) {
  ProbeBatch* batch = ProbeBatch::make(texture, 0);
  Sprite* s = texel(0);
  batch->addChild(s, 2, 0);
  batch->sortAllChildren();
  ASSERT_FALSE(batch->reorderDirty());
  batch->reorderChild(s, 2);
  EXPECT_FALSE(batch->reorderDirty());
  batch->reorderChild(s, 3);
  EXPECT_TRUE(batch->reorderDirty());
}

// Capacity 0 means 29; a full atlas grows by (capacity + 1) * 4 / 3.
TEST_F(SpriteBatchNodeTest, AtlasGrowsWhenFull) {
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
  ASSERT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
  for (int i = 0; i < 29; ++i) batch->addChild(texel(i % 4), 0, i);
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
  batch->addChild(texel(0), 0, 29);
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
  for (int i = 30; i < 41; ++i) batch->addChild(texel(i % 4), 0, i);
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54);
  expectConsistent(batch);

  // A quad placed past the capacity grows the atlas until the index fits.
  SpriteBatchNode* small = SpriteBatchNode::createWithTexture(texture, 2);
  Sprite* s = texel(1);
  small->addSpriteWithoutQuad(s, 0, 0);
  small->insertQuadFromSprite(s, 0);
  EXPECT_EQ(small->getTextureAtlas()->getTotalQuads(), 1);
  EXPECT_EQ(s->getBatchNode(), small);
  EXPECT_FALSE(s->isDirty());
  Sprite* far = texel(2);
  test::LogCapture logs;
  small->insertQuadFromSprite(far, 6);  // beyond the quads held: refused, nothing grows
  EXPECT_TRUE(logs.contains("insertQuadFromSprite"));
  EXPECT_EQ(small->getTextureAtlas()->getCapacity(), 2);
  EXPECT_EQ(far->getBatchNode(), nullptr);
  small->insertQuadFromSprite(far, 1);
  small->insertQuadFromSprite(texel(3), 2);  // full: grows once
  EXPECT_EQ(small->getTextureAtlas()->getCapacity(), 4);
  EXPECT_EQ(small->getTextureAtlas()->getTotalQuads(), 3);
}

// The room asked for up front is bounded; a huge index is refused at once
// (it grew the atlas until the allocation failed, which reset the capacity
// and started over); at its most quads the atlas refuses to grow, and a
// sprite whose subtree would not fit is refused as a whole with one line.
TEST_F(SpriteBatchNodeTest, AtlasGrowthIsBounded) {
  SpriteBatchNode* huge = SpriteBatchNode::createWithTexture(texture, 1537228672809129472);
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->getTextureAtlas()->getCapacity(), SpriteBatchNode::MAX_INITIAL_CAPACITY);

  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 2);
  test::LogCapture logs;
  batch->insertQuadFromSprite(texel(0), 1000000000000000);
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 2);
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);

  TextureAtlas* atlas = huge->getTextureAtlas();
  ASSERT_TRUE(atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY));
  atlas->increaseTotalQuadsWith(TextureAtlas::MAX_CAPACITY - 2);  // quad-level use: the batch's own order
  logs.clear();
  Sprite* parent = texel(1);
  parent->addChild(texel(2));
  parent->addChild(texel(3));
  huge->addChild(parent);
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_TRUE(logs.contains("do not fit"));
  EXPECT_EQ(huge->getChildrenCount(), 0);
  EXPECT_EQ(parent->getBatchNode(), nullptr);
  huge->addChild(texel(2));
  huge->addChild(texel(3));
  EXPECT_EQ(huge->getChildrenCount(), 2);
  EXPECT_EQ(atlas->getTotalQuads(), TextureAtlas::MAX_CAPACITY);
  logs.clear();
  huge->insertQuadFromSprite(texel(2), TextureAtlas::MAX_CAPACITY);
  huge->increaseAtlasCapacity();
  EXPECT_TRUE(logs.contains("holds its most quads"));
  EXPECT_EQ(atlas->getCapacity(), TextureAtlas::MAX_CAPACITY);
  EXPECT_EQ(atlas->getTotalQuads(), TextureAtlas::MAX_CAPACITY);

  auto* bare = new SpriteBatchNode();
  bare->autorelease();
  logs.clear();
  bare->increaseAtlasCapacity();
  Sprite* s = texel(0);
  bare->insertQuadFromSprite(s, 0);
  EXPECT_TRUE(logs.contains("no texture atlas"));
  EXPECT_EQ(s->getBatchNode(), nullptr);
  s->setBatchNode(bare);
  bare->addChild(s);
  bare->removeChild(s, true);
  bare->reorderBatch(true);
  bare->sortAllChildren();
}

// Removal lowers the later indices and moves their quads down; the removed
// subtree becomes self-rendering with its quad rebuilt in its own space.
TEST_F(SpriteBatchNodeTest, RemovalReindexes) {
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
  Sprite* a = texel(0);
  Sprite* b = texel(1);
  Sprite* c = texel(2);
  Sprite* child = texel(3);
  a->addChild(child, 1);
  for (Sprite* s : {a, b, c}) batch->addChild(s, 0, 0);
  a->setPosition(Vec2(4, 4));
  visitOnto8x8(batch);
  a->retain();
  batch->removeChild(a, true);
  EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{b, c}));
  EXPECT_EQ(b->getAtlasIndex(), 0);
  EXPECT_EQ(c->getAtlasIndex(), 1);
  expectConsistent(batch);
  for (Sprite* s : {a, child}) {
    EXPECT_EQ(s->getBatchNode(), nullptr);
    EXPECT_EQ(s->getAtlasIndex(), -1);
    EXPECT_EQ(s->getTextureAtlas(), nullptr);
    EXPECT_FLOAT_EQ(s->getQuad().tr.vertices.x, 1);  // no longer in batch space
  }
  a->release();

  // A child removed from a batched sprite leaves the atlas too.
  Sprite* d = texel(3);
  b->addChild(d, 0);
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
  b->removeChild(d, true);
  EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{b, c}));
  expectConsistent(batch);

  batch->removeAllChildrenWithCleanup(true);
  EXPECT_TRUE(batch->getDescendants().empty());
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
  renderer->clean();
}

// Only dirty sprites rewrite their quads; a move marks the subtree, and a
// hidden parent hides its children's quads while they stay visible.
TEST_F(SpriteBatchNodeTest, DirtySpritesRefreshTheirQuads) {
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
  Sprite* parent = texel(0);
  Sprite* child = texel(1);
  parent->addChild(child, 0);
  batch->addChild(parent, 0, 0);
  parent->setPosition(Vec2(2, 3));
  child->setPosition(Vec2(1, 1));
  visitOnto8x8(batch);
  EXPECT_FALSE(parent->isDirty());
  EXPECT_FALSE(child->isDirty());
  TextureAtlas* atlas = batch->getTextureAtlas();
  // Batch space: parent lower-left at (1.5, 2.5), the child one point right and up of that.
  EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.x, 1.5f);
  EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.y, 2.5f);
  EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.x, 2.0f);
  EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.y, 3.0f);

  parent->setPosition(Vec2(5, 3));
  EXPECT_TRUE(child->isDirty());
  visitOnto8x8(batch);
  EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.x, 5.0f);

  parent->setVisible(false);
  visitOnto8x8(batch);
  EXPECT_TRUE(child->isVisible());
  for (const Vec3& v : {atlas->getQuads()[1].bl.vertices, atlas->getQuads()[1].tr.vertices}) {
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
  }

  // Colour goes straight into the atlas; flipping waits for the next refresh.
  parent->setVisible(true);
  parent->setOpacity(0);
  EXPECT_EQ(atlas->getQuads()[0].tl.colors.a, 0);
  parent->setFlippedX(true);
  EXPECT_TRUE(parent->isDirty());
  visitOnto8x8(batch);
  EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.x, 5.5f);
  EXPECT_FLOAT_EQ(atlas->getQuads()[0].br.vertices.x, 4.5f);

  // A batched sprite shows the batch's texture whatever it is given.
  Texture2D* before = child->getTexture();
  child->setTexture(nullptr);
  EXPECT_EQ(child->getTexture(), before);
  renderer->clean();
}

// A flipped sprite shows its texels mirrored inside its content size however
// the flip, the rect or the frame came and whether it is batched, was or
// joined later. Before, a rect or frame set on a flipped batched sprite showed
// unflipped, and a trimmed frame flipped in a batch kept its unmirrored place.
TEST_F(SpriteBatchNodeTest, FlippedSpritesShowMirroredHoweverTheyCame) {
  test::OffscreenTarget target(8, 8);
  ASSERT_TRUE(target.isComplete());
  // Texels red and green of a 4 x 1 frame, trimmed to its left half.
  SpriteFrame* trimmed = SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 1), false, Vec2(-1, 0), Size(4, 1));
  const Rect rgb(0, 0, 3, 1);
  struct Case {
    const char* history;
    std::function<void(Sprite*)> apply;
    const char* shown;  // pixels 0..3 of row 0: R, G, B, W or . for none
  };
  const Case cases[] = {
      {"rect, flip", [&](Sprite* s) { s->setTextureRect(rgb); s->setFlippedX(true); }, "BGR."},
      {"flip, rect", [&](Sprite* s) { s->setFlippedX(true); s->setTextureRect(rgb); }, "BGR."},
      {"frame", [&](Sprite* s) { s->setSpriteFrame(trimmed); }, "RG.."},
      {"frame, flip", [&](Sprite* s) { s->setSpriteFrame(trimmed); s->setFlippedX(true); }, "..GR"},
      {"flip, frame", [&](Sprite* s) { s->setFlippedX(true); s->setSpriteFrame(trimmed); }, "..GR"},
      {"flip, frame, unflip", [&](Sprite* s) { s->setFlippedX(true); s->setSpriteFrame(trimmed); s->setFlippedX(false); }, "RG.."},
  };
  enum class Way { ALONE, BATCHED, LEFT_THE_BATCH, JOINED_THE_BATCH };
  const std::pair<Way, const char*> ways[] = {{Way::ALONE, "alone"},
                                              {Way::BATCHED, "batched"},
                                              {Way::LEFT_THE_BATCH, "left the batch"},
                                              {Way::JOINED_THE_BATCH, "joined the batch"}};
  auto shownRow = [&] {
    std::string row;
    for (int x = 0; x < 4; ++x) {
      const auto p = target.pixel(x, 0);
      row += same(p, kRed4B) ? 'R' : same(p, kGreen4B) ? 'G' : same(p, kBlue4B) ? 'B' : same(p, kWhite4B) ? 'W' : '.';
    }
    return row;
  };
  auto draw = [&](Node* node) {
    glClearColor(0, 0, 0, 0);
    GL::clear(GL_COLOR_BUFFER_BIT);
    visitOnto8x8(node);
    renderer->render();
  };
  for (const Case& c : cases) {
    for (const auto& [way, name] : ways) {
      Sprite* sprite = texel(3);
      sprite->setAnchorPoint(Vec2::ZERO);
      SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
      if (way == Way::JOINED_THE_BATCH || way == Way::ALONE) {
        c.apply(sprite);
      } else {
        batch->addChild(sprite);
        c.apply(sprite);
      }
      if (way == Way::JOINED_THE_BATCH) batch->addChild(sprite);
      if (way == Way::ALONE) {
        draw(sprite);
      } else {
        draw(batch);
      }
      if (way == Way::LEFT_THE_BATCH) {
        sprite->retain();
        batch->removeChild(sprite, false);
        draw(sprite);
        sprite->release();
      }
      EXPECT_EQ(shownRow(), c.shown) << c.history << ", " << name;
    }
  }
  renderer->clean();
}

// The quad-level helper keeps the descendants ordered by atlas index.
TEST_F(SpriteBatchNodeTest, AddSpriteWithoutQuadInsertsByIndex) {
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
  std::vector<Sprite*> sprites;
  for (int z : {2, 4, 7, 5}) {
    sprites.push_back(texel(0));
    batch->addSpriteWithoutQuad(sprites.back(), z, z);
  }
  EXPECT_EQ(batch->getDescendants(),
            (std::vector<Sprite*>{sprites[0], sprites[1], sprites[3], sprites[2]}));
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
  // Rebuilding follows the children as they stand (arrival order: not sorted).
  Sprite* below = texel(1);
  sprites[0]->addChild(below, -1);
  EXPECT_EQ(batch->rebuildIndexInOrder(batch, 0), 5);
  EXPECT_EQ(below->getAtlasIndex(), 0);
  EXPECT_EQ(sprites[0]->getAtlasIndex(), 1);
  EXPECT_EQ(sprites[3]->getAtlasIndex(), 4);
  EXPECT_EQ(batch->atlasIndexForChild(sprites[0], 2), 0);
  EXPECT_EQ(batch->atlasIndexForChild(sprites[3], 5), 4);  // after prev's subtree
  EXPECT_EQ(batch->atlasIndexForChild(below, -1), 1);      // first child below zero: the parent's
  EXPECT_EQ(batch->atlasIndexForChild(below, 1), 2);
  EXPECT_EQ(batch->highestAtlasIndexInChild(sprites[0]), 0);
}

// Non-sprites are refused, and a sprite of another batch is not taken out of this atlas.
TEST_F(SpriteBatchNodeTest, RefusesForeignChildren) {
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
  SpriteBatchNode* other = SpriteBatchNode::createWithTexture(texture);
  Sprite* mine = texel(0);
  Sprite* theirs = texel(1);
  batch->addChild(mine, 0, 0);
  other->addChild(theirs, 0, 0);
  test::LogCapture logs;
  Node* plain = Node::create();
  batch->addChild(plain, 0, 0);
  EXPECT_EQ(plain->getParent(), nullptr);
  mine->addChild(Node::create(), 0, 0);
  EXPECT_TRUE(mine->getChildren().empty());
  EXPECT_GE(logs.lines().size(), 2u);
  batch->removeChild(theirs, true);
  batch->removeSpriteFromAtlas(theirs);
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
  EXPECT_EQ(theirs->getBatchNode(), other);
  EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
  EXPECT_EQ(SpriteBatchNode::create("no-such-image.png"), nullptr);
  // The bare form draws from an empty texture.
  auto* bare = new SpriteBatchNode();
  EXPECT_TRUE(bare->init());
  EXPECT_EQ(bare->getTextureAtlas()->getCapacity(), 29);
  bare->release();
}

// A sprite that outlives its batch becomes self-rendering instead of keeping a dangling batch.
TEST_F(SpriteBatchNodeTest, SpritesOutliveTheirBatch) {
  auto* batch = new SpriteBatchNode();
  ASSERT_TRUE(batch->initWithTexture(texture, 0));
  Sprite* s = texel(0);
  s->retain();
  batch->addChild(s, 0, 0);
  batch->release();
  EXPECT_EQ(s->getBatchNode(), nullptr);
  EXPECT_EQ(s->getAtlasIndex(), -1);
  s->addChild(texel(1), 0);
  EXPECT_EQ(s->getChildrenCount(), 1);
  s->release();
}

// A frame of 64 batched sprites is one draw call with every pixel where the
// atlas order puts it; an empty batch draws nothing.
TEST_F(SpriteBatchNodeTest, ManySpritesDrawInOneCall) {
  test::OffscreenTarget target(8, 8);
  ASSERT_TRUE(target.isComplete());
  glClearColor(0, 0, 0, 0);
  GL::clear(GL_COLOR_BUFFER_BIT);

  SpriteBatchNode* empty = SpriteBatchNode::createWithTexture(texture);
  {
    test::GLCallRecorder calls;
    visitOnto8x8(empty);
    renderer->render();
    EXPECT_EQ(calls.count("glDrawElements"), 0);
  }

  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      Sprite* s = texel((x + y) % 3);
      s->setPosition(Vec2(x + 0.5f, y + 0.5f));
      batch->addChild(s, 0, y * 8 + x);
    }
  }
  // Two more on pixel (0, 0): white over blue until z says otherwise.
  Sprite* lower = texel(2);
  Sprite* upper = texel(3);
  for (Sprite* s : {lower, upper}) {
    s->setPosition(Vec2(0.5f, 0.5f));
    batch->addChild(s, 1, 0);
  }
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 73);  // 29 -> 40 -> 54 -> 73
  auto frame = [&] {
    GL::clear(GL_COLOR_BUFFER_BIT);
    test::GLCallRecorder calls;
    visitOnto8x8(batch);
    renderer->render();
    EXPECT_EQ(calls.count("glDrawElements"), 1);
  };
  frame();
  for (int y = 0; y < 8; ++y) {
    for (int x = 1; x < 8; ++x) {
      const Color4B expected = (x + y) % 3 == 0 ? kRed4B : (x + y) % 3 == 1 ? kGreen4B : kBlue4B;
      EXPECT_TRUE(same(target.pixel(x, y), expected)) << x << "," << y;
    }
  }
  EXPECT_TRUE(same(target.pixel(0, 0), kWhite4B));
  batch->reorderChild(lower, 2);
  frame();
  EXPECT_TRUE(same(target.pixel(0, 0), kBlue4B));
}

// A batch past the 16,384 quads 16-bit indices address draws every sprite,
// those past the first 16,384 included, a draw call per 16,384 quads.
TEST_F(SpriteBatchNodeTest, MoreSpritesThanOneDrawAddresses) {
  test::OffscreenTarget target(8, 8);
  ASSERT_TRUE(target.isComplete());
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
  constexpr int kCount = 2 * 16384 + 3;
  for (int i = 0; i < kCount; ++i) {
    // Red on pixel (0, 0), except three: green at (3, 3) (the 16,385th),
    // blue at (5, 5) and white at (7, 7) (the last two, in the third chunk).
    Sprite* s = texel(i == 16384 ? 1 : i == kCount - 2 ? 2 : i == kCount - 1 ? 3 : 0);
    const float at = i == 16384 ? 3.5f : i == kCount - 2 ? 5.5f : i == kCount - 1 ? 7.5f : 0.5f;
    s->setPosition(Vec2(at, at));
    batch->addChild(s);
  }
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), kCount);
  glClearColor(0, 0, 0, 0);
  GL::clear(GL_COLOR_BUFFER_BIT);
  test::GLCallRecorder calls;
  const int64_t batchesBefore = renderer->getDrawnBatches();
  visitOnto8x8(batch);
  renderer->render();
  EXPECT_EQ(calls.count("glDrawElements"), 3);
  EXPECT_EQ(renderer->getDrawnBatches() - batchesBefore, 3);
  EXPECT_TRUE(same(target.pixel(0, 0), kRed4B));
  EXPECT_TRUE(same(target.pixel(3, 3), kGreen4B));
  EXPECT_TRUE(same(target.pixel(5, 5), kBlue4B));
  EXPECT_TRUE(same(target.pixel(7, 7), kWhite4B));
}

// A director frame counts the batch's one draw call and its six indices per quad.
class SpriteBatchFrameTest : public test::FrameTest {};

TEST_F(SpriteBatchFrameTest, FrameCountsTheBatchDraw) {
  auto* image = new Image();
  const unsigned char white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(image->initWithRawData(white, 4, 1, 1, 8, false));
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, "/batch-white");
  image->release();
  ASSERT_NE(texture, nullptr);
  auto* batch = SpriteBatchNode::createWithTexture(texture);
  for (int i = 0; i < 3; ++i) {
    Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, 1, 1));
    s->setPosition(Vec2(8.5f + 8 * i, 8.5f));
    batch->addChild(s);
  }
  drawFrame(batch);
  Renderer* renderer = Director::getInstance()->getRenderer();
  EXPECT_EQ(renderer->getDrawnBatches(), 1);
  EXPECT_EQ(renderer->getDrawnVertices(), 3 * 6);
  EXPECT_TRUE(pixelIs(16, 8, {255, 255, 255, 255}));
}

// A null atlas is refused: the sprites keep pointing at the current one.
TEST_F(SpriteBatchNodeTest, NullAtlasIsRefused) {
  auto* batch = SpriteBatchNode::createWithTexture(texture);
  batch->addChild(Sprite::createWithTexture(texture, Rect(0, 0, 1, 1)));
  TextureAtlas* atlas = batch->getTextureAtlas();
  test::LogCapture log;
  batch->setTextureAtlas(nullptr);
  EXPECT_TRUE(log.contains("null atlas is refused"));
  EXPECT_EQ(batch->getTextureAtlas(), atlas);
  batch->increaseAtlasCapacity();
  batch->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(atlas->getTotalQuads(), 0);
}

}  // namespace
}  // namespace kite
