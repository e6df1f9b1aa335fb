/*
 * Binds the engine's file utilities, user-default store and properties reader to Lua as three
 * classes registered together. Saves of value maps and vectors take a detour: a wrapper re-reads
 * the script's table with a strict converter, and it logs and returns false if the table would not
 * read back as written, calling the engine writer only after that read succeeds.
 * getValueMapFromData clamps its length to the string it was given. getPath is bound to a function
 * that always fails, because its output type has no Lua form.
 */
#include "scripting/lua-bindings/classes/lua_kite_FileUtils.h"

#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Properties.h"
#include "foundation/Quaternion.h"
#include "foundation/UserDefault.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// std::string* has no Lua form, so the getPath entry is bound to propertiesGetPath rather than to
// the engine method with its string output parameter.
template <>
struct LuaNoConversion<std::string*> : std::true_type {};

namespace {

// A save that would not read back as written is refused whole: false, the
// file untouched, one line naming the key path. The table (the argument
// after the receiver) is read again strictly, and that reading is written.
template <class T, bool (*Strict)(lua_State*, int, T*, std::string*)>
bool readSave(lua_State* L, const char* name, const std::string& path, T* out) {
  // refused receives the strict converter's reason when it turns the table down; it stays empty on
  // success.
  std::string refused;
  // Index 2 is the argument after the receiver at index 1, that is, the table the script passed to
  // the write call.
  if (Strict(L, 2, out, &refused)) return true;
  // The line names the Lua method and the target path, and the file is not touched.
  log("kt.FileUtils:%s: %s not written: %s", name, path.c_str(), refused.c_str());
  return false;
}

// The ValueMap the binding already converted is ignored; dict is filled from the strict re-read
// instead. The && keeps writeToFile from running when that read refuses, so false means either a
// refused table or a failed engine write.
bool fileUtilsWriteToFile(lua_State* L, FileUtils* self, const ValueMap&, const std::string& path) {
  ValueMap dict;
  return readSave<ValueMap, luaval_to_saved_ktvaluemap>(L, "writeToFile", path, &dict) &&
         self->writeToFile(dict, path);
}

// Same path as writeToFile, with the method name in the log line changed so a refusal points at
// writeValueMapToFile.
bool fileUtilsWriteValueMapToFile(lua_State* L, FileUtils* self, const ValueMap&, const std::string& path) {
  ValueMap dict;
  return readSave<ValueMap, luaval_to_saved_ktvaluemap>(L, "writeValueMapToFile", path, &dict) &&
         self->writeValueMapToFile(dict, path);
}

// The vector form uses the strict vector converter, with the same short-circuit before the engine
// write.
bool fileUtilsWriteValueVectorToFile(lua_State* L, FileUtils* self, const ValueVector&, const std::string& path) {
  ValueVector list;
  return readSave<ValueVector, luaval_to_saved_ktvaluevector>(L, "writeValueVectorToFile", path, &list) &&
         self->writeValueVectorToFile(list, path);
}

using Key = const char*;

// getPath's output string has no Lua form: the entry converts the name and
// then always fails on it.
bool propertiesGetPath(Properties*, const char*, std::string*) { return false; }

// The length given reads no further than the string's own bytes.
ValueMap fileUtilsGetValueMapFromData(FileUtils* self, const std::string& data, int size) {
  // size > 0 is tested first, so a negative length is never cast to a huge size_t. For example, a
  // 10-byte string with size 25 logs and passes 10, while a size of 0 or -3 goes through
  // unchanged.
  if (size > 0 && static_cast<size_t>(size) > data.size()) {
    log("kt.FileUtils:getValueMapFromData: length %d is beyond the %zu bytes given; clamped", size, data.size());
    size = static_cast<int>(data.size());
  }
  // data.data() points at the string's own bytes, and after the clamp a positive size covers no
  // more than data.size() of them.
  return self->getValueMapFromData(data.data(), size);
}

// The math arguments are the engine's output targets: only nil converts
// (no class of those names is registered), so the getters report whether
// the property parses. getMat4 writes through its target: nil is refused.
const LuaClass& luaClassProperties() {
  using P = Properties;
  using B = LuaClassBuilder<P>;
  // none is the null pointer given to luaDefaults for omitted const char* arguments, such as
  // getString's two and the single name of getVariable, getLong, getInt, getFloat and getType.
  const char* const none = nullptr;
  // No constructor entry. getNamespace has a no-argument form returning the name, and a lookup
  // form whose two bools default to false and true. getColor and parseColor each accept a Vec4 or
  // a Vec3 target, and getBool's second argument defaults to false.
  static const LuaClass table =
      B("Properties")
          .member("getVariable", luaDefaults(&P::getVariable, none))
          .member("getString", luaDefaults(&P::getString, none, none))
          .member("getLong", luaDefaults(&P::getLong, none))
          .memberOverloads("getNamespace", B::of<const char*() const>(&P::getNamespace),
                           luaDefaults(B::of<P*(const char*, bool, bool) const>(&P::getNamespace), false, true))
          .member("getPath", luaWithSelf(&propertiesGetPath))
          .member("getMat4", &P::getMat4)
          .notNull(1)
          .member("exists", &P::exists)
          .member("setString", &P::setString)
          .member("getId", &P::getId)
          .member("rewind", &P::rewind)
          .member("setVariable", &P::setVariable)
          .member("getBool", luaDefaults(&P::getBool, none, false))
          .memberOverloads("getColor", B::of<bool(const char*, Vec4*) const>(&P::getColor),
                           B::of<bool(const char*, Vec3*) const>(&P::getColor))
          .member("getType", luaDefaults(&P::getType, none))
          .member("getNextNamespace", &P::getNextNamespace)
          .member("getInt", luaDefaults(&P::getInt, none))
          .member("getVec3", &P::getVec3)
          .member("getVec2", &P::getVec2)
          .member("getVec4", &P::getVec4)
          .member("getNextProperty", &P::getNextProperty)
          .member("getFloat", luaDefaults(&P::getFloat, none))
          .member("getQuaternionFromAxisAngle", &P::getQuaternionFromAxisAngle)
          .staticOverloads("parseColor", B::of<bool(const char*, Vec4*)>(&P::parseColor),
                           B::of<bool(const char*, Vec3*)>(&P::parseColor))
          .statics("parseVec3", &P::parseVec3)
          .statics("parseAxisAngle", &P::parseAxisAngle)
          .statics("parseVec2", &P::parseVec2)
          .statics("parseVec4", &P::parseVec4)
          .build();
  return table;
}

const LuaClass& luaClassUserDefault() {
  using U = UserDefault;
  using B = LuaClassBuilder<U>;
  // Each getter has two forms, with and without a default value after the key, and B::of names
  // them by exact signature; Key is const char*. This table has no constructor or getInstance
  // entry, only the destroyInstance and XML-file statics.
  static const LuaClass table =
      B("UserDefault")
          .member("setIntegerForKey", &U::setIntegerForKey)
          .member("deleteValueForKey", &U::deleteValueForKey)
          .memberOverloads("getFloatForKey", B::of<float(Key, float)>(&U::getFloatForKey),
                           B::of<float(Key)>(&U::getFloatForKey))
          .reports(1)
          .memberOverloads("getBoolForKey", B::of<bool(Key, bool)>(&U::getBoolForKey),
                           B::of<bool(Key)>(&U::getBoolForKey))
          .reports(1)
          .member("setDoubleForKey", &U::setDoubleForKey)
          .member("setFloatForKey", &U::setFloatForKey)
          .memberOverloads("getStringForKey", B::of<std::string(Key, const std::string&)>(&U::getStringForKey),
                           B::of<std::string(Key)>(&U::getStringForKey))
          .reports(1)
          .member("setStringForKey", &U::setStringForKey)
          .member("flush", &U::flush)
          .memberOverloads("getIntegerForKey", B::of<int(Key, int)>(&U::getIntegerForKey),
                           B::of<int(Key)>(&U::getIntegerForKey))
          .reports(1)
          .memberOverloads("getDoubleForKey", B::of<double(Key, double)>(&U::getDoubleForKey),
                           B::of<double(Key)>(&U::getDoubleForKey))
          .reports(1)
          .member("setBoolForKey", &U::setBoolForKey)
          .statics("destroyInstance", &U::destroyInstance)
          .statics("getXMLFilePath", &U::getXMLFilePath)
          .statics("isXMLFileExist", &U::isXMLFileExist)
          .build();
  return table;
}

const LuaClass& luaClassFileUtils() {
  using F = FileUtils;
  using B = LuaClassBuilder<F>;
  using Str = const std::string&;
  // addSearchResolutionsOrder and addSearchPath default their trailing bool to false, and
  // renameFile takes two or three strings. The three write*ToFile entries and getValueMapFromData
  // go through the wrappers above rather than the engine methods. memberAs ties the names
  // loadFilenameLookup and loadFilenameLookupDictionaryFromFile to the same method.
  static const LuaClass table =
      B("FileUtils")
          .member("fullPathForFilename", &F::fullPathForFilename)
          .member("getStringFromFile", &F::getStringFromFile)
          .member("setFilenameLookupDictionary", &F::setFilenameLookupDictionary)
          .member("removeFile", &F::removeFile)
          .member("isAbsolutePath", &F::isAbsolutePath)
          .memberOverloads("renameFile", B::of<bool(Str, Str)>(&F::renameFile),
                           B::of<bool(Str, Str, Str)>(&F::renameFile))
          .memberAs("loadFilenameLookup", "loadFilenameLookupDictionaryFromFile",
                    &F::loadFilenameLookupDictionaryFromFile)
          .member("isPopupNotify", &F::isPopupNotify)
          .member("getValueVectorFromFile", &F::getValueVectorFromFile)
          .member("getSearchPaths", &F::getSearchPaths)
          .member("writeToFile", luaWithSelf(&fileUtilsWriteToFile))
          .member("getValueMapFromFile", &F::getValueMapFromFile)
          .member("getFileSize", &F::getFileSize)
          .member("getValueMapFromData", luaWithSelf(&fileUtilsGetValueMapFromData))
          .member("removeDirectory", &F::removeDirectory)
          .member("setSearchPaths", &F::setSearchPaths)
          .member("writeStringToFile", &F::writeStringToFile)
          .member("setSearchResolutionsOrder", &F::setSearchResolutionsOrder)
          .member("addSearchResolutionsOrder", luaDefaults(&F::addSearchResolutionsOrder, false))
          .member("addSearchPath", luaDefaults(&F::addSearchPath, false))
          .member("writeValueVectorToFile", luaWithSelf(&fileUtilsWriteValueVectorToFile))
          .member("isFileExist", &F::isFileExist)
          .member("purgeCachedEntries", &F::purgeCachedEntries)
          .member("fullPathFromRelativeFile", &F::fullPathFromRelativeFile)
          .member("getSuitableFOpen", &F::getSuitableFOpen)
          .member("writeValueMapToFile", luaWithSelf(&fileUtilsWriteValueMapToFile))
          .member("getFileExtension", &F::getFileExtension)
          .member("setWritablePath", &F::setWritablePath)
          .member("setPopupNotify", &F::setPopupNotify)
          .member("isDirectoryExist", &F::isDirectoryExist)
          .member("setDefaultResourceRootPath", &F::setDefaultResourceRootPath)
          .member("getSearchResolutionsOrder", &F::getSearchResolutionsOrder)
          .member("createDirectory", &F::createDirectory)
          .member("getWritablePath", &F::getWritablePath)
          .statics("destroyInstance", &F::destroyInstance)
          .statics("getInstance", &F::getInstance)
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// Registers Properties, UserDefault and FileUtils in that order. None of the three takes a base
// table, so the order carries no base dependency.
int lua_register_kite_FileUtils(lua_State* L) {
  kite::luaRegisterClass(L, kite::luaClassProperties());
  kite::luaRegisterClass(L, kite::luaClassUserDefault());
  kite::luaRegisterClass(L, kite::luaClassFileUtils());
  // The three luaRegisterClass results are not looked at; the function returns 1 whatever they
  // were.
  return 1;
}
