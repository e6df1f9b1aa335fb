#include "scripting/lua-bindings/manual/GLNode.h"

#include <new>

#include "renderer/Renderer.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

using kite::ScriptHandlerMgr;

GLNode* GLNode::create() {
  auto* node = new (std::nothrow) GLNode();
  if (node) node->autorelease();
  return node;
}

GLNode::~GLNode() = default;

void GLNode::draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) {
  _customCommand.init(_globalZOrder);
  _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
  // A handler that removes this node or others leaves them to the renderer
  // until the frame is drawn.
  renderer->addCommand(&_customCommand);
}

void GLNode::onDraw(const kite::Mat4& transform, uint32_t flags) {
  const int handler =
      ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
  if (!handler) return;
  kite::LuaStack* stack = kite::LuaEngine::getInstance()->getStack();
  lua_State* L = stack->getState();
  lua_createtable(L, 16, 0);
  for (int i = 0; i < 16; ++i) {
    stack->pushFloat(transform.m[i]);
    lua_rawseti(L, -2, i + 1);
  }
  stack->pushInt(static_cast<int>(flags));
  // The renderer may run inside a binding's call (a script that renders):
  // that call's stack stays as it was.
  kite::luaCallHandlerInPlace(stack, handler, 2);
}
