// The label, character-map label and atlas-node class tables as scripts
// use them: scenes of TrueType, bitmap-font and character-map text drawn and
// read back, setters and effects, letters, factories and error texts; the
// older kt.LabelTTF and kt.LabelBMFont tables.
#include "DrawScriptFixture.h"
#include "LuaErrorCases.h"
#include "nodes/AtlasNode.h"
#include "nodes/LabelAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_legacy_labels.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "text/FontAtlasCache.h"
#include "text/Label.h"
#include "text/LabelBMFont.h"
#include "text/LabelFixture.h"
#include "text/TTFConfig.h"

namespace kite::test {
namespace {


// Draws and reads back scripts on top of DrawScriptTest. SetUp returns at once if the base setup
// skipped the test or failed. It needs the DejaVu Sans font and writes a bitmap font and a
// character-map list into a temporary directory for each test.
class LabelScriptTest : public DrawScriptTest {
 protected:
  void SetUp() override {
    DrawScriptTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(dejaVuSans().empty()) << "fonts-dejavu-core is needed";
    fnt = writeBitmapFont(dir);
    charMap = writeCharMapList(dir);
    // Only composes the SHEET path inside the same temporary directory.
    sheet = dir.path() + "sheet.png";
  }
  // Purges the font caches before the base teardown, so that no later test is handed an atlas
  // built from this test's temporary files.
  void TearDown() override {
    FontAtlasCache::purgeCachedData();
    FontFNT::purgeCachedData();
    DrawScriptTest::TearDown();
  }
  // Globals FONT, FNT, MAP and SHEET name the test's font files.
  std::string files() const {
    // This prefix goes in front of each script, so the scripts refer to their files only through
    // these globals.
    return "FONT = '" + dejaVuSans() + "' FNT = '" + fnt + "' MAP = '" + charMap + "' SHEET = '" + sheet + "' ";
  }

