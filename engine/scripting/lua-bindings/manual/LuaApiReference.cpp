#include "scripting/lua-bindings/manual/LuaApiReference.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Types.h"
#include "foundation/Value.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaScriptCodes.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace kite {

namespace {

const char* argName(const LuaParam& p) {
  using namespace luaargs;
  static const struct {
    const LuaArgOps* ops;
    const char* name;
  } names[] = {
      {&kBool, "boolean"},      {&kNumber, "number"},       {&kInt32, "int"},
      {&kUInt32, "uint"},       {&kLong, "int"},            {&kULong, "uint"},
      {&kLongLong, "int"},      {&kUInt16, "uint16"},       {&kString, "string"},
      {&kCString, "string"},    {&kVec2, "Vec2"},           {&kVec3, "Vec3"},
      {&kVec4, "Vec4"},         {&kSize, "Size"},           {&kRect, "Rect"},
      {&kColor3B, "Color3B"},   {&kColor4B, "Color4B"},     {&kColor4F, "Color4F"},
      {&kBlendFunc, "BlendFunc"}, {&kMat4, "Mat4"},         {&kQuaternion, "Quaternion"},
      {&kAffineTransform, "AffineTransform"}, {&kValue, "value"}, {&kValueVector, "array"},
      {&kValueMap, "table"},    {&kValueMapIntKey, "table"}, {&kStringVector, "string array"},
      {&kIntVector, "int array"}, {&kFloatVector, "number array"}, {&kStringMap, "string table"},
      {&kSkip, "function (ignored)"}, {&kNone, "(none)"},
  };
  for (const auto& n : names)
    if (p.ops == n.ops) return n.name;
  if (p.ops == &kObject) {
    const char* type = p.type ? luaRegisteredType(*p.type) : nullptr;
    return type ? type : "object";
  }
  return "table";
}

}  // namespace

const char* luabind::luaStructName(const std::type_info& type) {
  static const struct {
    const std::type_info& type;
    const char* name;
  } names[] = {
      {typeid(Vec2), "Vec2"},           {typeid(Vec3), "Vec3"},
      {typeid(Vec4), "Vec4"},           {typeid(Size), "Size"},
      {typeid(Rect), "Rect"},           {typeid(Color3B), "Color3B"},
      {typeid(Color4B), "Color4B"},     {typeid(Color4F), "Color4F"},
      {typeid(BlendFunc), "BlendFunc"}, {typeid(Mat4), "Mat4"},
      {typeid(Quaternion), "Quaternion"}, {typeid(AffineTransform), "AffineTransform"},
      {typeid(Value), "value"},         {typeid(ValueVector), "array"},
      {typeid(ValueMap), "table"},      {typeid(ValueMapIntKey), "table"},
      {typeid(std::vector<std::string>), "string array"}, {typeid(std::vector<float>), "number array"},
  };
  for (const auto& n : names)
    if (n.type == type) return n.name;
  return "value";
}

namespace {

std::string formText(const LuaForm& f, bool result) {
  std::string text = "(";
  for (int i = 0; i < f.maxArgs; ++i) {
    if (i) text += ", ";
    const bool optional = i >= f.minArgs;
    if (optional) text += "[";
    text += argName(f.param(i));
    if (optional) text += "]";
  }
  text += ")";
  if (result && f.pushes) {
    const char* name = f.resultName ? f.resultName() : nullptr;
    text += std::string(" → ") + (name ? name : "value");
  }
  return text;
}

const char* kindName(LuaEntryKind kind) {
  switch (kind) {
    case LuaEntryKind::Member: return "member";
    case LuaEntryKind::Static: return "static";
    case LuaEntryKind::Constructor: return "constructor";
    case LuaEntryKind::Field: return "field";
  }
  return "";
}

// Pushes the module table of a unit (the global table for none); nil when absent.
void pushModule(lua_State* L, const char* module) {
  if (!module) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return;
  }
  lua_getfield(L, LUA_GLOBALSINDEX, module);
}

