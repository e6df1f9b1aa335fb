#include "scripting/lua-bindings/manual/lua_kite_manual_draw.h"

#include <limits>
#include <string>
#include <vector>

#include "actions/ActionCatmullRom.h"
#include "foundation/Types.h"
#include "nodes/DrawNode.h"
#include "nodes/Layer.h"
#include "nodes/AutoPolygon.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {

namespace {

// The bare wrong-count form, used by kt.Sprite:create only.

template <class T>
void pushObject(lua_State* L, T* obj, const char* type) {
  object_to_luaval(L, type, obj);
}

// ---- kt.Sprite:create -------------------------------------------------

// lua-form kt.Sprite:create () → kt.Sprite · (string file) → kt.Sprite or nil · (kt.PolygonInfo) → kt.Sprite · (string file, Rect) → kt.Sprite or nil
int spriteCreate(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  std::string file;
  if (argc == 1 && luaval_to_std_string(L, 2, &file)) {
    pushObject(L, Sprite::create(file), "kt.Sprite");
    return 1;
  }
  if (argc == 0) {
    pushObject(L, Sprite::create(), "kt.Sprite");
    return 1;
  }
  if (argc == 1) {
    if (auto* info = luaHookObject<PolygonInfo>(L, 2, "kt.PolygonInfo")) {
      pushObject(L, Sprite::create(*info), "kt.Sprite");
      return 1;
    }
  }
  Rect rect;
  if (argc == 2 && luaval_to_std_string(L, 2, &file) && luaval_to_rect(L, 3, &rect)) {
    pushObject(L, Sprite::create(file, rect), "kt.Sprite");
    return 1;
  }
  return luaWrongCount(L, KT_LUA_COUNT_BARE, "kt.Sprite:create", argc, 2);
}

// ---- setBlendFunc(src, dst) ---------------------------------------------

constexpr char kSpriteType[] = "kt.Sprite";
constexpr char kSpriteBlend[] = "tolua_kite_Sprite_setBlendFunc01";
constexpr char kDrawNodeType[] = "kt.DrawNode";
constexpr char kDrawNodeBlend[] = "tolua_kite_DrawNode_setBlendFunc01";
constexpr char kLayerColorType[] = "kt.LayerColor";
constexpr char kLayerColorBlend[] = "tolua_kite_LayerColor_setBlendFunc01";
constexpr char kBatchType[] = "kt.SpriteBatchNode";
constexpr char kBatchBlend[] = "tolua_kite_SpriteBatchNode_setBlendFunc01";

// ---- kt.DrawNode point tables -------------------------------------------

// Elements 1..count of the point table at lo; false (nothing kept) when one
// is missing or is not a point. A count beyond the table's length cannot be
// filled, so it fails before anything is allocated.
bool readPoints(lua_State* L, int lo, unsigned int count, std::vector<Vec2>* out) {
  if (!lua_istable(L, lo) || count > lua_objlen(L, lo)) return false;
  out->assign(count, Vec2());
  for (unsigned int i = 0; i < count; ++i) {
    lua_rawgeti(L, lo, static_cast<int>(i + 1));
    const bool ok = lua_istable(L, -1) && luaval_to_vec2(L, lua_gettop(L), &(*out)[i]);
    lua_pop(L, 1);
    if (!ok) return false;
  }
  return true;
}

// The point count at index 3: a non-negative integer, 0 for anything else.
unsigned int pointCount(lua_State* L, bool plainNumber) {
  if (plainNumber) {
    const lua_Number n = lua_tonumber(L, 3);
    constexpr auto most = std::numeric_limits<unsigned int>::max();
    if (!(n > 0)) return 0u;
    return n >= static_cast<lua_Number>(most) ? most : static_cast<unsigned int>(n);
  }
  unsigned int count = 0;
  luaval_to_uint32(L, 3, &count);
  return count;
}

// Shared by the four polygon functions: the self check, the count checks and
// the points; false when the call ends without drawing.
bool polygonArguments(lua_State* L, const char* message, const char* format, int minArgs, int maxArgs,
                      const char* fn, bool plainCount, DrawNode** self, std::vector<Vec2>* points) {
  const int argc = lua_gettop(L) - 1;
  *self = luaHookSelf<DrawNode>(L, "kt.DrawNode", fn);
  if (argc < minArgs || argc > maxArgs) luaL_error(L, format, message, argc, minArgs);
  const unsigned int count = pointCount(L, plainCount);
  if (count == 0) luaL_error(L, format, message, argc, minArgs);
  return readPoints(L, 2, count, points);
}

// lua-form kt.DrawNode:drawPolygon (array of Vec2, int count, Color4F fill, number borderWidth, Color4F border)
int drawPolygon(lua_State* L) {
  DrawNode* self = nullptr;
  std::vector<Vec2> points;
  if (!polygonArguments(L, "kt.DrawNode:drawPolygon", KT_LUA_COUNT_NL, 5, 5, "tolua_kite_DrawNode_drawPolygon", true,
                        &self, &points))
    return 0;
  Color4F fill;
  Color4F border;
  if (!luaval_to_color4f(L, 4, &fill) || !luaval_to_color4f(L, 6, &border)) return 0;
  const auto width = static_cast<float>(lua_tonumber(L, 5));
  self->drawPolygon(points.data(), static_cast<int>(points.size()), fill, width, border);
  return 0;
}

// lua-form kt.DrawNode:drawSolidPoly (array of Vec2, int count, Color4F)
int drawSolidPoly(lua_State* L) {
  DrawNode* self = nullptr;
  std::vector<Vec2> points;
  if (!polygonArguments(L, "kt.DrawNode:drawSolidPoly", KT_LUA_COUNT_SP, 3, 3, "tolua_kite_DrawNode_drawSolidPoly",
                        false, &self, &points))
    return 0;
  Color4F color;
  if (!luaval_to_color4f(L, 4, &color)) return 0;
  self->drawSolidPoly(points.data(), static_cast<unsigned int>(points.size()), color);
  return 0;
}

// lua-form kt.DrawNode:drawPoly (array of Vec2, int count, boolean closed, Color4F)
int drawPoly(lua_State* L) {
  DrawNode* self = nullptr;
  std::vector<Vec2> points;
  if (!polygonArguments(L, "kt.DrawNode:drawPoly", KT_LUA_COUNT_SP, 4, 4, "tolua_kite_DrawNode_drawPoly", false, &self,
                        &points))
    return 0;
  bool closed = false;
  Color4F color;
  if (!luaval_to_boolean(L, 4, &closed) || !luaval_to_color4f(L, 5, &color)) return 0;
  self->drawPoly(points.data(), static_cast<unsigned int>(points.size()), closed, color);
  return 0;
}

// lua-form kt.DrawNode:drawPoints (array of Vec2, int count, Color4F) · (array of Vec2, int count, number pointSize, Color4F)
int drawPoints(lua_State* L) {
  DrawNode* self = nullptr;
  std::vector<Vec2> points;
  if (!polygonArguments(L, "kt.DrawNode:drawPoints", KT_LUA_COUNT_SP, 3, 4, "tolua_kite_DrawNode_drawPoints", false,
                        &self, &points))
    return 0;
  const auto count = static_cast<unsigned int>(points.size());
  Color4F color;
  if (lua_gettop(L) - 1 == 4) {
    if (!luaval_to_color4f(L, 5, &color)) return 0;
    self->drawPoints(points.data(), count, static_cast<float>(lua_tonumber(L, 4)), color);
  } else {
    if (!luaval_to_color4f(L, 4, &color)) return 0;
    self->drawPoints(points.data(), count, color);
  }
  return 0;
}

// The control points of the table at index 2 as a new (autoreleased) point
// array; null for a table that does not convert or holds no point.
PointArray* controlPoints(lua_State* L) {
  Vec2* raw = nullptr;
  int count = 0;
  if (!luaval_to_array_of_vec2(L, 2, &raw, &count, "")) return nullptr;
  PointArray* array = count > 0 ? PointArray::create(count) : nullptr;
  for (int i = 0; array && i < count; ++i) array->addControlPoint(raw[i]);
  delete[] raw;
  return array;
}

// lua-form kt.DrawNode:drawCardinalSpline (array of Vec2, number tension, int segments, Color4F)
int drawCardinalSpline(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  DrawNode* self = luaHookSelf<DrawNode>(L, "kt.DrawNode", "tolua_kite_DrawNode_drawCardinalSpline");
  if (argc != 4) return luaL_error(L, KT_LUA_COUNT_SP, "kt.DrawNode:drawCardinalSpline", argc, 4);
  double tension = 0;
  unsigned int segments = 0;
  Color4F color;
  if (!luaval_to_number(L, 3, &tension) || !luaval_to_uint32(L, 4, &segments) || !luaval_to_color4f(L, 5, &color))
    return 0;
  if (PointArray* points = controlPoints(L))
    self->drawCardinalSpline(points, static_cast<float>(tension), segments, color);
  return 0;
}

// lua-form kt.DrawNode:drawCatmullRom (array of Vec2, int segments, Color4F)
int drawCatmullRom(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  DrawNode* self = luaHookSelf<DrawNode>(L, "kt.DrawNode", "tolua_kite_DrawNode_drawCatmullRom");
  if (argc != 3) return luaL_error(L, KT_LUA_COUNT_SP, "kt.DrawNode:drawCatmullRom", argc, 3);
  unsigned int segments = 0;
  Color4F color;
  if (!luaval_to_uint32(L, 3, &segments) || !luaval_to_color4f(L, 4, &color)) return 0;
  if (PointArray* points = controlPoints(L)) self->drawCatmullRom(points, segments, color);
  return 0;
}

// ---- kt.LayerMultiplex:create(layer, ...) -------------------------------

// Every userdata argument must be a layer; other values are skipped.
// lua-form kt.LayerMultiplex:create (kt.Layer, ...) → kt.LayerMultiplex
int layerMultiplexCreate(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc < 1) return luaL_error(L, KT_LUA_COUNT_NL, "kt.LayerMultiplex:create", argc, 1);
  bool refused = false;
  LayerMultiplex* multiplex = nullptr;
  {
    Vector<Layer*> layers;
    for (int i = 2; i <= argc + 1 && !refused; ++i) {
      if (!lua_isuserdata(L, i) || lua_islightuserdata(L, i)) continue;
      Layer* layer = nullptr;
      if (!luaval_to_object(L, i, "kt.Layer", &layer)) refused = true;
      else if (layer) layers.pushBack(layer);
    }
    if (!refused) multiplex = LayerMultiplex::createWithArray(layers);
  }
  if (refused) return luaL_error(L, "error in tolua_kite_LayerMultiplex_create \n");
  pushObject(L, multiplex, "kt.LayerMultiplex");
  return 1;
}

}  // namespace

}  // namespace kite