  TempDir dir;
  std::string fnt;
  std::string charMap;
  std::string sheet;
};

// A TrueType label, a bitmap-font label and two character-map labels made by
// the script show their glyphs; a moved letter, a new colour and a new string
// show on the next frame.
TEST_F(LabelScriptTest, LabelsRenderAndChange) {
  // Layout used by the pixel checks: the bitmap-font "AB" sits bottom-left at y 44, the TrueType
  // glyph is centred at (48,32), the LabelAtlas "01" is at the origin, and the char-map label "23"
  // starts at x 32.
  showScene(files() + R"(
    local scene = kt.Scene:create()
    bm = kt.Label:createWithBMFont(FNT, "AB")
    assert(tolua.type(bm) == "kt.Label")
    scene:addChild(bm:setAnchorPoint({x = 0, y = 0}):setPosition(0, 44))
    ttf = kt.Label:createWithTTF("\226\150\136", FONT, 24)
    scene:addChild(ttf:setPosition(48, 32))
    atlas = kt.LabelAtlas:_create("01", MAP)
    assert(tolua.type(atlas) == "kt.LabelAtlas")
    scene:addChild(atlas:setAnchorPoint({x = 0, y = 0}):setPosition(0, 0))
    cells = kt.Label:createWithCharMap(MAP)
    scene:addChild(cells:setString("23"):setAnchorPoint({x = 0, y = 0}):setPosition(32, 0))
    return scene
  )");
  // The pixels show the character-map cells as 16 wide: "01" gives red at x 8 and green at x 24,
  // and "23" gives blue at x 40 and yellow at x 56. The tolerance of 8 allows for the TrueType
  // glyph's anti-aliased white. The point (30,32) lies between the labels and stays background
  // black.
  EXPECT_TRUE(pixelIs(5, 52, kRed));
  EXPECT_TRUE(pixelIs(18, 52, kGreen));
  EXPECT_TRUE(pixelIs(48, 32, kWhite, 8));
  EXPECT_TRUE(pixelIs(8, 8, kRed));
  EXPECT_TRUE(pixelIs(24, 8, kGreen));
  EXPECT_TRUE(pixelIs(40, 8, kBlue));
  EXPECT_TRUE(pixelIs(56, 8, kYellow));
  EXPECT_TRUE(pixelIs(30, 32, kBlack));

  // getLetter returns the same sprite on repeated calls and nil past the end of the string. Moving
  // letter A down by 20 takes its red from y 52 to y 32.
  EXPECT_EQ(run(R"(
    local a = bm:getLetter(0)
    assert(tolua.type(a) == "kt.Sprite" and bm:getLetter(0) == a and bm:getLetter(5) == nil)
    a:setPositionY(a:getPositionY() - 20)
    ttf:setTextColor({r = 0, g = 0, b = 255, a = 255})
    atlas:setString("10")
    assert(atlas:getString() == "10")
  )"),
            "");
  // One more frame draws the changes: A moves and leaves black behind, B stays green, the glyph
  // turns blue, and "10" swaps the red and green cells.
  Director::getInstance()->mainLoop();
  EXPECT_TRUE(pixelIs(5, 32, kRed));
  EXPECT_TRUE(pixelIs(5, 52, kBlack));
  EXPECT_TRUE(pixelIs(18, 52, kGreen));
  EXPECT_TRUE(pixelIs(48, 32, kBlue, 8));
  EXPECT_TRUE(pixelIs(8, 8, kGreen));
  EXPECT_TRUE(pixelIs(24, 8, kRed));
}

// Text, colour, alignment, dimensions and line settings set from Lua reach
// the label and read back through the getters.
TEST_F(LabelScriptTest, SettersReadBack) {
  // In this script, getStringLength counts the newline, so "two\nlines" gives 9. setAlignment with
  // two numbers sets both alignments; with one number it sets only the horizontal one and leaves
  // vertical at 2. setWidth and setHeight each keep the other dimension.
  Label* label = returned<Label>(files() + R"(
    local l = kt.Label:createWithTTF("hello", FONT, 16)
    assert(l:setString("two\nlines") == l and l:getString() == "two\nlines")
    assert(l:getStringNumLines() == 2 and l:getStringLength() == 9)
    assert(l:setTextColor({r = 10, g = 20, b = 30, a = 40}) == l)
    local c = l:getTextColor()
    assert(c.r == 10 and c.g == 20 and c.b == 30 and c.a == 40)
    l:setAlignment(1, 2)
    assert(l:getHorizontalAlignment() == 1 and l:getVerticalAlignment() == 2)
    l:setAlignment(2)
    assert(l:getTextAlignment() == 2 and l:getVerticalAlignment() == 2)
    l:setHorizontalAlignment(0)
    assert(l:getTextAlignment() == 0 and l:getHorizontalAlignment() == 0 and l:getVerticalAlignment() == 2)
    l:setVerticalAlignment(1)
    assert(l:getHorizontalAlignment() == 0 and l:getVerticalAlignment() == 1)
    l:setDimensions(100, 50)
    local d = l:getDimensions()
    assert(d.width == 100 and d.height == 50)
    l:setWidth(80)
    assert(l:getWidth() == 80 and l:getHeight() == 50)
    l:setHeight(30)
    assert(l:getWidth() == 80 and l:getHeight() == 30)
    l:setLineHeight(20):setAdditionalKerning(2):setLineBreakWithoutSpace(true)
    assert(l:getLineHeight() == 20 and l:getAdditionalKerning() == 2)
    assert(kt.Label:createWithTTF("w", FONT, 16):setMaxLineWidth(60):getMaxLineWidth() == 60)
    assert(l:isClipMarginEnabled() == false and l:setClipMarginEnabled(true):isClipMarginEnabled())
    assert(l:setBlendFunc({src = 770, dst = 771}) == l)
    assert(l:getBlendFunc().src == 770 and l:getBlendFunc().dst == 771)
    assert(l:updateContent() == l and l:requestSystemFontRefresh() == l)
    assert(tolua.type(l:getFontAtlas()) == "kt.FontAtlas")
    assert(kt.Label:create():getFontAtlas() == nil)
    return l
  )",
                                 "kt.Label");
  ASSERT_NE(label, nullptr);
  // The last settings were horizontal 0 and vertical 1, which read back here as LEFT and CENTER.
  // The size is 80×30 after setWidth(80) and setHeight(30).
  EXPECT_EQ(label->getTextAlignment(), TextHAlignment::LEFT);
  EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::CENTER);
  EXPECT_TRUE(sizeIs(label->getDimensions(), 80, 30));
  EXPECT_EQ(label->getBlendFunc().src, 770u);
}

