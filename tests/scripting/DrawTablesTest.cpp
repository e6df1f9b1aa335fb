// The sprite, sheet, layer and drawing class tables as scripts call them:
// overload choice, defaults, results, refused arguments and error texts.
#include "DrawScriptFixture.h"
#include "nodes/DrawNode.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite::test {
namespace {

using DrawTablesTest = DrawScriptTest;

// Wrong counts, failed conversions, refused nils and receivers of the wrong
// class raise the contract's texts.
TEST_F(DrawTablesTest, ErrorTexts) {
  // Locals shared by every case below: a sprite, a draw node, one point, one colour, both caches,
  // a batch node made by new and a multiplex holding one layer. Each case runs after this text, so
  // the calls can name s, d, p, c, frames, anims, batch and multiplex.
  const std::string setup = R"(
    local s = kt.Sprite:create()
    local d = kt.DrawNode:create()
    local p = {x = 1, y = 1}
    local c = {r = 1, g = 0, b = 0, a = 1}
    local frames = kt.SpriteFrameCache:getInstance()
    local anims = kt.AnimationCache:getInstance()
    local batch = kt.SpriteBatchNode:new()
    local multiplex = kt.LayerMultiplex:create(kt.Layer:create())
  )";
  // One refused call and the exact text it must raise. The call is written as the function
  // followed by its arguments, receiver first, so a case can hand a Sprite entry a DrawNode and
  // reach the 'invalid self' path.
  struct Case {
    const char* call;
    // Compared byte for byte: the trailing space and newline differ between entries (" \n", "\n ",
    // "\n" or none), so they must be kept exactly as written.
    const char* message;
  };
  // The count after 'arguments:' is what follows the receiver. For example, s, true, false reaches
  // setFlippedX with 2. Some entries report a count equal to the expected one; there the count
  // fits but a value fails to convert (5 where a table is wanted, for instance), and that text is
  // still what comes back.
  const Case cases[] = {
      // sprite
      {"kt.Sprite.create, kt.Sprite, 'a', {}, 3", "kt.Sprite:create has wrong number of arguments: 3, was expecting 2"},
      {"kt.Sprite.create, kt.Sprite, 'a', 5", "kt.Sprite:create has wrong number of arguments: 2, was expecting 2"},
      {"s.setFlippedX, s, true, false", "kt.Sprite:setFlippedX has wrong number of arguments: 2, was expecting 1 \n"},
      {"s.setFlippedX, s, 'x'", "invalid arguments in function 'lua_kite_Sprite_setFlippedX'"},
      {"s.setTextureAtlas, s, s", "invalid arguments in function 'lua_kite_Sprite_setTextureAtlas'"},
      {"s.initWithTexture, s, nil, 5", "kt.Sprite:initWithTexture has wrong number of arguments: 2, was expecting 3 \n"},
      {"s.setTextureRect, s, {x = 0, y = 0, width = 1, height = 1}, true",
       "kt.Sprite:setTextureRect has wrong number of arguments: 2, was expecting 1 \n"},
      {"kt.Sprite.createWithTexture, kt.Sprite, nil, {}, false, 1",
       "kt.Sprite:createWithTexture has wrong number of arguments: 4, was expecting 1"},
      {"kt.Sprite.createWithSpriteFrame, kt.Sprite",
       "kt.Sprite:createWithSpriteFrame has wrong number of arguments: 0, was expecting 1\n "},
      {"s.setSpriteFrame, s, d", "kt.Sprite:setSpriteFrame has wrong number of arguments: 1, was expecting 1 \n"},
      {"s.setBlendFunc, s, 1, 2, 3", "kt.Sprite:setBlendFunc has wrong number of arguments: 3, was expecting 1 \n"},
      {"s.setBlendFunc, d, 1, 2", "invalid 'self' in function 'tolua_kite_Sprite_setBlendFunc01'"},
      {"s.setFlippedX, d, true", "invalid 'self' in function 'lua_kite_Sprite_setFlippedX'"},
      // sheets and animations
      {"frames.getSpriteFrame, frames",
       "kt.SpriteFrameCache:getSpriteFrameByName has wrong number of arguments: 0, was expecting 1 \n"},
      {"frames.addSpriteFrames, frames, 'a.plist', true",
       "kt.SpriteFrameCache:addSpriteFramesWithFile has wrong number of arguments: 2, was expecting 2 \n"},
      {"frames.addSpriteFrame, frames, s, 'x'", "invalid arguments in function 'lua_kite_SpriteFrameCache_addSpriteFrame'"},
      {"anims.addAnimation, anims, s, 'x'", "invalid arguments in function 'lua_kite_AnimationCache_addAnimation'"},
      {"anims.addAnimations, anims",
       "kt.AnimationCache:addAnimationsWithFile has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.Animation.create, kt.Animation, {}", "kt.Animation:create has wrong number of arguments: 1, was expecting 0"},
      {"kt.Animation.createWithSpriteFrames, kt.Animation",
       "kt.Animation:createWithSpriteFrames has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.SpriteFrame.new(kt.SpriteFrame).initWithTexture, kt.SpriteFrame:new(), nil, {}, true",
       "kt.SpriteFrame:initWithTexture has wrong number of arguments: 3, was expecting 2 \n"},
      {"kt.SpriteBatchNode.create, kt.SpriteBatchNode",
       "kt.SpriteBatchNode:create has wrong number of arguments: 0, was expecting 1\n "},
      {"batch.initWithFile, batch, 'a', 'b'", "invalid arguments in function 'lua_kite_SpriteBatchNode_initWithFile'"},
      {"batch.appendChild, batch, d", "invalid arguments in function 'lua_kite_SpriteBatchNode_appendChild'"},
      {"batch.getDescendants, batch, 1",
       "kt.SpriteBatchNode:getDescendants has wrong number of arguments: 1, was expecting 0 \n"},
      {"batch.getDescendants, s", "invalid 'self' in function 'tolua_kite_SpriteBatchNode_getDescendants'"},
      // layers
      {"kt.Layer.create, kt.Layer, 1", "kt.Layer:create has wrong number of arguments: 1, was expecting 0\n "},
      {"kt.Layer.new, kt.Layer, 1", "kt.Layer:Layer has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.LayerColor.create, kt.LayerColor, c, 5",
       "kt.LayerColor:create has wrong number of arguments: 2, was expecting 1"},
      {"kt.LayerGradient.create, kt.LayerGradient, c",
       "kt.LayerGradient:create has wrong number of arguments: 1, was expecting 3"},
      {"multiplex.addLayer, multiplex, s", "invalid arguments in function 'lua_kite_LayerMultiplex_addLayer'"},
      {"kt.LayerMultiplex.create, kt.LayerMultiplex",
       "kt.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n"},
      {"kt.LayerMultiplex.create, kt.LayerMultiplex, s", "error in tolua_kite_LayerMultiplex_create \n"},
      // draw and clipping nodes
      {"d.drawRect, d, p, p, p, p", "kt.DrawNode:drawRect has wrong number of arguments: 4, was expecting 3 \n"},
      {"d.drawRect, d, p, p, 5", "kt.DrawNode:drawRect has wrong number of arguments: 3, was expecting 3 \n"},
      {"d.drawSolidCircle, d, p, 1, 0, 8, 1, c",
       "kt.DrawNode:drawSolidCircle has wrong number of arguments: 6, was expecting 7 \n"},
      {"d.drawCircle, d, p, 1, 0, 8, true, 1, c",
       "kt.DrawNode:drawCircle has wrong number of arguments: 7, was expecting 8 \n"},
      {"d.drawPolygon, d, {p}, 1, c", "kt.DrawNode:drawPolygon has wrong number of arguments: 3, was expecting 5\n"},
      {"d.drawPolygon, d, {p}, -2, c, 1, c",
       "kt.DrawNode:drawPolygon has wrong number of arguments: 5, was expecting 5\n"},
      {"d.drawPoly, d, {p}, 0, true, c", "kt.DrawNode:drawPoly has wrong number of arguments: 4, was expecting 4 \n"},
      {"d.drawPoints, d, {p}", "kt.DrawNode:drawPoints has wrong number of arguments: 1, was expecting 3 \n"},
      {"d.drawSolidPoly, s, {p}, 1, c", "invalid 'self' in function 'tolua_kite_DrawNode_drawSolidPoly'"},
      {"d.drawCatmullRom, d, {p}", "kt.DrawNode:drawCatmullRom has wrong number of arguments: 1, was expecting 3 \n"},
      {"d.drawCardinalSpline, d, {p}, 1, c",
       "kt.DrawNode:drawCardinalSpline has wrong number of arguments: 3, was expecting 4 \n"},
      {"kt.DrawNode.create, kt.DrawNode, 1", "kt.DrawNode:create has wrong number of arguments: 1, was expecting 0\n "},
      {"kt.ClippingNode.create, kt.ClippingNode, d, d",
       "kt.ClippingNode:create has wrong number of arguments: 2, was expecting 0"},
      {"kt.ClippingNode.create, kt.ClippingNode, 5",
       "kt.ClippingNode:create has wrong number of arguments: 1, was expecting 0"},
      {"kt.ClippingRectangleNode.create, kt.ClippingRectangleNode, 5",
       "kt.ClippingRectangleNode:create has wrong number of arguments: 1, was expecting 1"},
  };
  // Each case is checked on its own against the same setup, and a failure is labelled with the
  // call text so the broken entry can be found.
  for (const auto& c : cases) EXPECT_EQ(errorOf(setup, c.call), c.message) << c.call;
}

