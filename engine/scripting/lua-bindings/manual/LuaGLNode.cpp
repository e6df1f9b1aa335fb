// kt.GLNode and kt.DrawPrimitives. The draw functions are rows (Lua name,
// name in the error, argument kinds, runner) checked by the gl table's
// argument checker.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/Types.h"
#include "nodes/DrawPrimitives.h"
#include "nodes/PointArray.h"
#include "renderer/GLProgram.h"
#include "scripting/lua-bindings/manual/GLNode.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaOpenGL.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {
namespace {

// The Lua type name under which nodes are checked, pushed and registered. create, the hooks, the
// class registration and the metatable lookup in register_glnode_manual all use this one string.
constexpr const char* kGLNodeType = "kt.GLNode";
// Both draw-handler hooks pass this same kind to ScriptHandlerMgr, so unregister removes what
// register added for that node.
constexpr ScriptHandlerMgr::HandlerType kDrawKind = ScriptHandlerMgr::HandlerType::GL_NODE_DRAW;

// luaFunctionError raises and does not return. The return 0 only gives callers the lua_CFunction
// form "return raiseArgs(...)".
int raiseArgs(lua_State* L, const char* function, tolua_Error* err) {
  luaFunctionError(L, function, err);
  return 0;
}

// Called as GLNode.create(): the class table (a usertable) is at index 1 and nothing may follow
// it. It pushes the new node, or returns no value when GLNode::create gives null.
int glNodeCreate(lua_State* L) {
  // err starts zeroed. The || chain stops at the first failing check, so err describes that
  // argument in the raised message.
  tolua_Error err{};
  if (!tolua_isusertable(L, 1, kGLNodeType, 0, &err) || !tolua_isnoobj(L, 2, &err))
    return raiseArgs(L, "create", &err);
  GLNode* node = GLNode::create();
  if (!node) return 0;
  object_to_luaval<GLNode>(L, kGLNodeType, node);
  return 1;
}

int glNodeSetShaderProgram(lua_State* L) {
  tolua_Error err{};
  if (!tolua_isusertype(L, 1, kGLNodeType, 0, &err) || !tolua_isusertype(L, 2, "kt.GLProgram", 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return raiseArgs(L, "setShaderProgram", &err);
  // The tolua check tests only the type. luaHookSelf also raises "invalid 'self'" when the
  // userdata no longer holds a live node.
  GLNode* self = luaHookSelf<GLNode>(L, kGLNodeType, "setShaderProgram");
  self->setGLProgram(luaHookObject<GLProgram>(L, 2, "kt.GLProgram"));
  return 0;
}

int glNodeRegisterDrawHandler(lua_State* L) {
  tolua_Error err{};
  if (!tolua_isusertype(L, 1, kGLNodeType, 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return raiseArgs(L, "registerScriptDrawHandler", &err);
  GLNode* self = luaHookSelf<GLNode>(L, kGLNodeType, "registerScriptDrawHandler");
  // toluafix_ref_function turns the function at index 2 into a handler id, which the manager keeps
  // for this node under kDrawKind.
  ScriptHandlerMgr::getInstance()->addObjectHandler(self, toluafix_ref_function(L, 2, 0), kDrawKind);
  return 0;
}

int glNodeUnregisterDrawHandler(lua_State* L) {
  tolua_Error err{};
  if (!tolua_isusertype(L, 1, kGLNodeType, 0, &err) || !tolua_isnoobj(L, 2, &err))
    return raiseArgs(L, "unregisterScriptDrawHandler", &err);
  GLNode* self = luaHookSelf<GLNode>(L, kGLNodeType, "unregisterScriptDrawHandler");
  ScriptHandlerMgr::getInstance()->removeObjectHandler(self, kDrawKind);
  return 0;
}

// Only values Lua owns reach it, and create makes none.
int glNodeCollect(lua_State* L) {
  // tolua_tousertype with a null default gives null for a value that is not userdata, so release
  // runs only on an actual pointer.
  if (auto* node = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr))) node->release();
  return 0;
}

// --- DrawPrimitives ---------------------------------------------------------

// A runner returns 0, or a refused argument's index to raise the row's error.
using DrawRunner = int (*)(lua_State* L);

// One kt.DrawPrimitives function. luaName is its key in the Lua table and errorName goes into
// raised errors; the two differ only for drawPoly, which reports as ktDrawPoly. args is checked
// before run is called.
struct DrawRow {
  const char* luaName;
  const char* errorName;
  const char* args;  // kinds, see luaCheckArgKinds
  DrawRunner run;
};

// The conversion result is ignored, so a value that does not convert leaves Vec2's default.
// drawDispatch has already required a table at this position.
Vec2 pointAt(lua_State* L, int lo) {
  Vec2 p;
  luaval_to_vec2(L, lo, &p);
  return p;
}

Color4F colorAt(lua_State* L, int lo) {
  Color4F c;
  luaval_to_color4f(L, lo, &c);
  return c;
}

// missing is returned for an argument above the stack top. This gives the trailing scales their
// 1.0 default: drawCircle called with 5 arguments has lua_gettop 5, so floatAt(L, 6, 1.0f) is 1.0.
float floatAt(lua_State* L, int lo, float missing = 0.0f) {
  double v = missing;
  if (lua_gettop(L) >= lo) luaval_to_number(L, lo, &v);
  return static_cast<float>(v);
}

// Gives 0 when the value does not convert. It is used for segment counts and list lengths, and,
// clamped, for colour bytes.
unsigned int countAt(lua_State* L, int lo) {
  unsigned int n = 0;
  luaval_to_uint32(L, lo, &n);
  return n;
}

// Entries 1 … n of the point list at argument 1, n from argument 2. Refused
// (before anything is allocated) when n exceeds the list's length or an entry
// is not a table; an empty result for n 0 draws nothing.
bool pointList(lua_State* L, std::vector<Vec2>* points) {
  // n comes from argument 2, not from the list's own length, so a caller may draw a prefix. For
  // {p1,p2,p3}, n 2 draws p1 and p2, while n 4 exceeds lua_objlen 3 and is refused.
  const unsigned int n = countAt(L, 2);
  if (n == 0) return true;
  if (n > lua_objlen(L, 1)) return false;
  points->assign(n, Vec2(0, 0));
  for (unsigned int i = 0; i < n; ++i) {
    // Each entry is pushed, converted from its absolute index and popped before the next one. The
    // stack is therefore back at its starting height at every step and on the early return.
    lua_rawgeti(L, 1, static_cast<int>(i + 1));
    const bool ok = lua_istable(L, -1);
    if (ok) luaval_to_vec2(L, lua_gettop(L), &(*points)[i]);
    lua_pop(L, 1);
    if (!ok) return false;
  }
  return true;
}

// The point array at argument 1 as a PointArray (autoreleased), or null.
PointArray* pointArray(lua_State* L) {
  Vec2* raw = nullptr;
  int count = 0;
  if (!luaval_to_array_of_vec2(L, 1, &raw, &count)) return nullptr;
  // From here the unique_ptr owns the converted array, so it is freed on every return, including
  // when PointArray::create fails.
  std::unique_ptr<Vec2[]> points(raw);
  PointArray* array = PointArray::create(count);
  if (!array) return nullptr;
  // The points are copied in list order as control points; a count of 0 gives an empty array.
  for (int i = 0; i < count; ++i) array->addControlPoint(points[static_cast<size_t>(i)]);
  return array;
}

// The runner shared by the three list functions. Returning 1 names argument 1 in drawDispatch's
// error. Draw receives L so it can read its trailing argument at index 3.
template <void (*Draw)(const Vec2*, unsigned int, lua_State*)>
int listRunner(lua_State* L) {
  std::vector<Vec2> points;
  if (!pointList(L, &points)) return 1;
  if (!points.empty()) Draw(points.data(), static_cast<unsigned int>(points.size()), L);
  return 0;
}

void points(const Vec2* p, unsigned int n, lua_State*) { DrawPrimitives::drawPoints(p, n); }
// In Lua only nil and false are false, so passing 0 as the third argument still gives true.
void poly(const Vec2* p, unsigned int n, lua_State* L) { DrawPrimitives::drawPoly(p, n, lua_toboolean(L, 3) != 0); }
void solidPoly(const Vec2* p, unsigned int n, lua_State* L) { DrawPrimitives::drawSolidPoly(p, n, colorAt(L, 3)); }

// Position i of each kind string matches argument i that the runner reads. The x positions are
// exactly those read with floatAt's 1.0 default.
const DrawRow kDrawRows[] = {
    {"drawPoint", "drawPoint", "t", [](lua_State* L) { return DrawPrimitives::drawPoint(pointAt(L, 1)), 0; }},
    {"drawPoints", "drawPoints", "tn", listRunner<points>},
    {"drawLine", "drawLine", "tt",
     [](lua_State* L) { return DrawPrimitives::drawLine(pointAt(L, 1), pointAt(L, 2)), 0; }},
    {"drawRect", "drawRect", "tt",
     [](lua_State* L) { return DrawPrimitives::drawRect(pointAt(L, 1), pointAt(L, 2)), 0; }},
    {"drawSolidRect", "drawSolidRect", "ttt",
     [](lua_State* L) { return DrawPrimitives::drawSolidRect(pointAt(L, 1), pointAt(L, 2), colorAt(L, 3)), 0; }},
    {"drawPoly", "ktDrawPoly", "tnb", listRunner<poly>},
    {"drawSolidPoly", "drawSolidPoly", "tnt", listRunner<solidPoly>},
    {"drawCircle", "drawCircle", "tnnnbxx",
     [](lua_State* L) {
       DrawPrimitives::drawCircle(pointAt(L, 1), floatAt(L, 2), floatAt(L, 3), countAt(L, 4),
                                  lua_toboolean(L, 5) != 0, floatAt(L, 6, 1.0f), floatAt(L, 7, 1.0f));
       return 0;
     }},
    {"drawSolidCircle", "drawSolidCircle", "tnnnxx",
     [](lua_State* L) {
       DrawPrimitives::drawSolidCircle(pointAt(L, 1), floatAt(L, 2), floatAt(L, 3), countAt(L, 4),
                                       floatAt(L, 5, 1.0f), floatAt(L, 6, 1.0f));
       return 0;
     }},
    {"drawQuadBezier", "drawQuadBezier", "tttn",
     [](lua_State* L) {
       DrawPrimitives::drawQuadBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3), countAt(L, 4));
       return 0;
     }},
    {"drawCubicBezier", "drawCubicBezier", "ttttn",
     [](lua_State* L) {
       DrawPrimitives::drawCubicBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3), pointAt(L, 4), countAt(L, 5));
       return 0;
     }},
    {"drawCatmullRom", "drawCatmullRom", "tn",
     [](lua_State* L) {
       // When argument 1 does not convert, pointArray is null. Nothing is drawn and, unlike the
       // list functions, no error is raised.
       if (PointArray* array = pointArray(L)) DrawPrimitives::drawCatmullRom(array, countAt(L, 2));
       return 0;
     }},
    {"drawCardinalSpline", "drawCardinalSpline", "tnn",
     [](lua_State* L) {
       if (PointArray* array = pointArray(L)) DrawPrimitives::drawCardinalSpline(array, floatAt(L, 2), countAt(L, 3));
       return 0;
     }},
    {"drawColor4B", "drawColor4B", "nnnn",
     [](lua_State* L) {
       // Channels are read as unsigned integers and clamped before narrowing. For example, 300
       // becomes 255 instead of wrapping to 44; a value that does not convert reads 0.
       const auto byte = [L](int lo) { return static_cast<uint8_t>(std::min(countAt(L, lo), 255u)); };
       DrawPrimitives::setDrawColor4B(byte(1), byte(2), byte(3), byte(4));
       return 0;
     }},
    {"drawColor4F", "drawColor4F", "nnnn",
     [](lua_State* L) {
       DrawPrimitives::setDrawColor4F(floatAt(L, 1), floatAt(L, 2), floatAt(L, 3), floatAt(L, 4));
       return 0;
     }},
    {"setPointSize", "setPointSize", "n", [](lua_State* L) { return DrawPrimitives::setPointSize(floatAt(L, 1)), 0; }},
};
// Adding or removing a row means updating this count too.
static_assert(sizeof(kDrawRows) / sizeof(kDrawRows[0]) == 16, "kt.DrawPrimitives has 16 functions");