// The string keys of the table on top whose values have the given Lua type,
// sorted, leaving out the toolkit's and tolua's own (a leading '.') and
// metamethods.
std::vector<std::string> keysOfType(lua_State* L, int type) {
  std::vector<std::string> keys;
  if (!lua_istable(L, -1)) return keys;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == type) {
      const char* key = lua_tostring(L, -2);
      if (key[0] != '.' && !(key[0] == '_' && key[1] == '_')) keys.emplace_back(key);
    }
    lua_pop(L, 1);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string code(const std::string& s) { return "`" + s + "`"; }

// Lua's and LuaJIT's own globals.
bool isLuaLibrary(const std::string& name) {
  static const std::set<std::string> names = {
      "assert", "collectgarbage", "dofile", "error", "gcinfo", "getfenv", "getmetatable",
      "ipairs", "load", "loadfile", "loadstring", "module", "newproxy", "next", "pairs",
      "pcall", "print", "rawequal", "rawget", "rawset", "require", "select", "setfenv",
      "setmetatable", "tonumber", "tostring", "type", "unpack", "xpcall", "_G", "bit",
      "coroutine", "debug", "io", "jit", "math", "os", "package", "string", "table"};
  return names.count(name) > 0;
}

// One section of code tables: a heading, then per table its title, its
// paragraph and the rows; the handler columns only where a row has them.
std::string codeSection(const char* heading, const char* intro, const std::vector<LuaCodeTable>& tables) {
  std::string out = std::string("\n## ") + heading + "\n\n" + intro + "\n";
  for (const LuaCodeTable& t : tables) {
    const bool hook = std::any_of(t.codes.begin(), t.codes.end(), [](const LuaCode& c) { return c.args; });
    out += std::string("\n### ") + t.title + "\n\n" + t.intro + "\n\n";
    out += hook ? "| kind | number | raised when | the function receives | its return |\n|---|---|---|---|---|\n"
                : "| name | number | meaning |\n|---|---|---|\n";
    for (const LuaCode& c : t.codes) {
      out += "| " + code(c.name) + " | " + std::to_string(c.value) + " | " + c.what;
      if (hook) out += std::string(" | ") + (c.args ? c.args : "") + " | " + (c.result ? c.result : "");
      out += " |\n";
    }
  }
  return out;
}

}  // namespace

