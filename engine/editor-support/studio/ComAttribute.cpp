#include "editor-support/studio/ComAttribute.h"

#include <rapidjson/document.h>

#include <new>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/SceneEntry.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kitestudio {

kite::ObjectFactory::TInfo ComAttribute::Type("ComAttribute", &ComAttribute::createInstance);

ComAttribute::ComAttribute() : _doc(std::make_unique<rapidjson::Document>()) { _name = "KTComAttribute"; }

ComAttribute::~ComAttribute() = default;

kite::Ref* ComAttribute::createInstance() { return create(); }

bool ComAttribute::init() { return true; }

void ComAttribute::setInt(const std::string& key, int value) { _dict[key] = kite::Value(value); }

void ComAttribute::setFloat(const std::string& key, float value) { _dict[key] = kite::Value(value); }

void ComAttribute::setBool(const std::string& key, bool value) { _dict[key] = kite::Value(value); }

void ComAttribute::setString(const std::string& key, const std::string& value) { _dict[key] = kite::Value(value); }

const rapidjson::Value* ComAttribute::member(const std::string& key) const {
  if (!_doc->IsObject()) return nullptr;
  auto it = _doc->FindMember(key.c_str());
  return it == _doc->MemberEnd() ? nullptr : &it->value;
}

int ComAttribute::getInt(const std::string& key, int def) const {
  auto it = _dict.find(key);
  if (it != _dict.end()) return it->second.asInt();
  const rapidjson::Value* found = member(key);
  if (!found) return def;
  return found->IsNull() ? 0 : DictionaryHelper::getInstance()->getIntValue_json(*_doc, key.c_str(), def);
}

float ComAttribute::getFloat(const std::string& key, float def) const {
  auto it = _dict.find(key);
  if (it != _dict.end()) return it->second.asFloat();
  const rapidjson::Value* found = member(key);
  if (!found) return def;
  return found->IsNull() ? 0.0f : DictionaryHelper::getInstance()->getFloatValue_json(*_doc, key.c_str(), def);
}

bool ComAttribute::getBool(const std::string& key, bool def) const {
  auto it = _dict.find(key);
  if (it != _dict.end()) return it->second.asBool();
  const rapidjson::Value* found = member(key);
  if (!found) return def;
  return found->IsNull() ? false : DictionaryHelper::getInstance()->getBooleanValue_json(*_doc, key.c_str(), def);
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const {
  auto it = _dict.find(key);
  if (it != _dict.end()) return it->second.asString();
  if (!member(key)) return def;
  return DictionaryHelper::getInstance()->getStringValue_json(*_doc, key.c_str(), def.c_str());
}

bool ComAttribute::parse(const std::string& jsonFile) {
  const std::string text = kite::FileUtils::getInstance()->getStringFromFile(jsonFile);
  if (text.empty()) {
    _doc->SetNull();
    kite::log("ComAttribute: cannot read attribute file [%s]", jsonFile.c_str());
    return false;
  }
  return parseJson(text, *_doc, jsonFile);
}

bool ComAttribute::serialize(void* r) {
  SceneEntry entry;
  if (!readSceneEntry(r, 3, entry)) return false;
  if (!entry.hasClassName || !entry.hasFileData || !entry.hasPath || entry.resourceType != 0) {
    kite::log("ComAttribute: scene entry without class name, file data or path, or not a plain file");
    return false;
  }
  setName(entry.componentName());
  return parse(kite::FileUtils::getInstance()->fullPathForFilename(entry.path));
}

}  // namespace kitestudio