// Overloads and defaults pick the engine form the contract names, results
// come back as their own Lua types, and setters chain.
TEST_F(DrawTablesTest, FormsAndResults) {
  // Every check is a Lua assert, so the block passes only when run gives back an empty string.
  // Points that are easy to miss: setStartOpacity(300) reads back as 255; setBlendFunc('a', {})
  // returns nothing and leaves src at 1; changing getUserInfo's table does not change the frame;
  // Animation:create keeps only the AnimationFrame in {af, 5, 'skipped'}; the registry shows no
  // new on kt.SpriteFrameCache or kt.ClippingNode, but kt.Sprite has one.
  EXPECT_EQ(run(R"(
    -- a sprite made by new has no texture and no atlas
    local s = kt.Sprite:new()
    assert(tolua.type(s) == "kt.Sprite" and s:getTexture() == nil and s:getTextureAtlas() == nil)
    assert(s:setTextureAtlas(nil) == s)
    assert(s:setTexture(nil) == s and s:setSpriteFrame(nil) == s)
    assert(s:setFlippedX(nil) == s and s:isFlippedX() == false)
    assert(s:setFlippedY(true):isFlippedY() == true)
    assert(kt.Sprite:create("missing.png") == nil and kt.Sprite:create(nil) == nil)
    assert(kt.Sprite:create("missing.png", {x = 0, y = 0, width = 1, height = 1}) == nil)
    assert(tolua.type(kt.Sprite:create()) == "kt.Sprite")
    assert(kt.Sprite:createWithTexture(nil) == nil)
    assert(s:setTextureRect({x = 1, y = 2, width = 3, height = 4}, true, {width = 5, height = 6}) == s)
    local r = s:getTextureRect()
    assert(r.x == 1 and r.y == 2 and r.width == 3 and r.height == 4 and s:isTextureRectRotated())
    local size = s:getContentSize()
    assert(size.width == 5 and size.height == 6)
    assert(s:setAtlasIndex(7):getAtlasIndex() == 7)
    assert(s:setDirty(true):isDirty() == true)
    -- the node entries reach sprites
    assert(s:setPosition(3, 4):getPositionX() == 3)
    -- blend function: two numbers give no value, a table gives the sprite
    assert(select('#', s:setBlendFunc(770, 771)) == 0)
    local f = s:getBlendFunc()
    assert(f.src == 770 and f.dst == 771)
    assert(s:setBlendFunc({src = 1, dst = 0}) == s and s:getBlendFunc().src == 1)
    assert(select('#', s:setBlendFunc('a', {})) == 0 and s:getBlendFunc().src == 1)

    -- sprite frames
    local frame = kt.SpriteFrame:new()
    assert(frame:setRect({x = 1, y = 2, width = 3, height = 4}) == frame)
    assert(frame:setOffset({x = 5, y = 6}):getOffset().y == 6)
    assert(frame:setRotated(true):isRotated() and frame:getTexture() == nil)
    local copy = frame:clone()
    assert(tolua.type(copy) == "kt.SpriteFrame" and copy ~= frame and copy:getRect().width == 3)
    local made = kt.SpriteFrame:createWithTexture(nil, {x = 0, y = 0, width = 2, height = 2})
    assert(made:getRect().width == 2)

    -- animation data and cache
    local af = kt.AnimationFrame:create(frame, 2, {name = "a"})
    assert(af:getSpriteFrame() == frame and af:getDelayUnits() == 2 and af:getUserInfo().name == "a")
    af:getUserInfo().name = "changed"
    assert(af:getUserInfo().name == "a")
    local anim = kt.Animation:create({af, 5, "skipped"}, 0.5)
    assert(anim:getLoops() == 1 and #anim:getFrames() == 1 and anim:getDelayPerUnit() == 0.5)
    assert(tolua.type(anim:getFrames()[1]) == "kt.AnimationFrame")
    assert(#kt.Animation:create():getFrames() == 0)
    local byFrames = kt.Animation:createWithSpriteFrames({frame, frame})
    assert(byFrames:getLoops() == 1 and byFrames:getDelayPerUnit() == 0 and #byFrames:getFrames() == 2)
    assert(kt.Animation:createWithSpriteFrames({}, 0.1, 3):getLoops() == 3)
    assert(anim:addSpriteFrame(frame) == anim and #anim:getFrames() == 2)
    local cache = kt.AnimationCache:getInstance()
    assert(tolua.type(cache) == "kt.AnimationCache" and cache == kt.AnimationCache:getInstance())
    assert(cache:addAnimation(anim, "walk") == cache and cache:getAnimation("walk") == anim)
    assert(cache:removeAnimation("walk"):getAnimation("walk") == nil)
    -- nil reaches the caches as no object, which they ignore
    assert(cache:addAnimation(nil, "none"):getAnimation("none") == nil)
    local sheets = kt.SpriteFrameCache:getInstance()
    assert(sheets:addSpriteFrame(nil, "none"):getSpriteFrame("none") == nil)
    assert(kt.AnimationCache:destroyInstance() == kt.AnimationCache)
    assert(kt.SpriteFrameCache:destroyInstance() == kt.SpriteFrameCache)
    local reg = debug.getregistry()
    assert(rawget(reg["kt.SpriteFrameCache"], "new") == nil and rawget(reg["kt.ClippingNode"], "new") == nil)
    assert(rawget(reg["kt.Sprite"], "new") ~= nil)

    -- layers
    local layer = kt.Layer:create()
    assert(select('#', layer:setClipRect({x = 0, y = 0, width = 8, height = 8})) == 0)
    local color = kt.LayerColor:create({r = 1, g = 2, b = 3, a = 4}, 10, 20)
    assert(color:getContentSize().width == 10 and color:changeWidth(30) == color)
    assert(color:getContentSize().width == 30 and color:getOpacity() == 4)
    assert(tolua.type(kt.LayerColor:new()) == "kt.LayerColor")
    local g = kt.LayerGradient:create()
    assert(g:setStartOpacity(300) == g and g:getStartOpacity() == 255)
    assert(g:setEndColor({r = 9, g = 8, b = 7}):getEndColor().r == 9)
    assert(g:setVector({x = 1, y = 0}):getVector().x == 1)
    local m = kt.LayerMultiplex:create(layer, 5, nil)
    assert(tolua.type(m) == "kt.LayerMultiplex" and m:getChildrenCount() == 1)
    assert(kt.LayerMultiplex:create(5) == nil)

    -- clipping nodes
    local region = kt.ClippingRectangleNode:create({x = 1, y = 2, width = 3, height = 4})
    assert(region:getClippingRegion().height == 4 and region:isClippingEnabled())
    assert(region:setClippingEnabled(false):isClippingEnabled() == false)
    local clip = kt.ClippingNode:create()
    assert(clip:getStencil() == nil and clip:setAlphaThreshold(0.5):getAlphaThreshold() == 0.5)
    assert(clip:init(s) == true and clip:getStencil() == s)

    -- draw node, two-number blend and its table form
    local d = kt.DrawNode:create()
    assert(select('#', d:setBlendFunc(1, 0)) == 0 and d:getBlendFunc().dst == 0)
    assert(d:setBlendFunc({src = 770, dst = 771}) == d)
    assert(d:setLineWidth(2.7) == d)
    local b = kt.SpriteBatchNode:new()
    assert(select('#', b:setBlendFunc(1, 1)) == 0 and b:getBlendFunc().dst == 1)
  )"),
            "");
}

// The point-table drawing functions read as many points as the count says,
// and a bad point draws nothing.
TEST_F(DrawTablesTest, PointTables) {
  // The node is also stored in the global DRAW, so every later script in this test draws into the
  // same object that the C++ side counts.
  auto* d = returned<DrawNode>(R"(
    DRAW = kt.DrawNode:create()
    return DRAW
  )",
                               "kt.DrawNode");
  // This stops the test when the script did not give back a kt.DrawNode, because every count below
  // reads through d.
  ASSERT_NE(d, nullptr);
  // Keeps the node alive across the many script runs below. It is paired with the release at the
  // end of the test.
  d->retain();
  // Clears the node first, so the count covers only this call. It also checks that the call raised
  // nothing, then gives back the triangle count.
  const auto triangles = [&](const std::string& call) {
    d->clear();
    EXPECT_EQ(run(call), "") << call;
    return d->getTriangleCount();
  };
  // An 8 by 8 square, corners in order around it, bound to a local q that prefixes each call.
  const std::string quad = "local q = {{x = 0, y = 0}, {x = 8, y = 0}, {x = 8, y = 8}, {x = 0, y = 8}} ";
  const std::string col = "{r = 1, g = 1, b = 1, a = 1}";
  // All four corners give the full square.
  const int square = triangles(quad + "DRAW:drawSolidPoly(q, 4, " + col + ")");
  // The same table with a count of 3 reads only the first three corners, which is one triangle. It
  // must still draw something, yet fewer triangles than the square.
  const int three = triangles(quad + "DRAW:drawSolidPoly(q, 3, " + col + ")");
  EXPECT_GT(square, three);
  EXPECT_GT(three, 0);
  // A count of 9 asks for more points than the four the table holds. This draws nothing and raises
  // no error.
  EXPECT_EQ(triangles(quad + "DRAW:drawSolidPoly(q, 9, " + col + ")"), 0);
  // A huge count is refused the same way, so drawPolygon with fill and border adds no triangles.
  EXPECT_EQ(triangles(quad + "DRAW:drawPolygon(q, 1e30, " + col + ", 1, " + col + ")"), 0);
  // A colour given as a string draws nothing, yet run still reports no error.
  EXPECT_EQ(triangles(quad + "DRAW:drawSolidPoly(q, 3, 'red')"), 0);
  // A point table with a non-point entry (5) makes drawPoly return no values and add no lines or
  // triangles.
  EXPECT_EQ(triangles("assert(select('#', DRAW:drawPoly({{x = 1, y = 1}, 5}, 2, true, " + col +
                      ")) == 0)"),
            0);
  // The well-formed polygon with a fill, a border width and a border colour does add triangles,
  // which shows that the refusals above come from the bad arguments alone.
  EXPECT_GT(triangles(quad + "DRAW:drawPolygon(q, 4, " + col + ", 1, " + col + ")"), 0);
  // Works like triangles, but counts line segments for the outline and spline entries.
  const auto lines = [&](const std::string& call) {
    d->clear();
    EXPECT_EQ(run(call), "") << call;
    return d->getLineCount();
  };
  EXPECT_GT(lines(quad + "DRAW:drawCardinalSpline(q, 0.5, 8, " + col + ")"), 0);
  EXPECT_GT(lines(quad + "DRAW:drawCatmullRom(q, 8, " + col + ")"), 0);
  // An empty point table gives a spline with no segments.
  EXPECT_EQ(lines("DRAW:drawCatmullRom({}, 8, " + col + ")"), 0);
  // four corners or two: the same rectangle outline
  const int four = lines(quad + "DRAW:drawRect(q[1], q[2], q[3], q[4], " + col + ")");
  // The four-corner form must draw something before it can be compared with the two-corner form.
  EXPECT_GT(four, 0);
  // Two opposite corners (q[1] and q[3]) must give the same number of segments as all four, since
  // both forms outline the same rectangle.
  EXPECT_EQ(lines(quad + "DRAW:drawRect(q[1], q[3], " + col + ")"), four);
  d->clear();
  // The first call adds all 4 points of q. The second, with an extra number between the count and
  // the colour, reads only the first 2 points.
  EXPECT_EQ(run(quad + "DRAW:drawPoints(q, 4, " + col + ") DRAW:drawPoints(q, 2, 3, " + col + ")"), "");
  // 4 + 2 = 6: the node holds the points from both calls because no clear runs between them.
  EXPECT_EQ(d->getPointCount(), 6);
  // Balances the retain taken after the node came back from Lua.
  d->release();
}

// The descendants array takes no reference of its own: calling it leaves
// every sprite's count as it was.
TEST_F(DrawTablesTest, DescendantsTakeNoReference) {
  // A sprite created with no file still supplies the texture for the batch. The global BATCH lets
  // the later script reach this same node.
  auto* batch = returned<SpriteBatchNode>(R"(
    BATCH = kt.SpriteBatchNode:createWithTexture(kt.Sprite:create():getTexture())
    return BATCH
  )",
                                          "kt.SpriteBatchNode");
  ASSERT_NE(batch, nullptr);
  // Holds the batch across the script run. It is paired with the release at the end.
  batch->retain();
  // Built on the C++ side with the batch's own texture, so the batch takes it as a child.
  Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
  batch->addChild(sprite);
  // Read after addChild, so the batch's own hold on the sprite is part of the baseline.
  const unsigned int before = sprite->getReferenceCount();
  // Two calls build two arrays. a[1] == b[1] shows that both give the same Lua object for the one
  // sprite.
  EXPECT_EQ(run("local a = BATCH:getDescendants() local b = BATCH:getDescendants() "
                "assert(#a == 1 and a[1] == b[1] and tolua.type(a[1]) == 'kt.Sprite')"),
            "");
  // An unchanged count means neither array added a reference of its own.
  EXPECT_EQ(sprite->getReferenceCount(), before);
  batch->release();
}

// Batch nodes made with new (no atlas) refuse atlas work with a log line;
// a huge capacity is bounded and a huge quad index refused, both at once.
TEST_F(DrawTablesTest, BatchAtlasCallsAreBounded) {
  // The texture is made with new, so this test owns one reference and releases it at the end.
  auto* texture = new Texture2D();
  const unsigned char texel[4] = {255, 255, 255, 255};
  // A 1x1 RGBA8888 texture from the four white bytes above.
  ASSERT_TRUE(texture->initWithData(texel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  // Pushes the texture as a kt.Texture2D. lua_setglobal then pops it into the global TEXTURE for
  // the script.
  object_to_luaval<Texture2D>(L, "kt.Texture2D", texture);
  lua_setglobal(L, "TEXTURE");
  // The batch node and the TMX layer made by new have no atlas, so each atlas call must return
  // without raising. HUGE asks for an initial capacity far above the bound. SMALL gets an insert
  // at index 1e15, far past its capacity of 2.
  EXPECT_EQ(run(R"(
    local bare = kt.SpriteBatchNode:new()
    bare:increaseAtlasCapacity()
    bare:insertQuadFromSprite(kt.Sprite:create(), 0)
    local layer = kt.TMXLayer:new()
    layer:increaseAtlasCapacity()
    layer:insertQuadFromSprite(kt.Sprite:create(), 0)
    layer:setupTiles()
    layer:removeTileAt({x = 0, y = 0})
    HUGE = kt.SpriteBatchNode:createWithTexture(TEXTURE, 1537228672809129472)
    SMALL = kt.SpriteBatchNode:createWithTexture(TEXTURE, 2)
    SMALL:insertQuadFromSprite(kt.Sprite:createWithTexture(TEXTURE), 1e15)
  )"),
            "");
  // HUGE must come out capped at MAX_INITIAL_CAPACITY. SMALL must keep 2, showing that the far-off
  // insert was refused rather than growing the atlas.
  for (const auto& [name, capacity] : {std::pair<std::string, ssize_t>{"HUGE", SpriteBatchNode::MAX_INITIAL_CAPACITY}, {"SMALL", 2}}) {
    // Reads each batch back from its global, checking its type name.
    auto* batch = returned<SpriteBatchNode>("return " + name, "kt.SpriteBatchNode");
    ASSERT_NE(batch, nullptr) << name;
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), capacity) << name;
  }
  // Drops the script's hold on both batches and the texture before the C++ reference is released.
  EXPECT_EQ(run("HUGE, SMALL, TEXTURE = nil, nil, nil"), "");
  // Balances the new that made the texture.
  texture->release();
}

}  // namespace
}  // namespace kite::test
