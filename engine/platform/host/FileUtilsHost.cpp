/*
 * Implements the host's file lookups and property-list input and output on top of FileUtils.
 * Relative names resolve against a bundle folder, which is the configured resource folder or else
 * the working directory. The writable path is a per-game folder whose name gameFolderName derives
 * from that bundle. Reading goes readPlistFile, then parsePlist, then convertObject, which drops
 * elements that have no Value form; writing goes makeObject, then writePlistFile, which drops
 * values that have no property-list form. setResourceFolder keeps s_resourceFolder and the shared
 * instance in step.
 */
#include "platform/host/FileUtilsHost.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/Log.h"
#include "platform/host/PropertyList.h"

namespace kite {

namespace {

std::string s_resourceFolder;  // empty: the current directory at creation

// An empty path stays empty rather than becoming "/"; "a/b" becomes "a/b/".
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// Falls back to "." when getcwd fails, for instance on a path longer than the 4096-byte buffer.
std::string currentDirectory() {
  char buf[4096];
  if (getcwd(buf, sizeof buf)) return buf;
  return ".";
}

bool pathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The writable folder's own name for the game in `bundle` (ending in "/"):
// the bundle identifier of its Info.plist, else the folder's name, kept to
// letters, digits, '.', '-' and '_' (others become '_').
std::string gameFolderName(const std::string& bundle) {
  std::string name;
  std::string bytes;
  if (FILE* file = fopen((bundle + "Info.plist").c_str(), "rb")) {
    char buf[4096];
    size_t n;
    // An Info.plist is small; a huge file is not one.
    while ((n = fread(buf, 1, sizeof buf, file)) > 0 && bytes.size() < (1u << 20)) bytes.append(buf, n);
    fclose(file);
  }
  host::PlistObject plist;
  if (!bytes.empty() && host::parsePropertyList(bytes.data(), bytes.size(), plist)) {
    const host::PlistObject* id = plist.find("CFBundleIdentifier");
    if (id && id->kind == host::PlistObject::Kind::STRING) name = id->text;
  }
  if (name.empty()) {
    // The bundle ends in "/", so dropping that slash and taking what follows the last "/" gives
    // the folder's name: "/games/My Game/" yields "My Game", which becomes "My_Game" below.
    const std::string folder = bundle.substr(0, bundle.size() - 1);
    name = folder.substr(folder.rfind('/') + 1);
  }
  if (name.size() > 128) name.resize(128);
  for (char& c : name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    if (!kept) c = '_';
  }
  // Every character is in the kept set by now, but "." and ".." would name the data folder itself
  // or its parent, so they, like an empty name, become "game".
  if (name.empty() || name == "." || name == "..") name = "game";
  return name;
}

// ---- property-list objects to values ----

void addValueToDict(const std::string& key, const host::PlistObject& object, ValueMap& dict);

// Returns false for dates, data and strings that are not valid UTF-8; callers then leave the
// element out, so an array loses that item and the items after it shift down one place.
bool convertObject(const host::PlistObject& object, Value& out) {
  using Kind = host::PlistObject::Kind;
  switch (object.kind) {
    case Kind::STRING:
      if (!host::isValidUtf8(object.text)) return false;
      out = Value(object.text);
      return true;
    case Kind::BOOLEAN:
      out = Value(object.boolean);
      return true;
    case Kind::INTEGER:
      // 32-bit, wider values keep their low 32 bits.
      out = Value(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(object.integer))));
      return true;
    case Kind::REAL:
      out = Value(object.real);
      return true;
    case Kind::DICTIONARY: {
      ValueMap dict;
      for (const auto& e : object.entries) addValueToDict(e.first, e.second, dict);
      out = Value(std::move(dict));
      return true;
    }
    case Kind::ARRAY: {
      ValueVector array;
      for (const auto& item : object.items) {
        Value v;
        if (convertObject(item, v)) array.push_back(std::move(v));
      }
      out = Value(array);
      return true;
    }
    case Kind::DATE:
    case Kind::DATA:
      break;
  }
  return false;
}

// A key that is not valid UTF-8 drops its value as well; if a key comes twice, the later
// convertible value replaces the earlier one.
void addValueToDict(const std::string& key, const host::PlistObject& object, ValueMap& dict) {
  if (!host::isValidUtf8(key)) return;
  Value v;
  if (convertObject(object, v)) dict[key] = std::move(v);
}

void addItemToArray(const host::PlistObject& object, ValueVector& array) {
  Value v;
  if (convertObject(object, v)) array.push_back(std::move(v));
}

// ---- values to property-list objects ----

bool makeObject(const Value& value, host::PlistObject& out);