// Every kt.DrawPrimitives entry is this one C function. It reads its row as a pointer from upvalue
// 1, so each registered closure must carry the address of its own row.
int drawDispatch(lua_State* L) {
  const auto& row = *static_cast<const DrawRow*>(lua_touserdata(L, lua_upvalueindex(1)));
  tolua_Error err{};
  if (!luaCheckArgKinds(L, row.args, &err)) return raiseArgs(L, row.errorName, &err);
  if (const int refused = row.run(L)) {
    // A runner's refusal goes through the same tolua error path as a kind mismatch. index is the
    // refused argument and the expected type reads "list of points".
    err = tolua_Error{refused, 0, "list of points"};
    return raiseArgs(L, row.errorName, &err);
  }
  return 0;
}

}  // namespace

// GLNode is registered as a subclass of kt.Node, with glNodeCollect as its collector. Only create
// and setShaderProgram go into the class module, each wrapped by luaGuarded. The draw-handler
// hooks are added by register_glnode_manual.
void registerGLNodeClasses(lua_State* L) {
  tolua_usertype(L, kGLNodeType);
  tolua_cclass(L, "GLNode", kGLNodeType, "kt.Node", glNodeCollect);
  tolua_beginmodule(L, "GLNode");
  tolua_function(L, "create", kite::luaGuarded<glNodeCreate>);
  tolua_function(L, "setShaderProgram", kite::luaGuarded<glNodeSetShaderProgram>);
  tolua_endmodule(L);
  luaRegisterRows(L, "DrawPrimitives", kDrawRows, drawDispatch);
}

}  // namespace kite

// Puts the two draw-handler hooks straight into the metatable registered as kt.GLNode, without
// luaGuarded. When no such metatable exists yet, luaL_getmetatable pushes nil and nothing is
// added; the pop balances that push in both cases. Returns 1 for a non-null L.
int register_glnode_manual(lua_State* L) {
  if (!L) return 0;
  luaL_getmetatable(L, kite::kGLNodeType);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "registerScriptDrawHandler");
    lua_pushcfunction(L, kite::glNodeRegisterDrawHandler);
    lua_rawset(L, -3);
    lua_pushstring(L, "unregisterScriptDrawHandler");
    lua_pushcfunction(L, kite::glNodeUnregisterDrawHandler);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  return 1;
}