// Effects from Lua: shadow defaults, outline through the configuration,
// glow, and both forms of disableEffect; a boolean is no effect number.
TEST_F(LabelScriptTest, EffectsFromLua) {
  // lbl is a global so that the later run() calls can reach the same label.
  Label* label = returned<Label>(files() + R"(
    lbl = kt.Label:createWithTTF("fx", FONT, 16)
    assert(lbl:enableShadow() == lbl)
    return lbl
  )",
                                 "kt.Label");
  ASSERT_NE(label, nullptr);
  // Retaining keeps the C++ pointer valid across the later scripts. The release at the end
  // balances it.
  label->retain();
  EXPECT_TRUE(label->isShadowEnabled());
  EXPECT_EQ(run("lbl:enableOutline({r = 255, g = 0, b = 0, a = 255}, 2) "
                "assert(lbl:getTTFConfig().outlineSize == 2)"),
            "");
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
  EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
  EXPECT_EQ(run("lbl:disableEffect(1)"), "");
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
  EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
  EXPECT_TRUE(label->isShadowEnabled());
  EXPECT_EQ(run("lbl:enableGlow({r = 0, g = 255, b = 0, a = 255})"), "");
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::GLOW);
  EXPECT_EQ(run("assert(lbl:disableEffect() == lbl)"), "");
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
  EXPECT_FALSE(label->isShadowEnabled());
  // A colour alone passes the outline size -1, which changes nothing here.
  EXPECT_EQ(run("lbl:enableOutline({r = 1, g = 2, b = 3, a = 4})"), "");
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
  // The colour-and-offset form of enableShadow turns the shadow back on after the full disable.
  EXPECT_EQ(run("lbl:enableShadow({r = 1, g = 2, b = 3, a = 4}, {width = 1, height = 1})"), "");
  EXPECT_TRUE(label->isShadowEnabled());
  label->release();
}

// The factories: both createWithTTF forms, the bitmap-font, system-font and
// character-map forms with their defaults, and nil for a missing font.
TEST_F(LabelScriptTest, Factories) {
  // Defaults shown here: the configuration-table form of createWithTTF centres horizontally (1),
  // while bitmap-font and system-font labels start at 0. A missing font file gives nil. Two
  // strings with no configuration return nothing at all rather than nil. setBMFontFilePath and
  // setCharMap report success as a boolean. createWithCharMap accepts a texture, an image file
  // with cell sizes, or a list file, and a nil texture gives nil.
  EXPECT_EQ(run(files() + R"(
    local a = kt.Label:createWithTTF("x", FONT, 12, {width = 50, height = 20}, 2, 1)
    local d = a:getDimensions()
    assert(d.width == 50 and d.height == 20 and a:getHorizontalAlignment() == 2 and a:getVerticalAlignment() == 1)
    local cfg = a:getTTFConfig()
    assert(cfg.fontFilePath == FONT and cfg.fontSize == 12 and cfg.glyphs == 0 and cfg.customGlyphs == "")
    assert(cfg.distanceFieldEnabled == false and cfg.outlineSize == 0)
    local b = kt.Label:createWithTTF({fontFilePath = FONT, fontSize = 14}, "y")
    assert(tolua.type(b) == "kt.Label" and b:getString() == "y" and b:getHorizontalAlignment() == 1)
    assert(b:getTTFConfig().fontSize == 14)
    local c = kt.Label:createWithTTF({fontFilePath = FONT, fontSize = 12}, "z", 2, 40)
    assert(c:getHorizontalAlignment() == 2 and c:getMaxLineWidth() == 40)
    assert(kt.Label:createWithTTF("x", "missing.ttf", 12) == nil)
    assert(select('#', kt.Label:createWithTTF("no config", "y")) == 0)

    local bm = kt.Label:createWithBMFont(FNT, "AB")
    assert(bm:getBMFontFilePath() == FNT and bm:getHorizontalAlignment() == 0 and bm:getMaxLineWidth() == 0)
    assert(kt.Label:createWithBMFont(FNT, "A", 2, 30, {x = 0, y = 0}):getMaxLineWidth() == 30)
    assert(kt.Label:createWithBMFont("missing.fnt", "A") == nil)
    local e = kt.Label:create()
    assert(e:getString() == "" and e:setBMFontFilePath(FNT) == true and e:getBMFontFilePath() == FNT)
    assert(e:setBMFontFilePath("missing.fnt") == false)

    local sys = kt.Label:createWithSystemFont("hi", "DejaVu Sans", 18)
    assert(sys:getSystemFontName() == "DejaVu Sans" and sys:getSystemFontSize() == 18)
    assert(sys:getDimensions().width == 0 and sys:getHorizontalAlignment() == 0 and sys:getVerticalAlignment() == 0)
    sys:setSystemFontName("DejaVu Serif"):setSystemFontSize(20)
    assert(sys:getSystemFontName() == "DejaVu Serif" and sys:getSystemFontSize() == 20)

    local tex = kt.Sprite:create(SHEET):getTexture()
    assert(tolua.type(kt.Label:createWithCharMap(tex, 16, 16, 48)) == "kt.Label")
    assert(tolua.type(kt.Label:createWithCharMap(SHEET, 16, 16, 48)) == "kt.Label")
    assert(kt.Label:createWithCharMap(nil, 16, 16, 48) == nil)
    assert(kt.Label:createWithCharMap("missing.plist") == nil)
    local m = kt.Label:create()
    assert(m:setCharMap(tex, 16, 16, 48) and m:setCharMap(SHEET, 16, 16, 48) and m:setCharMap(MAP))
    assert(m:setCharMap("missing.plist") == false)
  )"),
            "");
}