int register_all_kite_manual_draw(lua_State* L) {
  using namespace kite;
  if (!L) return 0;
  luaAddEntries(L, "kt.DrawNode", {{"drawPolygon", luaGuarded<drawPolygon>},
                                   {"drawSolidPoly", luaGuarded<drawSolidPoly>},
                                   {"drawPoly", luaGuarded<drawPoly>},
                                   {"drawCardinalSpline", luaGuarded<drawCardinalSpline>},
                                   {"drawCatmullRom", luaGuarded<drawCatmullRom>},
                                   {"drawPoints", luaGuarded<drawPoints>}});
  luaReplaceBlendEntry(L, "kt.DrawNode", luaGuarded<luaSetBlendFunc01<DrawNode, kDrawNodeType, kDrawNodeBlend>>);
  luaReplaceBlendEntry(L, "kt.Sprite", luaGuarded<luaSetBlendFunc01<Sprite, kSpriteType, kSpriteBlend>>);
  luaAddEntries(L, "kt.Sprite", {{"create", luaGuarded<spriteCreate>}});
  luaReplaceBlendEntry(L, "kt.LayerColor", luaGuarded<luaSetBlendFunc01<LayerColor, kLayerColorType, kLayerColorBlend>>);
  luaAddEntries(L, "kt.LayerMultiplex", {{"create", luaGuarded<layerMultiplexCreate>}});
  luaReplaceBlendEntry(L, "kt.SpriteBatchNode", luaGuarded<luaSetBlendFunc01<SpriteBatchNode, kBatchType, kBatchBlend>>);
  return 0;
}
