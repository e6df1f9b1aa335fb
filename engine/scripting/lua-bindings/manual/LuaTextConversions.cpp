// The label's TrueType configuration and the system-font description as Lua tables.
#include <mutex>
#include <string>
#include <unordered_set>

#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "platform/FontDefinition.h"
#include "text/TTFConfig.h"

namespace kite {

namespace {

// Custom glyph texts outlive the call that passed them: a label stores its
// configuration and applies it again later (outline, glow, atlas reset).
const char* keptText(const std::string& text) {
  // Each distinct text is stored once, because inserting an equal text returns the element already
  // there. Elements of an unordered_set keep their address when the set rehashes, so every pointer
  // handed out stays valid until the program ends. The mutex serializes inserts from different
  // threads.
  static std::mutex guard;
  static std::unordered_set<std::string> texts;
  std::lock_guard<std::mutex> lock(guard);
  return texts.insert(text).first->c_str();
}

// The field key of the table at lo pushed on the top.
void field(lua_State* L, int lo, const char* key) {
  // lua_gettable swaps the pushed key for the value, leaving exactly one value, which every caller
  // pops. lo must already be absolute: a negative index would shift by one once the key is pushed.
  lua_pushstring(L, key);
  lua_gettable(L, lo);
}

// Gives fallback when the field is absent or not number-like, and also puts fallback back when
// luaval_to_int32 refuses the number. lua_isnumber also accepts strings that convert to numbers.
int integerField(lua_State* L, int lo, const char* key, int fallback) {
  field(L, lo, key);
  int value = fallback;
  if (lua_isnumber(L, -1) && !luaval_to_int32(L, -1, &value)) value = fallback;
  lua_pop(L, 1);
  return value;
}

std::string textField(lua_State* L, int lo, const char* key) {
  field(L, lo, key);
  // Strings and numbers come back as their text. Anything else, absent fields included, gives an
  // empty string.
  std::string text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? luaval_text(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

double numberField(lua_State* L, int lo, const char* key, double fallback) {
  field(L, lo, key);
  double value = fallback;
  if (lua_isnumber(L, -1)) luaval_to_number(L, -1, &value);
  lua_pop(L, 1);
  return value;
}

bool booleanField(lua_State* L, int lo, const char* key) {
  field(L, lo, key);
  // Lua truthiness applies: only nil and false give false, so a field set to 0 counts as enabled.
  const bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

// A table field read by one of the record readers; left as it is otherwise.
template <class T>
void recordField(lua_State* L, int lo, const char* key, T* out, bool (*read)(lua_State*, int, T*, const char*)) {
  // The reader gets the value at -1 and an empty function name, and its result is not checked.
  field(L, lo, key);
  if (lua_istable(L, -1)) read(L, -1, out, "");
  lua_pop(L, 1);
}

}  // namespace

// Arial at size 32 is set before the table check, so a non-table, or an index past the top, still
// succeeds with only those two fields set. Missing fields give size 32, horizontal alignment 1 and
// vertical alignment 0. Colour, dimensions and the shadow and stroke details keep what *out held
// unless the table provides them.
bool luaval_to_fontdefinition(lua_State* L, int lo, FontDefinition* out, const char*) {
  if (!L || !out) return false;
  out->_fontName = "Arial";
  out->_fontSize = 32;
  lo = luaval_abs_index(L, lo);
  if (lo > lua_gettop(L) || !lua_istable(L, lo)) return true;
  const std::string name = textField(L, lo, "fontName");
  if (!name.empty()) out->_fontName = name;
  out->_fontSize = integerField(L, lo, "fontSize", 32);
  out->_alignment = static_cast<TextHAlignment>(integerField(L, lo, "fontAlignmentH", 1));
  out->_vertAlignment = static_cast<TextVAlignment>(integerField(L, lo, "fontAlignmentV", 0));
  recordField(L, lo, "fontFillColor", &out->_fontFillColor, luaval_to_color3b);
  recordField(L, lo, "fontDimensions", &out->_dimensions, luaval_to_size);
  out->_shadow._shadowEnabled = booleanField(L, lo, "shadowEnabled");
  // Offset, blur and opacity are read only when shadowEnabled is truthy. When it is false they
  // keep their previous values.
  if (out->_shadow._shadowEnabled) {
    recordField(L, lo, "shadowOffset", &out->_shadow._shadowOffset, luaval_to_size);
    out->_shadow._shadowBlur = static_cast<float>(numberField(L, lo, "shadowBlur", 0));
    out->_shadow._shadowOpacity = static_cast<float>(numberField(L, lo, "shadowOpacity", 0));
  }
  out->_stroke._strokeEnabled = booleanField(L, lo, "strokeEnabled");
  if (out->_stroke._strokeEnabled) {
    recordField(L, lo, "strokeColor", &out->_stroke._strokeColor, luaval_to_color3b);
    out->_stroke._strokeSize = static_cast<float>(numberField(L, lo, "strokeSize", 0));
  }
  return true;
}

// Writes all 13 fields into a fresh table left on the stack top, including the shadow and stroke
// details even when they are disabled.
void fontdefinition_to_luaval(lua_State* L, const FontDefinition& def) {
  if (!L) return;
  lua_createtable(L, 0, 13);
  // each pusher leaves one value, stored under key
  const auto set = [L](const char* key) { lua_setfield(L, -2, key); };
  // The comma operator runs the push before set, which stores the top value into the table just
  // below it and pops it.
  const auto number = [&](const char* key, double v) { lua_pushnumber(L, v), set(key); };
  const auto flag = [&](const char* key, bool v) { lua_pushboolean(L, v), set(key); };
  lua_pushstring(L, def._fontName.c_str());
  set("fontName");
  number("fontSize", def._fontSize);
  number("fontAlignmentH", static_cast<int>(def._alignment));
  number("fontAlignmentV", static_cast<int>(def._vertAlignment));
  color3b_to_luaval(L, def._fontFillColor);
  set("fontFillColor");
  size_to_luaval(L, def._dimensions);
  set("fontDimensions");
  flag("shadowEnabled", def._shadow._shadowEnabled);
  size_to_luaval(L, def._shadow._shadowOffset);
  set("shadowOffset");
  number("shadowBlur", def._shadow._shadowBlur);
  number("shadowOpacity", def._shadow._shadowOpacity);
  flag("strokeEnabled", def._stroke._strokeEnabled);
  color3b_to_luaval(L, def._stroke._strokeColor);
  set("strokeColor");
  number("strokeSize", def._stroke._strokeSize);
}

// Unlike the font reader, this returns false for a non-table and leaves *out unchanged. glyphs and
// outlineSize must be real numbers, so numeric strings give 1 and 0. distanceFieldEnabled must be
// the boolean true, so 1 counts as false.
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
  // The interned copy keeps the pointer valid after this call returns. An absent field yields a
  // non-null pointer to a stored empty string.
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
  // A null customGlyphs is written as an empty string, so reading the table back gives a non-null
  // empty text.
  lua_pushstring(L, config.customGlyphs ? config.customGlyphs : "");
  lua_setfield(L, -2, "customGlyphs");
  lua_pushboolean(L, config.distanceFieldEnabled);
  lua_setfield(L, -2, "distanceFieldEnabled");
  lua_pushnumber(L, config.outlineSize);
  lua_setfield(L, -2, "outlineSize");
}

}  // namespace kite