bool luaWriteApiReference(lua_State* L, const std::string& path) {
  const auto& classes = luaRegisteredClasses();
  std::vector<const char*> modules;  // in the order their first class registered
  for (const LuaClass* c : classes) {
    const bool seen = std::any_of(modules.begin(), modules.end(), [&](const char* m) {
      return (m == nullptr) == (c->unit.module == nullptr) &&
             (m == nullptr || std::string(m) == c->unit.module);
    });
    if (!seen) modules.push_back(c->unit.module);
  }

  std::string out =
      "# Lua API reference\n\n"
      "Generated by `tools/lua_api.py` from the class tables the client registers; do not edit.\n"
      "Each class lists its Lua base, whether scripts can make one with `new`, and its entries\n"
      "in registration order: the kind (member, static, constructor, field) and the argument\n"
      "forms the binding accepts, tried in that order. Optional arguments are in brackets;\n"
      "`→` gives what the call returns: `boolean`, `integer`, `number`, `string`, a structure\n"
      "(see Value shapes), a class's Lua type, or `value` where the binding does not say.\n"
      "A member is called on an object, `obj:entry(…)`. A static or constructor form is\n"
      "written as the call, on the class table with a colon: `ktexp.AudioEngine:getState(id)`\n"
      "(with a dot the class table is missing and the call fails).\n"
      "Entries written by hand show the forms their binding notes beside it, else only their name.\n"
      "Base entries are not repeated. The handler kinds and the values scripts compare come\n"
      "from the engine's enumerations.\n";
  out += codeSection("Handler kinds",
                     "The numbers scripts pass to the hooks that take a kind, and what the engine then calls: "
                     "the arguments the Lua function receives and what its return value does. The numbers are "
                     "the engine's own; a hook's own offset, where it has one, is given with its table.",
                     luaHandlerKindTables());
  out += codeSection("Values scripts compare",
                     "The strings and numbers the engine hands to scripts or answers, by the enumeration they "
                     "come from.",
                     luaScriptValueTables());
  const int top = lua_gettop(L);
  size_t entryCount = 0;
  for (const char* module : modules) {
    const std::string moduleName = module ? module : "";
    out += module ? "\n## Module " + code(moduleName) + "\n" : "\n## Classes in the global table\n";
    pushModule(L, module);
    std::set<std::string> classNames;
    for (const LuaClass* c : classes) {
      if ((c->unit.module == nullptr) != (module == nullptr) ||
          (module && moduleName != c->unit.module))
        continue;
      classNames.insert(c->name);
      const bool hasNew = std::any_of(c->entries.begin(), c->entries.end(), [](const auto& e) {
        return e->kind == LuaEntryKind::Constructor;
      });
      out += "\n### " + code(c->luaType) + "\n\n";
      out += "Base: " + (c->baseType.empty() ? std::string("none") : code(c->baseType)) +
             (hasNew ? "; `new`" : "; no `new`") + ".\n\n";
      std::set<std::string> bound;
      if (!c->entries.empty()) out += "| entry | kind | forms |\n|---|---|---|\n";
      for (const auto& e : c->entries) {
        bound.insert(e->luaName);
        std::string forms;
        if (e->kind == LuaEntryKind::Field) {
          forms = "read and written as `obj." + e->luaName + "`";
        } else {
          // A static or a constructor is called on the class table, with a colon.
          const std::string call = e->kind == LuaEntryKind::Member ? "" : c->luaType + ":" + e->luaName;
          for (const auto& f : e->forms) {
            if (!forms.empty()) forms += " · ";
            forms += call + formText(*f, e->results != 0);
          }
        }
        out += "| " + code(e->luaName) + " | " + kindName(e->kind) + " | " + forms + " |\n";
        ++entryCount;
      }
      luaL_getmetatable(L, c->luaType.c_str());
      std::vector<std::string> extra;
      for (const std::string& key : keysOfType(L, LUA_TFUNCTION))
        if (!bound.count(key)) extra.push_back(key);
      lua_pop(L, 1);
      if (!extra.empty()) {
        out += "\nBy hand:";
        for (size_t i = 0; i < extra.size(); ++i) out += (i ? ", " : " ") + code(extra[i]);
        out += ".\n";
        entryCount += extra.size();
      }
    }
    // Tables of the module written by hand, and its own functions.
    std::vector<std::string> tables;
    if (module) {
      for (const std::string& key : keysOfType(L, LUA_TTABLE))
        if (!classNames.count(key)) tables.push_back(key);
    }
    for (const std::string& name : tables) {
      lua_getfield(L, -1, name.c_str());
      const std::vector<std::string> fns = keysOfType(L, LUA_TFUNCTION);
      lua_pop(L, 1);
      if (fns.empty()) continue;
      out += "\n### " + code(moduleName + "." + name) + " (by hand)\n\n";
      for (size_t i = 0; i < fns.size(); ++i) out += (i ? ", " : "") + code(fns[i]);
      out += ".\n";
      entryCount += fns.size();
    }
    if (module) {
      const std::vector<std::string> fns = keysOfType(L, LUA_TFUNCTION);
      if (!fns.empty()) {
        out += "\nFunctions of " + code(moduleName) + ":";
        for (size_t i = 0; i < fns.size(); ++i) out += (i ? ", " : " ") + code(fns[i]);
        out += ".\n";
        entryCount += fns.size();
      }
    }
    lua_settop(L, top);
  }
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::vector<std::string> globals;
  for (const std::string& key : keysOfType(L, LUA_TFUNCTION))
    if (!isLuaLibrary(key)) globals.push_back(key);
  lua_settop(L, top);
  out += "\n## Global functions\n\n";
  for (size_t i = 0; i < globals.size(); ++i) out += (i ? ", " : "") + code(globals[i]);
  out += ".\n";
  out += "\n" + std::to_string(classes.size()) + " class tables, " + std::to_string(entryCount) +
         " entries.\n";

  FILE* file = fopen(path.c_str(), "wb");
  if (!file || fwrite(out.data(), 1, out.size(), file) != out.size()) {
    if (file) fclose(file);
    log("Lua API reference: cannot write %s", path.c_str());
    return false;
  }
  return fclose(file) == 0;
}

}  // namespace kite
