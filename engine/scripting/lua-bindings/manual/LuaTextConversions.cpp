// The label's TrueType configuration as a Lua table.
#include <mutex>
#include <string>
#include <unordered_set>

#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "text/TTFConfig.h"

namespace kite {

namespace {

// Custom glyph texts outlive the call that passed them: a label stores its
// configuration and applies it again later (outline, glow, atlas reset).
const char* keptText(const std::string& text) {
  static std::mutex guard;
  static std::unordered_set<std::string> texts;
  std::lock_guard<std::mutex> lock(guard);
  return texts.insert(text).first->c_str();
}

// The field key of the table at lo pushed on the top.
void field(lua_State* L, int lo, const char* key) {
  lua_pushstring(L, key);
  lua_gettable(L, lo);
}

int integerField(lua_State* L, int lo, const char* key, int fallback) {
  field(L, lo, key);
  int value = fallback;
  if (lua_isnumber(L, -1) && !luaval_to_int32(L, -1, &value)) value = fallback;
  lua_pop(L, 1);
  return value;
}

std::string textField(lua_State* L, int lo, const char* key) {
  field(L, lo, key);
  std::string text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? luaval_text(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

}  // namespace

bool luaval_to_ttfconfig(lua_State* L, int lo, _ttfConfig* out, const char*) {
  if (!L || !out) return false;
  lo = luaval_abs_index(L, lo);
  if (lo > lua_gettop(L) || !lua_istable(L, lo)) return false;
  out->fontFilePath = textField(L, lo, "fontFilePath");
  out->fontSize = integerField(L, lo, "fontSize", 0);
  field(L, lo, "glyphs");
  int glyphs = 1;
  if (lua_type(L, -1) != LUA_TNUMBER || !luaval_to_int32(L, -1, &glyphs)) glyphs = 1;
  lua_pop(L, 1);
  out->glyphs = static_cast<GlyphCollection>(glyphs);
  out->customGlyphs = keptText(textField(L, lo, "customGlyphs"));
  field(L, lo, "distanceFieldEnabled");
  out->distanceFieldEnabled = lua_isboolean(L, -1) && lua_toboolean(L, -1);
  lua_pop(L, 1);
  field(L, lo, "outlineSize");
  int outline = 0;
  if (lua_type(L, -1) != LUA_TNUMBER || !luaval_to_int32(L, -1, &outline)) outline = 0;
  lua_pop(L, 1);
  out->outlineSize = outline;
  return true;
}

void ttfconfig_to_luaval(lua_State* L, const _ttfConfig& config) {
  if (!L) return;
  lua_createtable(L, 0, 6);
  lua_pushstring(L, config.fontFilePath.c_str());
  lua_setfield(L, -2, "fontFilePath");
  lua_pushnumber(L, config.fontSize);
  lua_setfield(L, -2, "fontSize");
  lua_pushnumber(L, static_cast<lua_Number>(static_cast<int>(config.glyphs)));
  lua_setfield(L, -2, "glyphs");
  lua_pushstring(L, config.customGlyphs ? config.customGlyphs : "");
  lua_setfield(L, -2, "customGlyphs");
  lua_pushboolean(L, config.distanceFieldEnabled);
  lua_setfield(L, -2, "distanceFieldEnabled");
  lua_pushnumber(L, config.outlineSize);
  lua_setfield(L, -2, "outlineSize");
}

}  // namespace kite