// The TrueType configuration table: defaults of absent keys, the strict
// flag, and the table written back.
TEST_F(LabelScriptTest, TTFConfigTable) {
  // The configuration is seeded with non-default values so that each check can see which fields a
  // conversion overwrites. A number is refused with false and leaves every field as it was.
  TTFConfig config("keep", 7, GlyphCollection::ASCII, "x", true, 3);
  ASSERT_EQ(luaL_dostring(L, "return 5"), 0);
  EXPECT_FALSE(luaval_to_ttfconfig(L, -1, &config));
  EXPECT_EQ(config.fontFilePath, "keep");
  lua_settop(L, 0);
  // An empty table resets every field: the path becomes "", the size 0, the glyphs NEHE, the
  // custom glyphs "", the flag false and the outline 0.
  ASSERT_EQ(luaL_dostring(L, "return {}"), 0);
  ASSERT_TRUE(luaval_to_ttfconfig(L, -1, &config));
  EXPECT_EQ(config.fontFilePath, "");
  EXPECT_EQ(config.fontSize, 0);
  EXPECT_EQ(config.glyphs, GlyphCollection::NEHE);
  EXPECT_STREQ(config.customGlyphs, "");
  EXPECT_FALSE(config.distanceFieldEnabled);
  EXPECT_EQ(config.outlineSize, 0);
  lua_settop(L, 0);
  // Conversions traced: the number 12 becomes the path "12", '9.7' truncates to 9, glyphs 3 reads
  // as CUSTOM, 45 becomes the text "45", 1 is not taken as true, and -2.5 truncates to -2.
  ASSERT_EQ(luaL_dostring(L, "return {fontFilePath = 12, fontSize = '9.7', glyphs = 3, customGlyphs = 45, "
                             "distanceFieldEnabled = 1, outlineSize = -2.5}"),
            0);
  ASSERT_TRUE(luaval_to_ttfconfig(L, -1, &config));
  EXPECT_EQ(config.fontFilePath, "12");
  EXPECT_EQ(config.fontSize, 9);
  EXPECT_EQ(config.glyphs, GlyphCollection::CUSTOM);
  EXPECT_STREQ(config.customGlyphs, "45");
  EXPECT_FALSE(config.distanceFieldEnabled);
  EXPECT_EQ(config.outlineSize, -2);
  lua_settop(L, 0);
  // Written back to Lua, null custom glyphs read as "" and the flag reads as true.
  config.customGlyphs = nullptr;
  config.distanceFieldEnabled = true;
  ttfconfig_to_luaval(L, config);
  lua_setglobal(L, "cfg");
  EXPECT_EQ(run("assert(cfg.fontFilePath == '12' and cfg.fontSize == 9 and cfg.glyphs == 3 and cfg.customGlyphs == '' "
                "and cfg.distanceFieldEnabled == true and cfg.outlineSize == -2)"),
            "");
}

// A configuration's custom glyphs stay readable after the script's string is
// gone: the label applies its stored configuration again for an outline.
TEST_F(LabelScriptTest, CustomGlyphsOutliveTheScriptString) {
  // The glyph string is built at run time ("abababc") and then dropped and collected twice before
  // C++ reads it. enableOutline applies the stored configuration again, so that configuration must
  // still hold a readable copy of the glyphs.
  Label* label = returned<Label>(files() + R"(
    local glyphs = string.rep("ab", 3) .. "c"
    local l = kt.Label:create()
    assert(l:setTTFConfig({fontFilePath = FONT, fontSize = 12, glyphs = 3, customGlyphs = glyphs}))
    glyphs = nil
    collectgarbage() collectgarbage()
    return l
  )",
                                 "kt.Label");
  ASSERT_NE(label, nullptr);
  label->retain();
  EXPECT_STREQ(label->getTTFConfig().customGlyphs, "abababc");
  label->enableOutline(Color4B::RED, 1);
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
  label->setString("cab");
  label->updateContent();
  // Laying out "cab" with the outlined configuration still gives 3 letters.
  EXPECT_EQ(label->getStringLength(), 3);
  label->release();
}

