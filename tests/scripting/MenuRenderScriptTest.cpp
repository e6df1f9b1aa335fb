// Scripts driving the menu, render-texture, progress-timer, streak and
// polygon tables through the real engine: menus tapped by injected touches,
// off-screen drawing saved and read back, progress drawn and read back, and
// Lua-owned polygons that the collector frees.
#include <png.h>

#include <fstream>

#include "DrawScriptFixture.h"
#include "LuaErrorCases.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "nodes/AABB.h"
#include "scripting/lua-bindings/classes/lua_kite_3d.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "support/ImageFixtures.h"
#include "support/Pixels.h"
#include "support/TempDir.h"
#include "support/TestGLView.h"

namespace kite::test {
namespace {


// A w x h PNG: a red square inset by border pixels, transparent around it.
std::string writeSquare(const TempDir& dir, const std::string& name, int w, int h, int border = 0) {
  // Rows are written top row first, four bytes per pixel in RGBA order.
  Bytes rows;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // For w = 32 and border = 8, pixels with x and y from 8 to 23 are red, which gives a 16 x 16
      // square inside a transparent frame of width 8.
      const bool in = x >= border && x < w - border && y >= border && y < h - border;
      rows.insert(rows.end(), {uint8_t(in ? 255 : 0), 0, 0, uint8_t(in ? 255 : 0)});
    }
  // Writing empty text creates the file and returns its path; the encoded PNG then replaces it.
  const std::string path = dir.write(name, "");
  // The check records a failure but still returns the path, so the test goes on and fails where
  // the image is used.
  EXPECT_TRUE(writeFile(path, encodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, rows)));
  return path;
}

class MenuRenderScriptTest : public DrawScriptTest {
 protected:
  void SetUp() override {
    DrawScriptTest::SetUp();
    // Stops if the base setup skipped or failed, so no image is written and no global is set for a
    // test that will not run.
    if (IsSkipped() || HasFatalFailure()) return;
    png = writeSquare(dir, "red.png", 16, 16);
    // Scripts refer to the 16 x 16 red image through the global PNG.
    lua_pushstring(L, png.c_str());
    lua_setglobal(L, "PNG");
  }
  std::string eval(const std::string& expr) {
    std::string out;
    // Failure is marked by the prefix "error: " before Lua's message, so a failed expression can't
    // look like a proper result.
    if (luaL_dostring(L, ("return tostring(" + expr + ")").c_str()) != 0) out = "error: ";
    out += lua_tostring(L, -1);
    // Clears the stack after every evaluation, whether it succeeded or not.
    lua_settop(L, 0);
    return out;
  }
  // A tap at view coordinates (y down), ended where it began.
  void tap(float x, float y) {
    auto* view = static_cast<TestGLView*>(Director::getInstance()->getOpenGLView());
    // Begin and end share the id 1, so the engine sees them as one touch.
    intptr_t ids[] = {1};
    float xs[] = {x}, ys[] = {y};
    view->handleTouchesBegin(1, ids, xs, ys);
    view->handleTouchesEnd(1, ids, xs, ys);
  }

  TempDir dir;
  std::string png;
};

