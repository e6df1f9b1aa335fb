// Hand-written polygon and streak entries: kt.AutoPolygon:generatePolygon
// (a Lua-owned polygon info), the collectors of the two Lua-owned polygon
// classes, the rect and filename fields of kt.PolygonInfo, and the
// two-number setBlendFunc of kt.MotionStreak.
#include <string>

#include "nodes/AutoPolygon.h"
#include "nodes/MotionStreak.h"
#include "nodes/Sprite.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"

namespace kite {

namespace {

constexpr const char* kPolygonType = "kt.PolygonInfo";

// generatePolygon(file [, rect [, epsilon [, threshold]]]).
// lua-form kt.AutoPolygon:generatePolygon (string file, [Rect], [number epsilon], [number threshold]) → kt.PolygonInfo
int generatePolygon(lua_State* L) {
  constexpr const char* name = "kt.AutoPolygon:generatePolygon";
  const int argc = lua_gettop(L) - 1;
  if (argc < 1 || argc > 4) return luaWrongCount(L, KT_LUA_COUNT_NL_SP, name, argc, 1);
  std::string file;
  Rect rect = Rect::ZERO;
  double epsilon = 2.0;
  double threshold = 0.05;
  const bool ok = luaval_to_std_string(L, 2, &file, name) && (argc < 2 || luaval_to_rect(L, 3, &rect, name)) &&
                  (argc < 3 || luaval_to_number(L, 4, &epsilon, name)) &&
                  (argc < 4 || luaval_to_number(L, 5, &threshold, name));
  if (!ok) return luaInvalidArguments(L, "lua_kite_AutoPolygon_generatePolygon");
  auto* info = new PolygonInfo(AutoPolygon::generatePolygon(file, rect, static_cast<float>(epsilon),
                                                            static_cast<float>(threshold)));
  object_to_luaval(L, kPolygonType, info);
  if (lua_isnil(L, -1)) delete info;  // no kt.PolygonInfo table: nothing would own it
  else tolua_register_gc(L, lua_gettop(L));
  return 1;
}

// Sprite:initWithPolygon(info) and Sprite:setPolygonInfo(info); nil is refused
// (the sprite copies the polygon, which must exist).
// lua-form kt.Sprite:initWithPolygon (kt.PolygonInfo) → boolean
// lua-form kt.Sprite:setPolygonInfo (kt.PolygonInfo) → the sprite
template <bool Init>
int spritePolygon(lua_State* L) {
  constexpr const char* fn = Init ? "lua_kite_Sprite_initWithPolygon" : "lua_kite_Sprite_setPolygonInfo";
  auto* sprite = luaHookSelf<Sprite>(L, "kt.Sprite", fn);
  const int argc = lua_gettop(L) - 1;
  if (argc != 1) {
    return luaWrongCount(L, KT_LUA_COUNT_SP,
                         Init ? "kt.Sprite:initWithPolygon" : "kt.Sprite:setPolygonInfo", argc, 1);
  }
  auto* info = luaHookObject<PolygonInfo>(L, 2, kPolygonType);
  if (!info) return luaInvalidArguments(L, fn);
  if (Init) {
    lua_pushboolean(L, sprite->initWithPolygon(*info));
  } else {
    sprite->setPolygonInfo(*info);
    lua_settop(L, 1);
  }
  return 1;
}

int getRect(lua_State* L) {
  rect_to_luaval(L, luaHookSelf<PolygonInfo>(L, kPolygonType, "lua_kite_get_PolygonInfo_rect")->rect);
  return 1;
}

int setRect(lua_State* L) {
  auto* info = luaHookSelf<PolygonInfo>(L, kPolygonType, "lua_kite_set_PolygonInfo_rect");
  if (lua_gettop(L) == 2) luaval_to_rect(L, 2, &info->rect);
  return 0;
}

int getFilename(lua_State* L) {
  const std::string& name = luaHookSelf<PolygonInfo>(L, kPolygonType, "lua_kite_get_PolygonInfo_filename")->filename;
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int setFilename(lua_State* L) {
  auto* info = luaHookSelf<PolygonInfo>(L, kPolygonType, "lua_kite_set_PolygonInfo_filename");
  if (lua_gettop(L) != 2) return 0;
  std::string name;
  if (lua_isnil(L, 2) || luaval_to_std_string(L, 2, &name)) info->filename = name;
  return 0;
}

// The fields and the collector of kt.PolygonInfo.
void extendPolygonInfo(lua_State* L) {
  lua_pushstring(L, kPolygonType);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    tolua_variable(L, "rect", luaGuarded<getRect>, luaGuarded<setRect>);
    tolua_variable(L, "filename", luaGuarded<getFilename>, luaGuarded<setFilename>);
  }
  lua_pop(L, 1);
  luaAddEntries(L, kPolygonType, {{".collector", luaCollectObject<PolygonInfo>}});
}

constexpr char kStreakType[] = "kt.MotionStreak";
constexpr char kStreakBlend[] = "tolua_kite_MotionStreak_setBlendFunc01";

}  // namespace

void luaAddStreakHooks(lua_State* L) {
  luaReplaceBlendEntry(L, kStreakType, luaSetBlendFunc01<MotionStreak, kStreakType, kStreakBlend>);
}

void luaAddPolygonHooks(lua_State* L) {
  luaAddEntries(L, "kt.Sprite", {{"initWithPolygon", luaGuarded<spritePolygon<true>>},
                                 {"setPolygonInfo", luaGuarded<spritePolygon<false>>}});
  luaAddEntries(L, "kt.AutoPolygon",
                {{"generatePolygon", luaGuarded<generatePolygon>}, {".collector", luaCollectObject<AutoPolygon>}});
  extendPolygonInfo(L);
  extendPolygonInfo(L);
}

}  // namespace kite
