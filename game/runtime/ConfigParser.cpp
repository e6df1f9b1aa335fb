/*
 * Reads a JSON start-up configuration and copies its members into fields that start with defaults;
 * the first getInstance triggers the read. readConfig finds the file with the debug-runtime folder
 * briefly put at the front of the search paths. It parses the file into a rapidjson document held
 * behind the Document pointer and then calls apply. apply reads each member through member, which
 * skips missing members silently and logs wrong types, so a faulty file leaves the defaults in
 * place.
 */
#include "runtime/ConfigParser.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

#include <cstdint>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "runtime/FileServer.h"

using kite::log;

// Keeps rapidjson out of the header; the parsed document lives as long as the parser.
struct ConfigParser::Document {
  rapidjson::Document json;
};

namespace {

ConfigParser* s_configParser = nullptr;

using JsonValue = rapidjson::Value;

// A member of `object` of the wanted kind; null (logged) when it has another type.
const JsonValue* member(const JsonValue& object, const char* key, bool (JsonValue::*isKind)() const,
                        const char* where, const char* kindName) {
  auto it = object.FindMember(key);
  // A missing member gives null without a log line.
  if (it == object.MemberEnd()) return nullptr;
  if (!(it->value.*isKind)()) {
    log("config.json: %s\"%s\" is not %s; the default stays", where, key, kindName);
    return nullptr;
  }
  return &it->value;
}

const JsonValue* uintMember(const JsonValue& object, const char* key, const char* where) {
  return member(object, key, &JsonValue::IsUint, where, "a non-negative integer");
}

// A port is taken when it is above 0 as a 32-bit signed value.
void readPort(const JsonValue& cfg, const char* key, int& port) {
  // Values above INT32_MAX wrap to negative and, like 0, keep the default: 7000 is taken, while
  // 4294967295 becomes -1 and is dropped.
  if (const JsonValue* v = uintMember(cfg, key, "init_cfg ")) {
    const int32_t value = static_cast<int32_t>(v->GetUint());
    if (value > 0) port = value;
  }
}

}  // namespace

ConfigParser* ConfigParser::getInstance() {
  // The first call builds the parser and reads the file at once; after purge, the next call reads
  // the file again.
  if (!s_configParser) {
    s_configParser = new ConfigParser();
    s_configParser->readConfig("");
  }
  return s_configParser;
}

void ConfigParser::purge() {
  delete s_configParser;
  s_configParser = nullptr;
}

ConfigParser::ConfigParser() : _document(new Document()) {}

ConfigParser::~ConfigParser() = default;

void ConfigParser::readConfig(const std::string& filePath) {
  kite::FileUtils* utils = kite::FileUtils::getInstance();
  // Without file utilities nothing is read and every default stays.
  if (!utils) return;
  // The debug-runtime folder goes first for this one lookup only.
  std::vector<std::string> paths = utils->getSearchPaths();
  // The FileServer is built on its first use here and takes its folder from the writable path
  // current at that moment.
  paths.insert(paths.begin(), FileServer::getShareInstance()->getWritePath());
  utils->setSearchPaths(paths);

  const std::string path = filePath.empty() ? utils->fullPathForFilename("config.json") : filePath;
  const std::string text = path.empty() ? std::string() : utils->getStringFromFile(path);

  // Removing the front entry of the local copy restores the list as it was before the lookup.
  paths.erase(paths.begin());
  utils->setSearchPaths(paths);

  // The path is recorded only for a file that exists.
  if (!path.empty() && utils->isFileExist(path)) _path = path;
  // A missing or empty file leaves the defaults without a log line.
  if (text.empty()) return;
  _document->json.Parse<0>(text.c_str(), text.size());
  if (_document->json.HasParseError()) {
    log("read json file %s failed because of %d", path.c_str(),
        static_cast<int>(_document->json.GetParseError()));
    const size_t offset = std::min(_document->json.GetErrorOffset(), text.size());
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n');
    log("config.json: at offset %zu (line %ld): %s", offset, line,
        rapidjson::GetParseError_En(_document->json.GetParseError()));
    return;
  }
  apply(path);
}

void ConfigParser::apply(const std::string& path) {
  const JsonValue& root = _document->json;
  if (!root.IsObject()) {
    log("config.json: %s is not a JSON object; the defaults stay", path.c_str());
    return;
  }

  if (const JsonValue* cfg = member(root, "init_cfg", &JsonValue::IsObject, "", "an object")) {
    const char* where = "init_cfg ";
    const JsonValue* width = uintMember(*cfg, "width", where);
    const JsonValue* height = uintMember(*cfg, "height", where);
    // Both sides must be valid. The larger one becomes the width whatever isLandscape says, so 640
    // by 960 gives 960 by 640.
    if (width && height) {
      float w = static_cast<float>(width->GetUint());
      float h = static_cast<float>(height->GetUint());
      if (h > w) std::swap(w, h);
      _initViewSize = kite::Size(w, h);
    }
    if (const JsonValue* v = member(*cfg, "name", &JsonValue::IsString, where, "a string"))
      _viewName.assign(v->GetString(), v->GetStringLength());
    if (const JsonValue* v = member(*cfg, "isLandscape", &JsonValue::IsBool, where, "a boolean"))
      _isLandscape = v->GetBool();
    if (const JsonValue* v = member(*cfg, "entry", &JsonValue::IsString, where, "a string"))
      _entryFile.assign(v->GetString(), v->GetStringLength());
    readPort(*cfg, "consolePort", _consolePort);
    readPort(*cfg, "debugPort", _debugPort);
    readPort(*cfg, "uploadPort", _uploadPort);
    if (const JsonValue* v = member(*cfg, "isWindowTop", &JsonValue::IsBool, where, "a boolean"))
      _isWindowTop = v->GetBool();
  }

  if (const JsonValue* sizes =
          member(root, "simulator_screen_size", &JsonValue::IsArray, "", "an array")) {
    for (rapidjson::SizeType i = 0; i < sizes->Size(); ++i) {
      const JsonValue& item = (*sizes)[i];
      if (!item.IsObject()) {
        log("config.json: simulator_screen_size[%u] is not an object; skipped", i);
        continue;
      }
      // An entry that lacks any of the three keys is skipped without a log line; one with a
      // wrongly typed key is logged by member and skipped below.
      if (!item.HasMember("title") || !item.HasMember("width") || !item.HasMember("height"))
        continue;
      const char* where = "simulator_screen_size ";
      const JsonValue* title = member(item, "title", &JsonValue::IsString, where, "a string");
      const JsonValue* width = uintMember(item, "width", where);
      const JsonValue* height = uintMember(item, "height", where);
      if (!title || !width || !height) continue;
      _screenSizes.emplace_back(std::string(title->GetString(), title->GetStringLength()),
                                static_cast<int>(width->GetUint()),
                                static_cast<int>(height->GetUint()));
    }
  }
}
