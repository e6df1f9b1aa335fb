#include "scripting/lua-bindings/manual/lua_kite_manual_label.h"

#include <string>

#include "nodes/AtlasNode.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "text/Label.h"
#include "text/TTFConfig.h"

namespace kite {

namespace {

// The plain static form of the fallback's wrong-count text.

// The integer at lo, fallback when it is absent or no number.
int intOr(lua_State* L, int lo, int fallback) {
  int value = fallback;
  if (lo > lua_gettop(L) || !luaval_to_int32(L, lo, &value)) return fallback;
  return value;
}

bool isStringOrNil(lua_State* L, int lo) { return lua_isnil(L, lo) || lua_isstring(L, lo); }
bool isNumberOrAbsent(lua_State* L, int lo) { return lua_isnoneornil(L, lo) || lua_isnumber(L, lo); }

// Index 1 is the class table kt.Label itself.
bool isLabelTable(lua_State* L) {
  tolua_Error err;
  return tolua_isusertable(L, 1, "kt.Label", 0, &err) != 0;
}

// createWithTTF(config, text, [hAlignment = 1], [maxLineWidth = 0]).
int labelCreateWithTTF00(lua_State* L) {
  if (!L) return 0;
  const int argc = lua_gettop(L) - 1;
  if (argc < 2 || argc > 4) return luaWrongCount(L, KT_LUA_COUNT_NL_SP, "kt.Label:createWithTTF", argc, 2);
  TTFConfig config;
  std::string text;
  if (!luaval_to_ttfconfig(L, 2, &config) || !luaval_to_std_string(L, 3, &text)) return 0;
  const auto h = static_cast<TextHAlignment>(intOr(L, 4, 1));
  const int maxLineWidth = intOr(L, 5, 0);
  object_to_luaval(L, "kt.Label", Label::createWithTTF(config, text, h, maxLineWidth));
  return 1;
}

// createWithTTF(text, fontFile, fontSize, [dimensions], [hAlignment = 0],
// [vAlignment = 0]) called on kt.Label; every other call is the
// configuration form's.
// lua-form kt.Label:createWithTTF (string text, string fontFile, number fontSize, [Size dimensions], [int hAlignment], [int vAlignment]) → kt.Label · ({fontFilePath, fontSize, glyphs, customGlyphs, distanceFieldEnabled, outlineSize}, string text, [int hAlignment], [int maxLineWidth]) → kt.Label
int labelCreateWithTTF01(lua_State* L) {
  if (!L) return 0;
  const int argc = lua_gettop(L) - 1;
  if (!isLabelTable(L) || argc < 3 || argc > 6 || !isStringOrNil(L, 2) || !isStringOrNil(L, 3) ||
      !lua_isnumber(L, 4) || !(lua_isnoneornil(L, 5) || lua_istable(L, 5)) || !isNumberOrAbsent(L, 6) ||
      !isNumberOrAbsent(L, 7))
    return labelCreateWithTTF00(L);
  std::string text;
  std::string fontFile;
  luaval_to_std_string(L, 2, &text);
  luaval_to_std_string(L, 3, &fontFile);
  const auto fontSize = static_cast<float>(lua_tonumber(L, 4));
  Size dimensions = Size::ZERO;
  if (lua_istable(L, 5)) luaval_to_size(L, 5, &dimensions);
  const auto h = static_cast<TextHAlignment>(intOr(L, 6, 0));
  const auto v = static_cast<TextVAlignment>(intOr(L, 7, 0));
  object_to_luaval(L, "kt.Label", Label::createWithTTF(text, fontFile, fontSize, dimensions, h, v));
  return 1;
}

constexpr char kAtlasNodeType[] = "kt.AtlasNode";
constexpr char kAtlasNodeBlend[] = "tolua_kite_AtlasNode_setBlendFunc01";

}  // namespace

}  // namespace kite

int register_all_kite_manual_label(lua_State* L) {
  using namespace kite;
  if (!L) return 0;
  luaReplaceBlendEntry(L, "kt.AtlasNode", luaGuarded<luaSetBlendFunc01<AtlasNode, kAtlasNodeType, kAtlasNodeBlend>>);
  luaAddEntries(L, "kt.Label", {{"createWithTTF", luaGuarded<labelCreateWithTTF01>}});
  return 0;
}