// Strings and keys are checked by the writer, which refuses the whole file.
void addObjectToPlistDict(const std::string& key, const Value& value, host::PlistObject& dict) {
  host::PlistObject o;
  if (makeObject(value, o)) dict.set(key, std::move(o));
}

void addObjectToPlistArray(const Value& value, host::PlistObject& array) {
  host::PlistObject o;
  if (makeObject(value, o)) array.items.push_back(std::move(o));
}

// Floats are widened to double; any other type returns false and the value is left out of its
// parent, so an unsupported entry never fails the whole write.
bool makeObject(const Value& value, host::PlistObject& out) {
  switch (value.getType()) {
    case Value::Type::FLOAT:
      out = host::PlistObject::makeReal(static_cast<double>(value.asFloat()));
      return true;
    case Value::Type::DOUBLE:
      out = host::PlistObject::makeReal(value.asDouble());
      return true;
    case Value::Type::BOOLEAN:
      out = host::PlistObject::makeBool(value.asBool());
      return true;
    case Value::Type::INTEGER:
      out = host::PlistObject::makeInteger(value.asInt());
      return true;
    case Value::Type::STRING:
      out = host::PlistObject::makeString(value.asString());
      return true;
    case Value::Type::MAP: {
      out = host::PlistObject::makeDictionary();
      for (const auto& e : value.asValueMap()) addObjectToPlistDict(e.first, e.second, out);
      return true;
    }
    case Value::Type::VECTOR: {
      out = host::PlistObject::makeArray();
      for (const auto& item : value.asValueVector()) addObjectToPlistArray(item, out);
      return true;
    }
    default:
      return false;
  }
}

// Parses a property list whose root is of the kind asked for. A text that
// does not parse, or a root of another kind, is one line naming the source
// (the file's path), the line and what was wrong; so is an element left out.
bool parsePlist(const char* bytes, size_t size, const std::string& source, host::PlistObject::Kind rootKind,
                host::PlistObject& root) {
  std::string problem;
  if (!host::parsePropertyList(bytes, size, root, &problem)) {
    log("FileUtils: %s is not a property list: %s", source.c_str(), problem.c_str());
    return false;
  }
  // The parse can succeed with a problem still set, when an element was left out; that is logged,
  // but the tree is still used.
  if (!problem.empty()) log("FileUtils: %s: %s", source.c_str(), problem.c_str());
  // A well-formed list of the wrong shape, such as an array read where a dictionary is wanted,
  // yields nothing rather than a partial result.
  if (root.kind != rootKind) {
    log("FileUtils: %s: its root is not %s", source.c_str(),
        rootKind == host::PlistObject::Kind::DICTIONARY ? "a dictionary" : "an array");
    return false;
  }
  return true;
}

// Reads and parses a property list; false when missing, unreadable or malformed.
bool readPlistFile(const std::string& fullPath, host::PlistObject::Kind rootKind, host::PlistObject& root) {
  // An empty path is what fullPathForFilename gives when no file was found.
  if (fullPath.empty()) return false;
  FileUtils* utils = FileUtils::getInstance();
  if (!utils) return false;
  Data data = utils->getDataFromFile(fullPath);
  if (data.isNull()) return false;
  return parsePlist(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), fullPath,
                    rootKind, root);
}

// Writes the tree whole or not at all; a string XML cannot hold refuses the
// write with a line naming its key, and the file stays as it was.
bool writePlistFile(const host::PlistObject& root, const std::string& path) {
  std::string xml, refused;
  if (!host::serializePropertyList(root, xml, &refused)) {
    log("FileUtils: %s not written: the text at \"%s\" has a zero byte or is not UTF-8",
        path.c_str(), refused.c_str());
    return false;
  }
  return replaceFile(path, xml.data(), xml.size());
}

ValueMap dictionaryToValueMap(const host::PlistObject& root) {
  ValueMap ret;
  if (root.kind != host::PlistObject::Kind::DICTIONARY) return ret;
  for (const auto& e : root.entries) addValueToDict(e.first, e.second, ret);
  return ret;
}

}  // namespace

// Created on first use; if allocation or init() fails, nothing is kept, so the next call tries
// again.
FileUtils* FileUtils::getInstance() {
  if (!s_sharedFileUtils) {
    auto* utils = new (std::nothrow) FileUtilsHost();
    if (!utils || !utils->init()) {
      delete utils;
      return nullptr;
    }
    s_sharedFileUtils = utils;
  }
  return s_sharedFileUtils;
}

