#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/AutoreleasePool.h"
#include "foundation/ScriptSupport.h"
#include "nodes/Layer.h"
#include "nodes/Scene.h"
#include "platform/host/TextControl.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/KTEAGLView.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ui/lua_kite_ui_manual.h"
#include "support/LogCapture.h"
#include "support/LuaEval.h"
#include "text/Label.h"
#include "text/TestFonts.h"
#include "ui/EditBoxImplIOS.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

// Records the delegate's notices as words.
struct Notes : EditBoxDelegate {
  std::string got;
  void editBoxEditingDidBegin(EditBox*) override { got += "began "; }
  void editBoxEditingDidEnd(EditBox*) override { got += "ended "; }
  void editBoxEditingChanged(EditBox*, const std::string& text) override { got += "changed:" + text + " "; }
  void editBoxReturnPressed(EditBox*) override { got += "return "; }
};

class EditBoxTest : public test::GLTest {
 protected:
  void SetUp() override {
    test::GLTest::SetUp();
    if (IsSkipped()) return;
    view = GLViewImpl::createWithRect("box", Rect(0, 0, 320, 480));
    ASSERT_NE(view, nullptr);
    Director::getInstance()->setOpenGLView(view);
    eagl = static_cast<KTEAGLView*>(view->getEAGLView());
    background = test::writeSolidImage(dir, "bg.png", 8, 8, {40, 40, 40, 255});
  }
  void TearDown() override {
    if (lua) ScriptEngineManager::getInstance()->removeScriptEngine();
    if (Director::hasInstance()) {
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
  }
  // Events of the box's Lua handler collect in the global `seen`.
  void handleInLua(EditBox* box) {
    lua = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(lua);
    lua_State* L = lua->getStack()->getState();
    luaL_dostring(L, "seen = ''");
    box->registerScriptEditBoxHandler(test::luaRefFunction(L, "function(name, box) seen = seen .. name .. ' ' end"));
  }
  std::string seen() { return lua ? test::luaEvalToString(lua->getStack()->getState(), "seen") : ""; }
  EditBox* makeBox(const Size& size = Size(200, 60)) {
    EditBox* box = EditBox::create(size, background);
    box->setAnchorPoint(Vec2(0, 0));
    return box;
  }
  // The box in a running scene at (x, y).
  EditBox* running(float x, float y, Node* scene = nullptr) {
    EditBox* box = makeBox();
    box->setPosition(Vec2(x, y));
    if (!scene) {
      scene = Scene::create();
      Director::getInstance()->runWithScene(static_cast<Scene*>(scene));
    }
    scene->addChild(box);
    Director::getInstance()->mainLoop();
    return box;
  }
  static EditBoxImplIOS* impl(EditBox* box) { return static_cast<EditBoxImplIOS*>(box->getImpl()); }
  static host::TextControl* field(EditBox* box) { return impl(box)->nativeControl()->textField(); }

  GLViewImpl* view = nullptr;
  KTEAGLView* eagl = nullptr;
  LuaEngine* lua = nullptr;
  test::TempDir dir;
  std::string background;
};

// A box 60 high starts both labels and the native field at size 40; a
// background that cannot be made gives no box.
TEST_F(EditBoxTest, CreationSizesFontsAndNeedsBackground) {
  EditBox* box = makeBox();
  ASSERT_NE(box, nullptr);
  auto* common = impl(box);
  EXPECT_EQ(common->getTextLabel()->getSystemFontSize(), 40);
  EXPECT_EQ(common->getPlaceholderLabel()->getSystemFontSize(), 40);
  EXPECT_EQ(field(box)->fontSize(), 40);
  EXPECT_EQ(box->getMaxLength(), 0);
  EXPECT_EQ(common->getMaxLength(), -1);
  EXPECT_EQ(box->getDescription(), "EditBox");
  box->setText(nullptr);
  box->setPlaceHolder(nullptr);
  EXPECT_STREQ(box->getText(), "");

  test::LogCapture log;
  EXPECT_EQ(EditBox::create(Size(10, 10), dir.path() + "missing.png"), nullptr);
  EXPECT_EQ(EditBox::create(Size(10, 10), "no-such-frame", Widget::TextureResType::PLIST), nullptr);
  EXPECT_TRUE(log.contains("EditBox"));
}

// A font named as a family, as a font file (as Label::createWithTTF takes
// it) or not known at all, set in any order with the size, edits in the font
// the box's label draws, at the size set, and keeps both when editing ends.
TEST_F(EditBoxTest, FontNameAndSizeHoldWhileEditing) {
  ASSERT_FALSE(test::dejaVuSans().empty()) << "fonts-dejavu-core is needed";
  using SetFont = void (*)(EditBox*, const char*);
  const SetFont ways[] = {
      [](EditBox* box, const char* name) { box->setFont(name, 26); },
      [](EditBox* box, const char* name) {
        box->setFontName(name);
        box->setFontSize(26);
      },
      [](EditBox* box, const char* name) {
        box->setFontSize(26);
        box->setFontName(name);
      },
  };
  const std::string fonts[] = {"DejaVu Sans", test::dejaVuSans(), "fonts/NoSuch.ttf"};
  for (size_t i = 0; i < std::size(fonts) * std::size(ways); ++i) {
    const std::string& font = fonts[i / std::size(ways)];
    const size_t way = i % std::size(ways);
    SCOPED_TRACE(font + ", way " + std::to_string(way));
    EditBox* box = makeBox(Size(200, 50));
    Scene* scene = Scene::create();
    scene->addChild(box);
    Director::getInstance()->runWithScene(scene);
    ways[way](box, font.c_str());
    box->setText("Wing");
    Director::getInstance()->mainLoop();
    Label* shown = impl(box)->getTextLabel();
    const float restingHeight = shown->getContentSize().height;
    EXPECT_EQ(shown->getSystemFontSize(), 26);

    impl(box)->openKeyboard();
    Director::getInstance()->mainLoop();
    Label* editing = impl(box)->fieldView()->textLabel();
    EXPECT_EQ(field(box)->fontSize(), 26);
    EXPECT_EQ(field(box)->fontName(), "DejaVu Sans");
    EXPECT_EQ(editing->getSystemFontSize(), 26);
    EXPECT_EQ(editing->getString(), "Wing");
    EXPECT_EQ(editing->getContentSize().height, restingHeight) << "the text keeps its height";

    impl(box)->closeKeyboard();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(shown->getSystemFontSize(), 26);
    EXPECT_EQ(shown->getContentSize().height, restingHeight);
  }
}

// The password mask is one mark per byte: "a" and a 3-byte character make four.
TEST_F(EditBoxTest, PasswordMaskPerByte) {
  EditBox* box = makeBox();
  box->setInputFlag(EditBox::InputFlag::PASSWORD);
  box->setText("a\xe2\x82\xac");
  EXPECT_EQ(impl(box)->getTextLabel()->getString(), "\xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8f");
  EXPECT_TRUE(impl(box)->getTextLabel()->isVisible());
  EXPECT_FALSE(impl(box)->getPlaceholderLabel()->isVisible());
  EXPECT_STREQ(box->getText(), "a\xe2\x82\xac");
}

// began, changed, ended, return reach the Lua handler and the delegate in
// that order however the edit ends; without a handler no script event.
TEST_F(EditBoxTest, EventsInOrderHoweverTheEditEnds) {
  struct Case {
    const char* how;
    bool withLua;
  };
  for (const Case& c : {Case{"return", true}, Case{"close", true}, Case{"touch", true}, Case{"return", false}}) {
    EditBox* box = running(0, 300);
    Notes notes;
    box->setDelegate(&notes);
    if (c.withLua) handleInLua(box);
    box->touchDownAction(box, Widget::TouchEventType::BEGAN);
    EXPECT_FALSE(field(box)->isFirstResponder());
    box->touchDownAction(box, Widget::TouchEventType::ENDED);
    ASSERT_TRUE(field(box)->isFirstResponder()) << c.how;
    EXPECT_TRUE(field(box)->isInView());
    field(box)->type("ab");
    if (std::string(c.how) == "return")
      field(box)->pressReturn();
    else if (std::string(c.how) == "close")
      impl(box)->closeKeyboard();
    else
      eagl->touchesBegan({{1, 5, 5}});
    EXPECT_FALSE(field(box)->isFirstResponder()) << c.how;
    EXPECT_EQ(notes.got, "began changed:ab ended return ") << c.how;
    EXPECT_EQ(seen(), c.withLua ? "began changed ended return " : "") << c.how;
    EXPECT_STREQ(box->getText(), "ab");
    EXPECT_TRUE(field(box)->isHidden());
    EXPECT_EQ(impl(box)->getTextLabel()->getString(), "ab");
    box->unregisterScriptEditBoxHandler();
    box->setDelegate(nullptr);
    if (lua) ScriptEngineManager::getInstance()->removeScriptEngine();
    lua = nullptr;
  }
}

// The script entry registerScriptEditBoxHandler: a function set from Lua
// (in a coroutine that has ended) gets every event with the box; the one it
// replaced is released.
TEST_F(EditBoxTest, ScriptEntryHandlerGetsEveryEvent) {
  EditBox* box = running(0, 300);
  lua = LuaEngine::getInstance();
  ScriptEngineManager::getInstance()->setScriptEngine(lua);
  lua_State* L = lua->getStack()->getState();
  register_ui_moudle(L);
  lua->getStack()->pushObject(box, "ktui.EditBox");
  lua_setglobal(L, "box");
  ASSERT_EQ(luaL_dostring(L, R"(
    seen, replaced = '', setmetatable({}, {__mode = 'k'})
    local first = function() seen = 'first ' end
    replaced[first] = true
    box:registerScriptEditBoxHandler(first)
    first = nil
    coroutine.wrap(function()
      box:registerScriptEditBoxHandler(function(name, b) seen = seen .. name .. (b == box and ' ' or '? ') end)
    end)()
    collectgarbage('collect')
  )"),
            0)
      << lua_tostring(L, -1);
  EXPECT_EQ(test::luaEvalToString(L, "next(replaced)"), "nil");
  box->touchDownAction(box, Widget::TouchEventType::ENDED);
  field(box)->type("ab");
  field(box)->pressReturn();
  EXPECT_EQ(seen(), "began changed ended return ");
  luaL_dostring(L, "box = nil");
}

// Keyboard avoidance moves the view only for the box being edited (by the
// keyboard's top minus the box's bottom lowered by 4), and back on hide.
TEST_F(EditBoxTest, KeyboardAvoidanceFollowsTheEditedBox) {
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  EditBox* low = running(0, 0, scene);
  EditBox* other = running(0, 100, scene);
  EditBox* high = running(0, 400, scene);
  const float originalY = eagl->getFrame().origin.y;

  impl(high)->openKeyboard();
  EXPECT_TRUE(eagl->isKeyboardShown());
  EXPECT_EQ(eagl->getFrame().origin.y, originalY);  // nothing covers it
  field(high)->pressReturn();
  EXPECT_FALSE(eagl->isKeyboardShown());

  impl(low)->openKeyboard();
  EXPECT_FLOAT_EQ(low->getAdjustHeight(), 216 + 4);
  EXPECT_FLOAT_EQ(eagl->getFrame().origin.y, originalY - 220);
  EXPECT_FLOAT_EQ(eagl->lastAnimationDuration(), 0.25f);
  EXPECT_GT(other->getAdjustHeight(), 0);  // covered too, but not edited
  field(low)->pressReturn();
  EXPECT_EQ(eagl->getFrame().origin.y, originalY);

  // Another box chosen while the keyboard is up: the show notice comes again
  // on the next frame, and the view moves for the new box.
  impl(low)->openKeyboard();
  impl(other)->openKeyboard();
  Director::getInstance()->mainLoop();
  EXPECT_FLOAT_EQ(eagl->getFrame().origin.y, originalY - (216 - (100 - 4)));
  impl(other)->closeKeyboard();
  impl(low)->closeKeyboard();
  EXPECT_EQ(eagl->getFrame().origin.y, originalY);
}

// The native field's top-left corner from the box's transform: design
// 320 x 480 at scale 2 on a view 960 pixels high, content scale 2.
TEST_F(EditBoxTest, NativeFramePlacement) {
  eagl->setContentScaleFactor(2);
  view->setFrameSize(640, 960);
  view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
  ASSERT_EQ(view->getScaleX(), 2);
  ASSERT_EQ(view->getScaleY(), 2);
  ASSERT_EQ(eagl->getHeight(), 960);
  struct Case {
    Vec2 topLeft, expected;
  };
  for (const Case& c : {Case{{0, 480}, {0, 0}}, Case{{10, 400}, {10, 80}}}) {
    EditBox* box = makeBox(Size(100, 40));
    box->setAnchorPoint(Vec2(0, 1));
    box->setPosition(c.topLeft);
    EXPECT_EQ(field(box)->frame().origin, c.expected) << c.topLeft.x << "," << c.topLeft.y;
  }
}

// Input modes, flags and return types as the field's keyboard settings.
TEST_F(EditBoxTest, KeyboardSettingTables) {
  EditBox* box = makeBox();
  const int keyboards[] = {0, 7, 8, 5, 3, 8, 0, 0};
  for (int mode = 0; mode < 8; ++mode) {
    box->setInputMode(static_cast<EditBox::InputMode>(mode));
    EXPECT_EQ(field(box)->keyboardType, keyboards[mode]) << mode;
  }
  const int keys[] = {0, 9, 7, 6, 1, 0};
  for (int type = 0; type < 6; ++type) {
    box->setReturnType(static_cast<EditBox::KeyboardReturnType>(type));
    EXPECT_EQ(field(box)->returnKeyType, keys[type]) << type;
  }
  const int capitals[] = {-1, -1, 1, 2, 3};
  for (int flag = 1; flag < 5; ++flag) {
    box->setInputFlag(static_cast<EditBox::InputFlag>(flag));
    if (capitals[flag] >= 0) {
      EXPECT_EQ(field(box)->autocapitalizationType, capitals[flag]) << flag;
    }
  }
  EXPECT_EQ(field(box)->autocorrectionType, 1);
  EXPECT_FALSE(field(box)->secureTextEntry);
  box->setInputFlag(EditBox::InputFlag::PASSWORD);
  box->setInputFlag(EditBox::InputFlag::CAPITALIZE_WORDS);
  box->setInputFlag(static_cast<EditBox::InputFlag>(9));
  EXPECT_TRUE(field(box)->secureTextEntry);
}

// The maximum length: no limit by default, a paste that would pass 5 refused,
// a cut never halves a surrogate pair, and U+FFFC never reaches the text.
TEST_F(EditBoxTest, TypedTextLimits) {
  EditBox* box = running(0, 300);
  Notes notes;
  box->setDelegate(&notes);
  impl(box)->openKeyboard();
  EXPECT_TRUE(field(box)->type(std::string(100, 'x')));
  field(box)->setText("abcd");
  box->setMaxLength(5);
  EXPECT_FALSE(field(box)->type("yz"));
  EXPECT_TRUE(field(box)->type("y"));
  EXPECT_FALSE(field(box)->replace(9, 0, "q"));

  box->setMaxLength(3);
  field(box)->setUTF16Text(u"ab\U0001F600");
  impl(box)->nativeControl()->textChanged(field(box));
  EXPECT_STREQ(box->getText(), "ab");

  box->setMaxLength(-1);
  notes.got.clear();
  EXPECT_TRUE(field(box)->type("c\xef\xbf\xbc" "d"));
  EXPECT_STREQ(box->getText(), "abcd");
  EXPECT_EQ(notes.got, "changed:abcd ");
  box->setDelegate(nullptr);
}

// Leaving the scene shuts the keyboard; a touch that ends outside the box
// opens nothing, one that ends on it opens the field.
TEST_F(EditBoxTest, SceneExitAndTouches) {
  EditBox* box = running(0, 300);
  auto touch = [this](const char* phase, float x, float y) {
    intptr_t id = 1;
    float xs[] = {x}, ys[] = {480 - y};
    if (std::string(phase) == "begin") view->handleTouchesBegin(1, &id, xs, ys);
    if (std::string(phase) == "move") view->handleTouchesMove(1, &id, xs, ys);
    if (std::string(phase) == "end") view->handleTouchesEnd(1, &id, xs, ys);
  };
  touch("begin", 50, 330);
  touch("move", 50, 100);
  touch("end", 50, 100);
  EXPECT_FALSE(field(box)->isFirstResponder());
  touch("begin", 50, 330);
  touch("end", 50, 330);
  EXPECT_TRUE(field(box)->isFirstResponder());
  EXPECT_TRUE(eagl->isKeyboardShown());

  box->retain();
  box->removeFromParent();
  EXPECT_FALSE(field(box)->isFirstResponder());
  EXPECT_FALSE(field(box)->isInView());
  EXPECT_FALSE(eagl->isKeyboardShown());
  box->release();
}

// A box destroyed while editing sends no end of editing to anyone.
TEST_F(EditBoxTest, TeardownWhileEditingIsSilent) {
  Notes notes;
  EditBox* box = makeBox();
  box->retain();
  box->setDelegate(&notes);
  impl(box)->openKeyboard();
  ASSERT_EQ(notes.got, "began ");
  box->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(notes.got, "began ");
  EXPECT_FALSE(eagl->isKeyboardShown());
}

// While the box edits, the frame shows the native field over it: the
// placeholder in grey with the caret at the start, then the typed text in the
// field's colour with the caret after it (before Return); a text wider than
// the field slides left and stays inside the box; secure entry shows marks;
// the end of editing takes the field away.
TEST_F(EditBoxTest, EditingFieldIsDrawnWithItsTextAndCaret) {
  EditBox* box = running(0, 300);  // the box covers x 0..200, y 300..360
  box->setFontColor(Color4B::RED);
  box->setPlaceHolder("name");
  std::vector<unsigned char> frame;
  int width = 0, height = 0;
  eagl->setCaptureHook([&](int w, int h, const unsigned char* rgba) {
    width = w;
    height = h;
    frame.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
  });
  // Pixels of the last frame in GL x0..x1, y0..y1 (exclusive) that the test takes.
  auto count = [&](int x0, int y0, int x1, int y1, auto&& takes) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
        if (takes(&frame[(static_cast<size_t>(height - 1 - y) * width + x) * 4])) ++n;
    return n;
  };
  auto red = [](const unsigned char* p) { return p[0] > 160 && p[1] < 80 && p[2] < 80; };
  auto grey = [](const unsigned char* p) { return p[0] > 120 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12; };
  auto draw = [&] {
    frame.clear();
    Director::getInstance()->mainLoop();
    ASSERT_EQ(width, 320);
  };

