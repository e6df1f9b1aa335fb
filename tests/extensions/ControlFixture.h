// Controls under the real Lua engine: native actions and Lua handlers write
// to one log, so their order can be checked.
#pragma once

#include <lua.hpp>
#include <set>
#include <string>
#include <vector>

#include "extensions/Control.h"
#include "extensions/ExtensionFixture.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/Sprite.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "support/LuaEval.h"

namespace kite::test {

using kite::extension::Control;

// A sprite of the w x h rectangle of the default texture.
inline Sprite* block(float w, float h) {
  auto* sprite = Sprite::create();
  sprite->setTextureRect(Rect(0, 0, w, h));
  return sprite;
}

// A sprite of a texture of its own, w x h and white.
inline Sprite* whiteSprite(int w, int h) {
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4, 255);
  auto* texture = new Texture2D();
  texture->initWithData(pixels.data(), ssize_t(pixels.size()), Texture2D::PixelFormat::RGBA8888, w, h,
                        Size(float(w), float(h)));
  texture->autorelease();
  return Sprite::createWithTexture(texture);
}

inline std::vector<std::string>& controlLog() {
  static std::vector<std::string> log;
  return log;
}

// Records each action it is sent as "<name> <event value>".
class ActionRecorder : public Ref {
 public:
  explicit ActionRecorder(std::string name) : _name(std::move(name)) {}
  void onEvent(Ref* /*sender*/, Control::EventType event) {
    controlLog().push_back(_name + " " + std::to_string(static_cast<int>(event)));
  }
  // Drops a reference to the sender, as an owner closing a dialog would.
  void dropSender(Ref* sender, Control::EventType event) {
    onEvent(sender, event);
    sender->release();
  }

 private:
  std::string _name;
};

class ControlTest : public ExtensionFrameTest {
 protected:
  void SetUp() override {
    ExtensionFrameTest::SetUp();
    if (IsSkipped()) return;
    controlLog().clear();
    // Installed first: a node takes its script type when it is constructed.
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
    lua_register(L, "note", [](lua_State* l) {
      controlLog().push_back(luaL_checkstring(l, 1));
      return 0;
    });
  }
  void TearDown() override {
    for (ActionRecorder* r : recorders) r->release();
    if (L) lua_settop(L, 0);
    // Handlers are keyed by address: none may outlive the test.
    for (void* control : withHandlers) ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(control);
    ExtensionFrameTest::TearDown();
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  // A Lua handler for one event of the control that notes "<name> <mask>".
  void addLuaHandler(Control* control, Control::EventType event, const std::string& name) {
    int bit = 0;
    while ((1 << bit) != static_cast<int>(event)) ++bit;
    const std::string fn =
        "function(c, mask) if c then note('" + name + " ' .. mask) else note('no control') end end";
    const int handler = luaRefFunction(L, fn.c_str());
    withHandlers.insert(control);
    ScriptHandlerMgr::getInstance()->addObjectHandler(control, handler,
                                                      static_cast<ScriptHandlerMgr::HandlerType>(7 + bit));
  }
  // Records the events of the mask as "ev <event value>".
  void recordEvents(Control* control, Control::EventType events) {
    recorders.push_back(new ActionRecorder("ev"));
    control->addTargetWithActionForControlEvents(recorders.back(),
                                                 KT_CONTROL_SELECTOR(ActionRecorder::onEvent), events);
  }
  std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(controlLog());
    return out;
  }

  lua_State* L = nullptr;
  std::set<void*> withHandlers;
  std::vector<ActionRecorder*> recorders;
};

}  // namespace kite::test