void FileUtilsHost::setResourceFolder(const std::string& path) {
  s_resourceFolder = path;
  // Only a live FileUtilsHost is updated: its bundle and game folder are recomputed and its cached
  // full paths purged, so later lookups and the writable path use the new folder. Without a live
  // instance, the constructor picks up the setting.
  if (auto* host = dynamic_cast<FileUtilsHost*>(s_sharedFileUtils)) {
    host->_bundlePath = withSlash(path.empty() ? currentDirectory() : path);
    host->_gameFolder = gameFolderName(host->_bundlePath);
    host->purgeCachedEntries();
  }
}

std::string FileUtilsHost::getResourceFolder() {
  // When no folder is set, the working directory is read afresh on each call.
  return withSlash(s_resourceFolder.empty() ? currentDirectory() : s_resourceFolder);
}

FileUtilsHost::FileUtilsHost()
    : _bundlePath(getResourceFolder()), _gameFolder(gameFolderName(_bundlePath)) {}

FileUtilsHost::~FileUtilsHost() = default;

std::string FileUtilsHost::getWritablePath() const {
  // Without an explicit setting, the path is rebuilt and its folder checked on every call.
  if (!_writablePath.empty()) return _writablePath;
  std::string base;
  const char* xdg = getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, and HOME, then the password entry, then /tmp supply the
  // base; e.g. HOME=/home/u and a bundle identifier my.game give
  // /home/u/.local/share/tovarn/my.game/.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = getenv("HOME");
    if (!home || !home[0]) {
      const struct passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.local/share";
  }
  std::string path = withSlash(base) + "tovarn/" + _gameFolder + "/";
  // createDirectory is not const, hence the cast; a failure is only logged, and the path is
  // returned anyway.
  if (!isDirectoryExistInternal(path) && !const_cast<FileUtilsHost*>(this)->createDirectory(path))
    log("FileUtils: cannot create the writable folder %s", path.c_str());
  return path;
}

bool FileUtilsHost::isFileExistInternal(const std::string& filePath) const {
  if (filePath.empty()) return false;
  if (filePath[0] == '/') return pathExists(filePath);
  // A relative path names a resource in the bundle.
  return pathExists(_bundlePath + filePath);
}

std::string FileUtilsHost::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
  // An absolute directory is joined to the name as given, with no slash added; a relative one goes
  // below the bundle with a slash added unless it is empty, so ("", "a.png") looks for the
  // bundle's a.png. A missing file gives "".
  if (!directory.empty() && directory[0] == '/') {
    std::string fullPath = directory + filename;
    return pathExists(fullPath) ? fullPath : "";
  }
  std::string fullPath = _bundlePath + withSlash(directory) + filename;
  return pathExists(fullPath) ? fullPath : "";
}

ValueMap FileUtilsHost::getValueMapFromFile(const std::string& filename) {
  host::PlistObject root;
  // Any failure gives an empty map, the same result as an empty dictionary.
  if (!readPlistFile(fullPathForFilename(filename), host::PlistObject::Kind::DICTIONARY, root)) return ValueMap();
  return dictionaryToValueMap(root);
}

ValueMap FileUtilsHost::getValueMapFromData(const char* filedata, int filesize) {
  host::PlistObject root;
  // Null data or a size of 0 or less returns an empty map without a log line.
  if (!filedata || filesize <= 0 ||
      !parsePlist(filedata, static_cast<size_t>(filesize), "the property-list data",
                  host::PlistObject::Kind::DICTIONARY, root))
    return ValueMap();
  return dictionaryToValueMap(root);
}

ValueVector FileUtilsHost::getValueVectorFromFile(const std::string& filename) {
  ValueVector ret;
  host::PlistObject root;
  if (!readPlistFile(fullPathForFilename(filename), host::PlistObject::Kind::ARRAY, root)) return ret;
  // Items that cannot be converted are left out, as they are in nested arrays.
  for (const auto& item : root.items) addItemToArray(item, ret);
  return ret;
}

bool FileUtilsHost::writeToFile(const ValueMap& dict, const std::string& fullPath) {
  // Same as writeValueMapToFile.
  return writeValueMapToFile(dict, fullPath);
}

bool FileUtilsHost::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
  host::PlistObject root = host::PlistObject::makeDictionary();
  // Values with no property-list form are left out; the path goes through getSuitableFOpen before
  // the write.
  for (const auto& e : dict) addObjectToPlistDict(e.first, e.second, root);
  return writePlistFile(root, getSuitableFOpen(fullPath));
}

bool FileUtilsHost::writeValueVectorToFile(const ValueVector& vecData,
                                           const std::string& fullPath) {
  host::PlistObject root = host::PlistObject::makeArray();
  // As for maps, items with no property-list form are left out of the array.
  for (const auto& item : vecData) addObjectToPlistArray(item, root);
  return writePlistFile(root, getSuitableFOpen(fullPath));
}

}  // namespace kite
