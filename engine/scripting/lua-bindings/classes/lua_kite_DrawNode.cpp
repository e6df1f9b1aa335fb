/*
 * Builds kt.DrawNode's class table on top of kt.Node's and registers it. The table is built once,
 * as a function-local static, on the first call of luaClassDrawNode. The three overloaded draw
 * methods are bound through B::of with exact signatures, so each Lua name carries both engine
 * forms.
 */
#include "scripting/lua-bindings/classes/lua_kite_DrawNode.h"

#include "nodes/DrawNode.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// The aliases V, C and U keep the B::of signatures short. drawRect takes either four points or
// two, each followed by a color. drawSolidCircle and drawCircle each have a longer form that takes
// two extra floats just before the color.
const LuaClass& luaClassDrawNode() {
  using B = LuaClassBuilder<DrawNode>;
  using D = DrawNode;
  using V = const Vec2&;
  using C = const Color4F&;
  using U = unsigned int;
  static const LuaClass table =
      B("DrawNode", &luaClassNode())
          .constructor<>()
          .member("drawLine", &D::drawLine)
          .memberOverloads("drawRect", B::of<void(V, V, V, V, C)>(&D::drawRect), B::of<void(V, V, C)>(&D::drawRect))
          .memberOverloads("drawSolidCircle", B::of<void(V, float, float, U, C)>(&D::drawSolidCircle),
                           B::of<void(V, float, float, U, float, float, C)>(&D::drawSolidCircle))
          .member("setLineWidth", &D::setLineWidth)
          .member("onDrawGLPoint", &D::onDrawGLPoint)
          .member("drawDot", &D::drawDot)
          .member("drawSegment", &D::drawSegment)
          .member("getBlendFunc", &D::getBlendFunc)
          .member("onDraw", &D::onDraw)
          .memberOverloads("drawCircle", B::of<void(V, float, float, U, bool, C)>(&D::drawCircle),
                           B::of<void(V, float, float, U, bool, float, float, C)>(&D::drawCircle))
          .member("drawQuadBezier", &D::drawQuadBezier)
          .member("onDrawGLLine", &D::onDrawGLLine)
          .member("drawTriangle", &D::drawTriangle)
          .member("setBlendFunc", &D::setBlendFunc)
          .member("clear", &D::clear)
          .member("drawSolidRect", &D::drawSolidRect)
          .member("drawPoint", &D::drawPoint)
          .member("drawCubicBezier", &D::drawCubicBezier)
          .statics("create", &D::create)
          .build();
  return table;
}

}  // namespace kite

// Registers the table and returns luaRegisterClass's result.
int lua_register_kite_DrawNode(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassDrawNode()); }