// Font sizes and outlines a script can pass but no font can take are refused
// with a log line: no overflow, no page-sized allocation past the atlas.
TEST_F(LabelScriptTest, OutOfRangeSizesAreRefused) {
  // LogCapture collects log lines while the script runs, and both refusal messages must appear in
  // them. Sizes 1e9, 1e12 and -5 give nil, and INT_MAX makes setTTFConfig return false. An outline
  // of 100000 leaves the label with no letter 0.
  LogCapture logs;
  EXPECT_EQ(run(files() + R"(
    assert(kt.Label:createWithTTF("x", FONT, 1e9) == nil)
    assert(kt.Label:createWithTTF("x", FONT, 1e12) == nil)
    assert(kt.Label:createWithTTF("x", FONT, -5) == nil)
    local l = kt.Label:create()
    assert(l:setTTFConfig({fontFilePath = FONT, fontSize = 2147483647}) == false)
    l = kt.Label:createWithTTF("abc", FONT, 12)
    l:enableOutline({r = 255, g = 255, b = 255, a = 255}, 100000)
    l:updateContent()
    assert(l:getLetter(0) == nil)
  )"),
            "");
  EXPECT_TRUE(logs.contains("out of range"));
  EXPECT_TRUE(logs.contains("does not fit"));
}

// The atlas node and the character-map label tables: factories, the
// "_create" name, setters with results, and the two-number blend function.
TEST_F(LabelScriptTest, AtlasNodeAndLabelAtlas) {
  // The two-number setBlendFunc returns nothing, while the table form returns the node. LabelAtlas
  // inherits create from AtlasNode and has its own factory under _create. setString sets the
  // number of quads to draw to the string's length, 2 for "56".
  EXPECT_EQ(run(files() + R"(
    local n = kt.AtlasNode:create(SHEET, 16, 16, 4)
    assert(tolua.type(n) == "kt.AtlasNode" and tolua.type(n:getTexture()) == "kt.Texture2D")
    assert(n:getQuadsToDraw() == 4 and n:setQuadsToDraw(2) == n and n:getQuadsToDraw() == 2)
    assert(n:getTextureAtlas() == nil and n:updateAtlasValues() == n)
    assert(kt.AtlasNode:create("missing.png", 16, 16, 4) == nil)
    assert(select('#', n:setBlendFunc(1, 0)) == 0)
    local bf = n:getBlendFunc()
    assert(bf.src == 1 and bf.dst == 0)
    assert(n:setBlendFunc({src = 770, dst = 771}) == n and n:getBlendFunc().src == 770)
    local fresh = kt.AtlasNode:new()
    assert(fresh:getTexture() == nil and fresh:initWithTileFile(SHEET, 16, 16, 1) == true)
    assert(fresh:initWithTexture(nil, 16, 16, 1) == false)
    local t = fresh:getTexture()
    assert(fresh:initWithTexture(t, 16, 16, 1) == true and fresh:setTexture(t) == fresh and fresh:getTexture() == t)

    assert(kt.LabelAtlas.create == kt.AtlasNode.create and rawget(kt.LabelAtlas, "create") == nil)
    local a = kt.LabelAtlas:_create()
    assert(tolua.type(a) == "kt.LabelAtlas" and a:getString() == "")
    assert(a:initWithString("12", MAP) == true and a:getString() == "12")
    assert(a:initWithString("3", SHEET, 16, 16, 48) == true and a:getString() == "3")
    assert(a:initWithString("4", t, 16, 16, 48) == true and a:getString() == "4")
    assert(a:setString("56") == a and a:getString() == "56" and a:getQuadsToDraw() == 2)
    assert(kt.LabelAtlas:_create("7", SHEET, 16, 16, 48):getString() == "7")
    assert(kt.LabelAtlas:_create("7", "missing.plist") == nil)
    assert(select('#', a:setBlendFunc(1, 0)) == 0 and a:getBlendFunc().dst == 0)
    local b = kt.LabelAtlas:new()
    assert(tolua.type(b) == "kt.LabelAtlas" and b:getTexture() == nil)
  )"),
            "");
}

