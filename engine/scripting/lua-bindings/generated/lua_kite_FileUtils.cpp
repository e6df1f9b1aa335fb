/*
 * Builds the Lua tables for UserDefault and FileUtils and registers both from
 * lua_register_kite_FileUtils. Each table is given only a name, with no unit and no base. Each
 * UserDefault getter comes as a pair of overloads, with and without a fallback supplied by the
 * caller. FileUtils exposes calls for search paths, filename lookup, and reading and writing
 * files, plus static getInstance and destroyInstance.
 */
#include "scripting/lua-bindings/generated/lua_kite_FileUtils.h"

#include "foundation/FileUtils.h"
#include "foundation/UserDefault.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

using Key = const char*;

// Each typed getter is listed as two overloads: key plus fallback first, key alone second.
// reports(1) is applied to the pair just before it. Setters, deleteValueForKey and flush pass
// straight through. Keys arrive as const char*, and the three statics are called on the class
// rather than on an object.
const LuaClass& luaClassUserDefault() {
  using U = UserDefault;
  using B = LuaClassBuilder<U>;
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

// renameFile accepts either two or three strings. loadFilenameLookupDictionaryFromFile is bound
// with memberAs, with the shorter loadFilenameLookup given as its first name. addSearchPath and
// addSearchResolutionsOrder default their trailing flag to false, so addSearchPath("res") runs as
// addSearchPath("res", false). getInstance and destroyInstance are statics, called on the class.
const LuaClass& luaClassFileUtils() {
  using F = FileUtils;
  using B = LuaClassBuilder<F>;
  using Str = const std::string&;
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
          .member("writeToFile", &F::writeToFile)
          .member("getValueMapFromFile", &F::getValueMapFromFile)
          .member("getFileSize", &F::getFileSize)
          .member("getValueMapFromData", &F::getValueMapFromData)
          .member("removeDirectory", &F::removeDirectory)
          .member("setSearchPaths", &F::setSearchPaths)
          .member("writeStringToFile", &F::writeStringToFile)
          .member("setSearchResolutionsOrder", &F::setSearchResolutionsOrder)
          .member("addSearchResolutionsOrder", luaDefaults(&F::addSearchResolutionsOrder, false))
          .member("addSearchPath", luaDefaults(&F::addSearchPath, false))
          .member("writeValueVectorToFile", &F::writeValueVectorToFile)
          .member("isFileExist", &F::isFileExist)
          .member("purgeCachedEntries", &F::purgeCachedEntries)
          .member("fullPathFromRelativeFile", &F::fullPathFromRelativeFile)
          .member("getSuitableFOpen", &F::getSuitableFOpen)
          .member("writeValueMapToFile", &F::writeValueMapToFile)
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

// Registers UserDefault before FileUtils. It returns the constant 1 and does not look at what
// either luaRegisterClass call did.
int lua_register_kite_FileUtils(lua_State* L) {
  kite::luaRegisterClass(L, kite::luaClassUserDefault());
  kite::luaRegisterClass(L, kite::luaClassFileUtils());
  return 1;
}