  impl(box)->openKeyboard();
  draw();
  EXPECT_GT(count(10, 300, 200, 360, grey), 40) << "the placeholder";
  EXPECT_GT(count(4, 300, 8, 360, red), 20) << "the caret at the start";

  field(box)->type("WWW");
  draw();
  const int typed = count(0, 300, 200, 360, red);
  EXPECT_GT(typed, 200) << "the typed text, before Return";
  EXPECT_EQ(count(10, 300, 200, 360, grey), 0) << "no placeholder over the text";
  EXPECT_EQ(count(0, 0, 320, 300, red) + count(0, 360, 320, 480, red), 0) << "nothing outside the box";
  const float caretX = impl(box)->fieldView()->caret()->getPositionX();
  EXPECT_NEAR(caretX, 5 + impl(box)->fieldView()->textLabel()->getTextAdvanceWidth(), 0.01f);
  EXPECT_GT(count(static_cast<int>(caretX), 310, static_cast<int>(caretX) + 2, 350, red), 20) << "the caret";

  field(box)->type("WWWWWWW");
  draw();
  EXPECT_GT(count(0, 300, 200, 360, red), typed);
  EXPECT_EQ(count(200, 290, 320, 370, red), 0) << "the long text stays inside the field";
  EXPECT_LE(impl(box)->fieldView()->caret()->getPositionX(), 195);

  field(box)->pressReturn();
  EXPECT_FALSE(field(box)->isFirstResponder());
  box->setInputFlag(EditBox::InputFlag::PASSWORD);
  box->setText("");
  impl(box)->openKeyboard();
  field(box)->type("a\xe2\x82\xac");
  draw();
  EXPECT_EQ(impl(box)->fieldView()->textLabel()->getString(), "\xe2\x97\x8f\xe2\x97\x8f");
  EXPECT_GT(count(0, 300, 200, 360, red), 20);

  impl(box)->closeKeyboard();
  draw();
  EXPECT_EQ(count(0, 300, 200, 360, grey), 0) << "neither the field's placeholder nor the box's";
  eagl->setCaptureHook(nullptr);
}

}  // namespace
}  // namespace kite::ui