// Wrong counts, failed conversions, objects of the wrong class and receivers
// of the wrong class raise the contract's texts.
TEST_F(LabelScriptTest, ErrorTexts) {
  // s is a plain sprite, used both as an argument of the wrong class and as a receiver of the
  // wrong class.
  const std::string setup = files() + R"(
    local l = kt.Label:createWithBMFont(FNT, "AB")
    local s = kt.Sprite:create()
    local n = kt.AtlasNode:create(SHEET, 16, 16, 4)
    local a = kt.LabelAtlas:_create()
  )";
  // A receiver of the wrong class raises "invalid 'self'", and the two-number setBlendFunc reports
  // its own C function name. When the count fits but the types fit no form, a count message can
  // repeat the given count, as in "5, was expecting 5". createWithCharMap with 3 or 4 arguments
  // still reports "was expecting 1".
  const LuaErrorCase cases[] = {
      // kt.Label
      {"l.enableShadow, l, {}, {}, 0, 1", "kt.Label:enableShadow has wrong number of arguments: 4, was expecting 0 \n"},
      {"l.enableShadow, l, 5", "invalid arguments in function 'lua_kite_Label_enableShadow'"},
      {"l.enableOutline, l", "kt.Label:enableOutline has wrong number of arguments: 0, was expecting 1 \n"},
      {"l.setBMFontFilePath, l, {}", "invalid arguments in function 'lua_kite_Label_setBMFontFilePath'"},
      {"l.disableEffect, l, true", "kt.Label:disableEffect has wrong number of arguments: 1, was expecting 0 \n"},
      {"l.setAlignment, l, 1, true", "kt.Label:setAlignment has wrong number of arguments: 2, was expecting 1 \n"},
      {"l.setCharMap, l, s, 1, 1, 1", "kt.Label:setCharMap has wrong number of arguments: 4, was expecting 1 \n"},
      {"l.setString, l, {}", "invalid arguments in function 'lua_kite_Label_setString'"},
      {"l.setTTFConfig, l, 'x'", "invalid arguments in function 'lua_kite_Label_setTTFConfig'"},
      {"l.getLetter, l", "kt.Label:getLetter has wrong number of arguments: 0, was expecting 1 \n"},
      {"l.setDimensions, l, 1", "kt.Label:setDimensions has wrong number of arguments: 1, was expecting 2 \n"},
      {"l.setString, s, 'x'", "invalid 'self' in function 'lua_kite_Label_setString'"},
      {"l.getLetter, nil, 0", "invalid 'self' in function 'lua_kite_Label_getLetter'"},
      {"kt.Label.create, kt.Label, 1", "kt.Label:create has wrong number of arguments: 1, was expecting 0\n "},
      {"kt.Label.createWithBMFont, kt.Label, FNT",
       "kt.Label:createWithBMFont has wrong number of arguments: 1, was expecting 2\n "},
      {"kt.Label.createWithBMFont, kt.Label, FNT, 'A', 'left'",
       "invalid arguments in function 'lua_kite_Label_createWithBMFont'"},
      {"kt.Label.createWithSystemFont, kt.Label, 'a', 'b'",
       "kt.Label:createWithSystemFont has wrong number of arguments: 2, was expecting 3\n "},
      {"kt.Label.createWithCharMap, kt.Label, 'a', 1, 1",
       "kt.Label:createWithCharMap has wrong number of arguments: 3, was expecting 1"},
      {"kt.Label.createWithCharMap, kt.Label, s, 1, 1, 1",
       "kt.Label:createWithCharMap has wrong number of arguments: 4, was expecting 1"},
      {"kt.Label.createWithTTF, kt.Label", "kt.Label:createWithTTF has wrong number of arguments: 0, was expecting 2\n "},
      {"kt.Label.createWithTTF, kt.Label, 'a', FONT, 12, 5, 0, 0",
       "kt.Label:createWithTTF has wrong number of arguments: 6, was expecting 2\n "},
      // kt.AtlasNode and kt.LabelAtlas
      {"kt.AtlasNode.create, kt.AtlasNode, SHEET",
       "kt.AtlasNode:create has wrong number of arguments: 1, was expecting 4\n "},
      {"n.setBlendFunc, n", "kt.AtlasNode:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n"},
      {"n.setBlendFunc, n, 1, 2, 3", "kt.AtlasNode:setBlendFunc has wrong number of arguments: 3, was expecting 1 \n"},
      {"n.setBlendFunc, s, 1, 2", "invalid 'self' in function 'tolua_kite_AtlasNode_setBlendFunc01'"},
      {"n.setTexture, n, s", "invalid arguments in function 'lua_kite_AtlasNode_setTexture'"},
      {"n.setTextureAtlas, n, s", "invalid arguments in function 'lua_kite_AtlasNode_setTextureAtlas'"},
      {"n.setQuadsToDraw, n, 'x'", "invalid arguments in function 'lua_kite_AtlasNode_setQuadsToDraw'"},
      {"n.initWithTexture, n, s, 1, 1, 1", "invalid arguments in function 'lua_kite_AtlasNode_initWithTexture'"},
      {"kt.AtlasNode.new, kt.AtlasNode, 1", "kt.AtlasNode:AtlasNode has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.LabelAtlas._create, kt.LabelAtlas, 'a'",
       "kt.LabelAtlas:create has wrong number of arguments: 1, was expecting 2"},
      {"a.initWithString, a, 'a'", "kt.LabelAtlas:initWithString has wrong number of arguments: 1, was expecting 5 \n"},
      {"a.initWithString, a, 'a', s, 1, 1, 1",
       "kt.LabelAtlas:initWithString has wrong number of arguments: 5, was expecting 5 \n"},
      {"a.setString, n, 'x'", "invalid 'self' in function 'lua_kite_LabelAtlas_setString'"},
  };
  // Each case runs with the setup script first, so l, s, n and a exist.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, setup, c.call), c.message) << c.call;
}