// A tap on a menu item calls its Lua tap handler with the item's tag and the
// item itself; an unregistered handler and a disabled item call nothing.
TEST_F(MenuRenderScriptTest, MenuTapCallsLuaWithTagAndItem) {
  // Both items are 16 x 16 images centred at (16, 32) and (48, 32), so taps at those points land
  // on them. The nil between the items is passed as an argument and the menu still ends up with
  // two children.
  showScene(R"(
    log = {}
    local scene = kt.Scene:create()
    item = kt.MenuItemImage:create(PNG, PNG)
    assert(tolua.type(item) == "kt.MenuItemImage" and item:isEnabled())
    item:setTag(7)
    item:setPosition(16, 32)
    other = kt.MenuItemSprite:create(kt.Sprite:create(PNG), kt.Sprite:create(PNG))
    other:setTag(9)
    other:setPosition(48, 32)
    item:registerScriptTapHandler(function(tag, it)
      log[#log + 1] = tag .. ":" .. tolua.type(it) .. ":" .. tostring(it == item) end)
    other:registerScriptTapHandler(function(tag) log[#log + 1] = "other" .. tag end)
    menu = kt.Menu:create(item, nil, other)
    assert(tolua.type(menu) == "kt.Menu" and menu:getChildrenCount() == 2 and menu:isEnabled())
    menu:setPosition(0, 0)
    scene:addChild(menu)
    return scene
  )");
  // The two taps log "7:kt.MenuItemImage:true" and then "other9".
  tap(16, 32);
  tap(48, 32);
  // Once the handler is removed and the first item is disabled, the next two taps must add nothing
  // to the log.
  ASSERT_EQ(run("other:unregisterScriptTapHandler() item:setEnabled(false)"), "");
  tap(48, 32);
  tap(16, 32);
  EXPECT_EQ(eval("table.concat(log, ',')"), "7:kt.MenuItemImage:true,other9");
}

// The item tables: create forms, toggles, the font class defaults, the
// atlas-font lookup of create, and items made by new.
TEST_F(MenuRenderScriptTest, MenuItemTables) {
  // run gives empty text when the chunk raised no error. In the toggle, the 5 is not an item:
  // index 1 selects b, so the toggle holds a and b only. The align calls return no values, while
  // the padding form returns the menu.
  EXPECT_EQ(run(R"(
    local a, b = kt.MenuItemImage:create(), kt.MenuItemImage:create(PNG, PNG, PNG)
    assert(a:getNormalImage() == nil and tolua.type(b:getDisabledImage()) == "kt.Sprite")
    local t = kt.MenuItemToggle:create(a, 5, b)
    assert(tolua.type(t) == "kt.MenuItemToggle" and t:getSelectedIndex() == 0 and t:getSelectedItem() == a)
    assert(t:setSelectedIndex(1) == t and t:getSelectedItem() == b)
    local fresh = kt.MenuItem:new()
    assert(tolua.type(fresh) == "kt.MenuItem" and fresh:isEnabled() == false and fresh:isSelected() == false)
    assert(kt.MenuItemFont:setFontSize(30) == kt.MenuItemFont and kt.MenuItemFont:getFontSize() == 30)
    assert(kt.MenuItemFont:setFontName("Sans") == kt.MenuItemFont and kt.MenuItemFont:getFontName() == "Sans")
    local label = kt.MenuItemAtlasFont:create(kt.Node:create())
    assert(tolua.type(label) == "kt.MenuItemLabel")
    local atlas = kt.MenuItemAtlasFont:new()
    assert(tolua.type(atlas) == "kt.MenuItemAtlasFont")
    local called = false
    local font = kt.MenuItemFont:new()
    assert(tolua.type(font) == "kt.MenuItemFont")
    assert(font:initWithString("go", function() called = true end) == true)
    font:activate()
    assert(not called and font:setFontSizeObj(12) == font and font:getFontSizeObj() == 12)
    local sprite = kt.MenuItemSprite:create(kt.Sprite:create(PNG), kt.Sprite:create(PNG))
    assert(sprite:getContentSize().width == 16 and sprite:getDisabledImage() == nil)
    local menu = kt.Menu:create()
    assert(menu:getChildrenCount() == 0)
    menu:addChild(kt.MenuItemLabel:create(kt.Node:create()))
    menu:addChild(kt.MenuItemLabel:create(kt.Node:create()))
    assert(select('#', menu:alignItemsInColumns(1, 1)) == 0 and select('#', menu:alignItemsInRows(2)) == 0)
    assert(menu:alignItemsVerticallyWithPadding(4) == menu)
    assert(kt.Menu:new():isEnabled() == false)
  )"), "");
}

// A render texture drawn between begin and end from Lua shows its content,
// and newImage and saveToFile read it back.
TEST_F(MenuRenderScriptTest, RenderTextureDrawsSavesAndMakesImages) {
  // The writable path is the temp folder, so "rt.png" is saved there and "../escape.png", which
  // reaches outside it, returns false.
  FileUtils::getInstance()->setWritablePath(dir.path());
  showScene(R"(
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}))
    rt = kt.RenderTexture:create(32, 32)
    assert(tolua.type(rt) == "kt.RenderTexture" and tolua.type(rt:getSprite()) == "kt.Sprite")
    assert(rt:beginWithClear(0, 0, 0, 0) == rt)
    local s = kt.Sprite:create(PNG)
    s:setPosition(8, 16)
    s:visit()
    assert(rt:endToLua() == rt)
    rt:setPosition(32, 32)
    scene:addChild(rt)
    return scene
  )");
  // The 32 x 32 texture at (32, 32) covers 16 to 48 on each axis. The sprite drawn at (8, 16)
  // fills texture x 0 to 16 and y 8 to 24, which is screen x 16 to 32 around y 32, so (24, 32) is
  // red. At (40, 32) the clear texture shows the blue layer.
  EXPECT_TRUE(pixelIs(24, 32, kRed));
  EXPECT_TRUE(pixelIs(40, 32, kBlue));
  Image* image = returned<Image>(R"(
    img = rt:newImage()
    assert(img:getWidth() == 32 and img:getHeight() == 32)
    assert(rt:saveToFile("rt.png", false, function() error("never called") end) == true)
    assert(rt:saveToFile("../escape.png") == false)
    return img
  )", "kt.Image");
  ASSERT_NE(image, nullptr);
  // The one reference is the image the script keeps in img, and the later img:release() drops it.
  EXPECT_EQ(image->getReferenceCount(), 1u);
  const unsigned char* p = image->getData();
  // Bytes per pixel; each index below is (row * 32 + column) * bpp.
  const int bpp = image->getBitPerPixel() / 8;
  // The image is flipped to top-down rows: (8, 16) is red, (24, 16) clear.
  EXPECT_EQ(p[(16 * 32 + 8) * bpp], 255);
  EXPECT_EQ(p[(16 * 32 + 24) * bpp + 3], 0);
  // The saved file is checked only after another frame has run.
  nextFrame();
  std::ifstream saved(dir.path() + "rt.png", std::ios::binary);
  EXPECT_TRUE(saved.good());
  EXPECT_EQ(run(R"(
    img:release()
    local fresh = kt.RenderTexture:new()
    assert(fresh:newImage() == nil)
    assert(rt:setClearFlags(0x4000) == rt and rt:getClearFlags() == 0x4000)
    assert(rt:setSprite(nil) == rt and rt:getSprite() == nil)
    assert(rt:begin() == rt and rt["end"](rt) == rt)
  )"), "");
}

// A bar progress timer made by a script draws the share it was given, and the
// progress actions move its percentage.
TEST_F(MenuRenderScriptTest, ProgressTimerRendersItsShare) {
  // A fully red 32 x 32 image, so the drawn share of the bar shows up directly as red pixels.
  const std::string big = writeSquare(dir, "big.png", 32, 32);
  showScene(R"(
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}))
    timer = kt.ProgressTimer:create(kt.Sprite:create(")" + big + R"("))
    timer:setType(1)
    timer:setMidpoint({x = 0, y = 0})
    timer:setBarChangeRate({x = 1, y = 0})
    assert(timer:setPercentage(50) == timer and timer:getPercentage() == 50 and timer:getType() == 1)
    assert(timer:getMidpoint().x == 0 and timer:getBarChangeRate().x == 1)
    timer:setPosition(32, 32)
    scene:addChild(timer)
    return scene
  )");
  // The timer spans 16 to 48. At 50 percent, growing from midpoint x 0 along x, the left half from
  // 16 to 32 is drawn, so (20, 32) is red and (44, 32) still shows blue.
  EXPECT_TRUE(pixelIs(20, 32, kRed));
  EXPECT_TRUE(pixelIs(44, 32, kBlue));
  // The progress actions must have their own Lua types, and new must be able to initialise them.
  ASSERT_EQ(run(R"(
    assert(tolua.type(kt.ProgressTo:create(0, 100)) == "kt.ProgressTo")
    local from = kt.ProgressFromTo:create(1, 0, 100)
    assert(tolua.type(from) == "kt.ProgressFromTo" and kt.ProgressTo:new():initWithDuration(1, 5) == true)
    timer:runAction(kt.ProgressTo:create(0, 100))
  )"), "");
  // After two frames the zero-length action has set 100 percent, and the right half is red too.
  nextFrame();
  nextFrame();
  EXPECT_EQ(eval("timer:getPercentage()"), "100");
  EXPECT_TRUE(pixelIs(44, 32, kRed));
  EXPECT_EQ(run("assert(timer:setReverseDirection(true) == timer and timer:isReverseDirection())"), "");
}

// generatePolygon gives a Lua-owned polygon info with its fields, which the
// collector frees (the leak checker fails the run otherwise); a sprite-free
// polygon made by new is empty.
TEST_F(MenuRenderScriptTest, GeneratedPolygonIsOwnedAndCollected) {
  // A 32 x 32 image with a 16 x 16 opaque centre, so the traced polygon has at least four
  // vertices, two triangles and some area.
  const std::string shape = writeSquare(dir, "shape.png", 32, 32, 8);
  // The weak-valued table holds the objects without keeping them alive. After the locals are
  // cleared and two full collections run, empty slots show that Lua owned each object and freed
  // it. Setting filename to nil reads back as empty text, and a missing file gives a polygon with
  // no vertices.
  EXPECT_EQ(run(R"(
    local weak = setmetatable({}, {__mode = "v"})
    local info = kt.AutoPolygon:generatePolygon(")" + shape + R"(")
    assert(tolua.type(info) == "kt.PolygonInfo")
    assert(info:getVertCount() >= 4 and info:getTriaglesCount() >= 2 and info:getArea() > 0)
    assert(info.filename:find("shape.png", 1, true) and info.rect.width == 32)
    info.rect = {x = 1, y = 2, width = 3, height = 4}
    assert(info.rect.x == 1 and info.rect.height == 4)
    info.filename = nil
    assert(info.filename == "")
    weak[1] = info
    local empty = kt.PolygonInfo:new()
    assert(empty:getVertCount() == 0 and empty:getTriaglesCount() == 0 and empty.rect.width == 0)
    weak[2] = empty
    local auto = kt.AutoPolygon:new(")" + shape + R"(")
    assert(tolua.type(auto) == "kt.AutoPolygon")
    weak[3] = auto
    local missing = kt.AutoPolygon:generatePolygon("no-such.png", {x = 0, y = 0, width = 4, height = 4}, 1, 0.1)
    assert(missing:getVertCount() == 0)
    info, empty, auto, missing = nil, nil, nil, nil
    collectgarbage() collectgarbage()
    assert(weak[1] == nil and weak[2] == nil and weak[3] == nil)
  )"), "");
}

// Polygon sprites from Lua: create with a polygon, initWithPolygon and
// setPolygonInfo; nil and wrong counts are refused.
TEST_F(MenuRenderScriptTest, PolygonSprites) {
  const std::string shape = writeSquare(dir, "poly.png", 32, 32, 8);
  // Each refused call is made through pcall, so the error text can be matched instead of ending
  // the chunk.
  EXPECT_EQ(run(R"(
    local info = kt.AutoPolygon:generatePolygon(")" + shape + R"(")
    local sprite = kt.Sprite:create(info)
    assert(tolua.type(sprite) == "kt.Sprite" and sprite:getTexture() ~= nil)
    assert(sprite:setPolygonInfo(info) == sprite)
    assert(kt.Sprite:new():initWithPolygon(info) == true)
    local ok, err = pcall(sprite.setPolygonInfo, sprite, nil)
    assert(not ok and err:find("invalid arguments in function 'lua_kite_Sprite_setPolygonInfo'", 1, true), err)
    ok, err = pcall(sprite.initWithPolygon, sprite)
    assert(not ok and err:find("kt.Sprite:initWithPolygon has wrong number of arguments: 0, was expecting 1", 1, true), err)
  )"), "");
}

// The streak's two-number setBlendFunc returns nothing and keeps the table
// form; both create forms build a streak.
TEST_F(MenuRenderScriptTest, MotionStreakForms) {
  // Both create forms are used, one with an image path and one with a texture, and the second
  // keeps the texture it was given. The two-number setBlendFunc returns no values, while the table
  // form returns the streak for chaining.
  EXPECT_EQ(run(R"(
    local s = kt.MotionStreak:create(0.5, 1, 4, {r = 255, g = 0, b = 0}, PNG)
    assert(tolua.type(s) == "kt.MotionStreak" and s:getTexture() ~= nil)
    local t = kt.MotionStreak:create(0.5, 1, 4, {r = 255, g = 0, b = 0}, s:getTexture())
    assert(t:getTexture() == s:getTexture())
    assert(select('#', s:setBlendFunc(770, 771)) == 0)
    local bf = s:getBlendFunc()
    assert(bf.src == 770 and bf.dst == 771)
    assert(s:setBlendFunc({src = 1, dst = 0}) == s and s:getBlendFunc().src == 1)
    assert(s:setStroke(2.5) == s and s:getStroke() == 2.5 and s:setFastMode(true):isFastMode())
  )"), "");
}

// isVisibleInFrustum takes the 3D module's kt.AABB; nil means no box (visible).
TEST_F(MenuRenderScriptTest, CameraFrustumTakesBoxes) {
  drawFrame(Node::create());
  // Adds the 3D classes, among them kt.AABB; the settop drops any values the registration left on
  // the stack.
  register_all_kite3d_manual_class(L);
  lua_settop(L, 0);
  // With nil the camera reports visible. The box around (32, 32) lies in view, and the box at 1e5
  // lies outside it.
  EXPECT_EQ(run(R"(
    local cam = kt.Camera:getDefaultCamera()
    assert(cam:isVisibleInFrustum(nil) == true)
    assert(cam:isVisibleInFrustum(kt.AABB:new({x = 30, y = 30, z = -1}, {x = 34, y = 34, z = 1})) == true)
    assert(cam:isVisibleInFrustum(kt.AABB:new({x = 1e5, y = 1e5, z = 0}, {x = 1e5 + 1, y = 1e5 + 1, z = 1})) == false)
  )"), "");
}

// The exact texts of failed calls.
TEST_F(MenuRenderScriptTest, ErrorTexts) {
  // Opens the chunk of each case, defining the objects that the call texts name as locals.
  const std::string setup =
      "local n = kt.Node:create() local menu = kt.Menu:create() local rt = kt.RenderTexture:create(4, 4) "
      "local p = kt.PolygonInfo:new() local pt = kt.ProgressTimer:new() "
      "local cam = kt.Camera:create() local mv = kt.MoveBy:create(1, {x = 0, y = 0}) ";
  // Each call text is a function and its arguments as written after setup. The message is compared
  // exactly, including its trailing spaces and newlines.
  const LuaErrorCase cases[] = {
      {"kt.MenuItemLabel.initWithLabel, kt.MenuItemLabel:new(), n",
       "kt.MenuItemLabel:initWithLabel has wrong number of arguments: 1, was expecting 2 \n"},
      {"kt.MenuItemImage.create, kt.MenuItemImage, 'a.png'",
       "kt.MenuItemImage:create has wrong number of arguments: 1, was expecting 0\n"},
      {"kt.Menu.alignItemsInRows, menu",
       "'alignItemsInRows' has wrong number of arguments in tolua_kite_Menu_alignItemsInRows: 0, was expecting 1\n"},
      {"kt.Menu.alignItemsInColumns, menu",
       "'alignItemsInColumns' has wrong number of arguments in tolua_kite_Menu_alignItemsInColumns: 0, was "
       "expecting 1\n"},
      {"kt.Menu.create", "create wrong number of arguments: -1, was expecting 0\n"},
      {"kt.Menu.create, kt.Menu, n", "invalid arguments in function 'tolua_kite_Menu_create'"},
      {"kt.Menu.alignItemsInRows, n, 1", "invalid 'self' in function 'tolua_kite_Menu_alignItemsInRows'"},
      {"kt.MenuItem.registerScriptTapHandler, n, print",
       "invalid 'self' in function 'tolua_kite_MenuItem_registerScriptTapHandler'"},
      {"kt.MenuItem.registerScriptTapHandler, kt.MenuItem:new()",
       "kt.MenuItem:registerScriptTapHandler has wrong number of arguments: 0, was expecting 1\n"},
      {"kt.MenuItemToggle.create, kt.MenuItemToggle",
       "kt.MenuItemToggle:create has wrong number of arguments: 0, was expecting 1\n"},
      {"kt.MenuItemToggle.create, kt.MenuItemToggle, n",
       "invalid arguments in function 'tolua_kite_MenuItemToggle_create'"},
      {"kt.MenuItemSprite.create, kt.MenuItemSprite, n",
       "kt.MenuItemSprite:create has wrong number of arguments: 1, was expecting 3\n"},
      {"kt.MenuItemSprite.create, kt.MenuItemSprite, n, mv",
       "invalid arguments in function 'tolua_kite_MenuItemSprite_create'"},
      {"kt.MenuItemLabel.create, kt.MenuItemLabel, mv", "invalid arguments in function 'tolua_kite_MenuItemLabel_create'"},
      {"kt.MenuItemFont.create, kt.MenuItemFont", "kt.MenuItemFont:create has wrong number of arguments: 0, was expecting 1\n"},
      {"kt.MenuItemFont.setFontSize, kt.MenuItemFont",
       "kt.MenuItemFont:setFontSize has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.RenderTexture.create, kt.RenderTexture, 1, 2, 'x'",
       "kt.RenderTexture:create has wrong number of arguments: 3, was expecting 2"},
      {"kt.RenderTexture.create, kt.RenderTexture, 1, 2, 3, 4, 5",
       "kt.RenderTexture:create has wrong number of arguments: 5, was expecting 2"},
      {"rt.saveToFile, rt, 'a.png', 'abc'", "kt.RenderTexture:saveToFile has wrong number of arguments: 2, was expecting 1 \n"},
      {"rt.beginWithClear, rt, 1, 1, 1, 1, 1, 'x'",
       "kt.RenderTexture:beginWithClear has wrong number of arguments: 6, was expecting 6 \n"},
      {"rt.setClearColor, rt, 5", "invalid arguments in function 'lua_kite_RenderTexture_setClearColor'"},
      {"rt.newImage, rt, true, 1", "kt.RenderTexture:newImage has wrong number of arguments: 2, was expecting 0 \n"},
      {"p.setQuad, p, 1", "invalid arguments in function 'lua_kite_PolygonInfo_setQuad'"},
      {"p.setQuad, p", "kt.PolygonInfo:setQuad has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.AutoPolygon.new, kt.AutoPolygon", "kt.AutoPolygon:AutoPolygon has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.AutoPolygon.new, kt.AutoPolygon, {}", "invalid arguments in function 'lua_kite_AutoPolygon_constructor'"},
      {"kt.AutoPolygon.generatePolygon, kt.AutoPolygon",
       "kt.AutoPolygon:generatePolygon has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.AutoPolygon.generatePolygon, kt.AutoPolygon, 'a.png', 5",
       "invalid arguments in function 'lua_kite_AutoPolygon_generatePolygon'"},
      {"pt.setReverseDirection, pt, 'x'",
       "kt.ProgressTimer:setReverseProgress has wrong number of arguments: 1, was expecting 1 \n"},
      {"pt.initWithSprite, pt, n", "invalid arguments in function 'lua_kite_ProgressTimer_initWithSprite'"},
      {"kt.ProgressTo.new, kt.ProgressTo, 1", "kt.ProgressTo:ProgressTo has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.ProgressFromTo.create, kt.ProgressFromTo, 1, 2",
       "kt.ProgressFromTo:create has wrong number of arguments: 2, was expecting 3\n "},
      {"kt.MotionStreak.create, kt.MotionStreak, 1, 1, 1, {r = 1, g = 1, b = 1}",
       "kt.MotionStreak:create has wrong number of arguments: 4, was expecting 5"},
      {"kt.MotionStreak.setBlendFunc, kt.MotionStreak:new(), 1, 2, 3",
       "kt.MotionStreak:setBlendFunc has wrong number of arguments: 3, was expecting 1 \n"},
      {"cam.isVisibleInFrustum, cam, {}", "invalid arguments in function 'lua_kite_Camera_isVisibleInFrustum'"},
  };
  // The call text is added to a failure message, showing which case gave the wrong error.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, setup, c.call), c.message) << c.call;
}

}  // namespace
}  // namespace kite::test
