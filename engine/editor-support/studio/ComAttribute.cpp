/*
 * Values set by code live in a value map, and values read from a file live in a JSON document.
 * Every typed getter goes through one template lookup, given the type's value for JSON null and
 * two converters: one for a set value and one for a document member. `parse` replaces the
 * document, and `serialize` calls it after reading a scene entry and resolving the entry's path.
 */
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

// The document is made here, so `_doc` is never null for `member()`. A new rapidjson Document is
// of null type, so every lookup falls back to set values or defaults until a parse succeeds.
ComAttribute::ComAttribute() : _doc(std::make_unique<rapidjson::Document>()) { _name = "KTComAttribute"; }

ComAttribute::~ComAttribute() = default;

kite::Ref* ComAttribute::createInstance() { return create(); }

bool ComAttribute::init() { return true; }

// Each setter overwrites any earlier value of that key, whatever its type. Set values shadow the
// document even after `parse` replaces it.
void ComAttribute::setInt(const std::string& key, int value) { _dict[key] = kite::Value(value); }

void ComAttribute::setFloat(const std::string& key, float value) { _dict[key] = kite::Value(value); }

void ComAttribute::setBool(const std::string& key, bool value) { _dict[key] = kite::Value(value); }

void ComAttribute::setString(const std::string& key, const std::string& value) { _dict[key] = kite::Value(value); }

const rapidjson::Value* ComAttribute::member(const std::string& key) const {
  // A null document or a non-object root (such as an array) has no members. Checking first keeps
  // `FindMember` off non-objects.
  if (!_doc->IsObject()) return nullptr;
  auto it = _doc->FindMember(key.c_str());
  return it == _doc->MemberEnd() ? nullptr : &it->value;
}

template <class T, class FromValue, class FromMember>
T ComAttribute::lookup(const std::string& key, T def, T null, FromValue fromValue, FromMember fromMember) const {
  auto it = _dict.find(key);
  // A set value is converted by the `kite::Value` accessor for T, whatever type it was stored as.
  if (it != _dict.end()) return fromValue(it->second);
  const rapidjson::Value* found = member(key);
  if (!found) return def;
  // A non-null member is read again by key from the document root through DictionaryHelper, with
  // `def` passed on.
  return found->IsNull() ? null : fromMember(DictionaryHelper::getInstance(), *_doc, key.c_str(), def);
}

int ComAttribute::getInt(const std::string& key, int def) const {
  // Example: with document {"hp": null}, getInt("hp", 5) gives 0, while a missing "hp" gives 5.
  return lookup(
      key, def, 0, [](const kite::Value& v) { return v.asInt(); },
      [](DictionaryHelper* h, const rapidjson::Value& d, const char* k, int def) {
        return h->getIntValue_json(d, k, def);
      });
}

float ComAttribute::getFloat(const std::string& key, float def) const {
  return lookup(
      key, def, 0.0f, [](const kite::Value& v) { return v.asFloat(); },
      [](DictionaryHelper* h, const rapidjson::Value& d, const char* k, float def) {
        return h->getFloatValue_json(d, k, def);
      });
}

bool ComAttribute::getBool(const std::string& key, bool def) const {
  return lookup(
      key, def, false, [](const kite::Value& v) { return v.asBool(); },
      [](DictionaryHelper* h, const rapidjson::Value& d, const char* k, bool def) {
        return h->getBooleanValue_json(d, k, def);
      });
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const {
  // For strings, `def` is also the null value, so a JSON null and a missing key both give `def`.
  return lookup(
      key, def, def, [](const kite::Value& v) { return v.asString(); },
      [](DictionaryHelper* h, const rapidjson::Value& d, const char* k, const std::string& def) {
        return std::string(h->getStringValue_json(d, k, def.c_str()));
      });
}

bool ComAttribute::parse(const std::string& jsonFile) {
  const std::string text = kite::FileUtils::getInstance()->getStringFromFile(jsonFile);
  // Empty text covers both an unreadable file and an empty one. The document is nulled so that
  // members of an earlier file do not survive.
  if (text.empty()) {
    _doc->SetNull();
    kite::log("ComAttribute: cannot read attribute file [%s]", jsonFile.c_str());
    return false;
  }
  return parseJson(text, *_doc, jsonFile);
}

bool ComAttribute::serialize(void* r) {
  SceneEntry entry;
  // If the entry read fails, the name and the document stay as they were.
  if (!readPlainFileEntry(r, 3, "ComAttribute", entry)) return false;
  setName(entry.componentName());
  // The path is resolved to a full path here because `parse` reads it exactly as given.
  return parse(kite::FileUtils::getInstance()->fullPathForFilename(entry.path));
}

}  // namespace kitestudio