// The older label tables kt.LabelTTF and kt.LabelBMFont: their entries in
// order, dispatch by count, quiet members, default alignments, error texts.
class LegacyLabelTablesTest : public LabelScriptTest {
 protected:
  // The font globals, a TTF label t and a bitmap-font label b.
  std::string labels() const {
    // t is a TrueType label of size 20 made through the system-font name, and b is a bitmap-font
    // label of "AB".
    return files() + "t = kt.LabelTTF:create('Hi', 'DejaVu Sans', 20) b = kt.LabelBMFont:create('AB', FNT) ";
  }
};

// Collects each entry's Lua name in the order of c.entries, so the test compares the registration
// order as well as the set of names.
std::vector<std::string> namesOf(const LuaClass& c) {
  std::vector<std::string> names;
  for (const auto& e : c.entries) names.push_back(e->luaName);
  return names;
}

TEST_F(LegacyLabelTablesTest, EntriesInTheirOrder) {
  const std::vector<std::string> ttf = {
      "new", "enableShadow", "setDimensions", "getFontSize", "getString", "setFlippedY", "setFlippedX",
      "setTextDefinition", "setFontName", "getHorizontalAlignment", "initWithStringAndTextDefinition", "setString",
      "initWithString", "setFontFillColor", "getBlendFunc", "enableStroke", "getDimensions", "setVerticalAlignment",
      "setFontSize", "getVerticalAlignment", "getTextDefinition", "setBlendFunc", "getFontName",
      "setHorizontalAlignment", "disableShadow", "disableStroke", "create", "createWithFontDefinition"};
  const std::vector<std::string> bmfont = {
      "new", "setLineBreakWithoutSpace", "getBlendFunc", "isOpacityModifyRGB", "getLetter", "getString",
      "setBlendFunc", "setString", "initWithString", "setOpacityModifyRGB", "getFntFile", "setFntFile",
      "setAlignment", "setWidth", "create"};
  EXPECT_EQ(namesOf(luaClassLabelTTF()), ttf);
  EXPECT_EQ(namesOf(luaClassLabelBMFont()), bmfont);
  // Both older tables are registered with kt.Node as their base type.
  EXPECT_EQ(luaClassLabelTTF().baseType, "kt.Node");
  EXPECT_EQ(luaClassLabelBMFont().baseType, "kt.Node");
}

// Counts the messages name, the setBlendFunc exception, the constructors' names.
TEST_F(LegacyLabelTablesTest, ErrorTexts) {
  // A table in the first argument still fails with the count text "3, was expecting 3". Passing 5
  // as the receiver of setString gives the "invalid 'self'" text.
  const LuaErrorCase cases[] = {
      {"kt.LabelTTF.create, kt.LabelTTF, 'Hi', 'DejaVu Sans'",
       "kt.LabelTTF:create has wrong number of arguments: 2, was expecting 3"},
      {"kt.LabelTTF.create, kt.LabelTTF, {}, 'DejaVu Sans', 'big'",
       "kt.LabelTTF:create has wrong number of arguments: 3, was expecting 3"},
      {"kt.LabelTTF.createWithFontDefinition, kt.LabelTTF, 'Hi'",
       "kt.LabelTTF:createWithFontDefinition has wrong number of arguments: 1, was expecting 2\n "},
      {"kt.LabelTTF.new, kt.LabelTTF, 1", "kt.LabelTTF:new has wrong number of arguments: 1, was expecting 0 \n"},
      {"t.enableShadow, t, {width = 1, height = 1}, 0.5",
       "kt.LabelTTF:enableShadow has wrong number of arguments: 2, was expecting 3 \n"},
      {"t.initWithString, t, 'a', 'b'", "kt.LabelTTF:initWithString has wrong number of arguments: 2, was expecting 3 \n"},
      {"t.enableStroke, t", "kt.LabelTTF:enableStroke has wrong number of arguments: 0, was expecting 2 \n"},
      {"t.disableShadow, t, true, 1", "kt.LabelTTF:disableShadow has wrong number of arguments: 2, was expecting 0 \n"},
      {"t.setBlendFunc, t, 5", "invalid arguments in function 'lua_kite_LabelTTF_setBlendFunc'"},
      {"t.setString, 5", "invalid 'self' in function 'lua_kite_LabelTTF_setString'"},
      {"kt.LabelBMFont.create, kt.LabelBMFont, 'AB'",
       "kt.LabelBMFont:create has wrong number of arguments: 1, was expecting 2"},
      {"kt.LabelBMFont.new, kt.LabelBMFont, 1",
       "kt.LabelBMFont:new has wrong number of arguments: 1, was expecting 0 \n"},
      {"b.setFntFile, b", "kt.LabelBMFont:setFntFile has wrong number of arguments: 0, was expecting 1 \n"},
      {"b.initWithString, b, 'a'", "kt.LabelBMFont:initWithString has wrong number of arguments: 1, was expecting 2 \n"},
      {"b.setBlendFunc, b, 5", "invalid arguments in function 'lua_kite_LabelBMFont_setBlendFunc'"},
  };
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, labels(), c.call), c.message) << c.call;
}

// Members are quiet and return nothing; forms go by count; the factories'
// default alignments differ from initWithString's.
TEST_F(LegacyLabelTablesTest, QuietMembersDefaultsAndTypes) {
  // The members return nothing and fail without raising. A number becomes the text "5", a table
  // leaves the text unchanged, and setFontSize('x') keeps size 20. create centres horizontally
  // (1), but initWithString sets 0. b has no getHorizontalAlignment entry. A LabelTTF added to a
  // node comes back from getChildren as kt.LabelTTF.
  EXPECT_EQ(run(labels() + R"(
    assert(tolua.type(t) == "kt.LabelTTF" and tolua.type(b) == "kt.LabelBMFont", "types")
    assert(kt.LabelTTF:create():getString() == "" and kt.LabelBMFont:create() ~= nil, "empty forms")
    assert(kt.LabelBMFont:create('AB', 'missing.fnt') == nil, "a failed creation is nil")
    assert(t:getHorizontalAlignment() == 1 and t:getVerticalAlignment() == 0, "create centres")
    assert(select('#', t:setString(5)) == 0 and t:getString() == "5", "a number's text")
    assert(select('#', t:setString({})) == 0 and t:getString() == "5", "a table changes nothing")
    assert(select('#', t:setFontSize('x')) == 0 and t:getFontSize() == 20, "quiet failure")
    assert(select('#', t:enableShadow({width = 2, height = -2}, 0.5, 2)) == 0)
    assert(select('#', t:enableShadow({width = 2, height = -2}, 0.5, 2, false)) == 0)
    assert(select('#', t:setBlendFunc({src = 1, dst = 0})) == 0 and t:getBlendFunc().dst == 0, "blend")
    assert(t:initWithString('Yo', 'DejaVu Sans', 18) == true and t:getHorizontalAlignment() == 0, "init is left")
    assert(t:getString() == 'Yo' and t:getFontName() == 'DejaVu Sans', "init")
    local d = kt.LabelTTF:create('Hi', 'DejaVu Sans', 20, {width = 80, height = 30}, 2, 1)
    assert(d:getHorizontalAlignment() == 2 and d:getVerticalAlignment() == 1 and d:getDimensions().width == 80)
    local def = t:getTextDefinition()
    assert(def.fontName == 'DejaVu Sans' and def.fontSize == 18, "definition out")
    local f = kt.LabelTTF:createWithFontDefinition('Def', {fontName = 'DejaVu Sans', fontSize = 12,
        fontFillColor = {r = 255, g = 0, b = 0}})
    assert(f:getFontSize() == 12 and f:getTextDefinition().fontFillColor.g == 0, "definition in")
    local n = kt.Node:create()
    n:addChild(t)
    assert(tolua.type(n:getChildren()[1]) == "kt.LabelTTF", "a node arrives as its class")

    assert(b.getHorizontalAlignment == nil and b:getFntFile() == FNT and b:getString() == 'AB')
    assert(tolua.type(b:getLetter(1)) == "kt.Sprite" and b:getLetter(9) == nil, "letters")
    assert(select('#', b:setString('BA')) == 0 and b:getString() == 'BA')
    assert(select('#', b:setWidth({})) == 0, "quiet")
    assert(b:initWithString('A', FNT) == true and b:isOpacityModifyRGB() ~= nil)
  )"),
            "");
  // The bitmap-font forms default to left-aligned text.
  for (const char* form : {"return kt.LabelBMFont:create('AB', FNT)",
                           "local b = kt.LabelBMFont:new() b:initWithString('AB', FNT) return b"}) {
    // Checked only when the script returned a kt.LabelBMFont. getLabel gives the inner Label whose
    // horizontal alignment is compared.
    if (auto* b = returned<LabelBMFont>(labels() + form, "kt.LabelBMFont")) {
      EXPECT_EQ(b->getLabel()->getHorizontalAlignment(), TextHAlignment::LEFT) << form;
    }
  }
}

}  // namespace
}  // namespace kite::test
