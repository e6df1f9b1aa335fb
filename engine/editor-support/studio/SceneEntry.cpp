/*
 * Fills a SceneEntry from either a JSON component record or a binary one, so scene components read
 * their members the same way whatever the file format. readSceneEntry resets the entry, then uses
 * the JSON form when present and otherwise reads the binary members by position.
 * readPlainFileEntry adds a check that the entry names a plain file.
 */
#include "editor-support/studio/SceneEntry.h"

#include <rapidjson/document.h>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "foundation/Log.h"

namespace kitestudio {

namespace {

void readJsonEntry(const rapidjson::Value& value, SceneEntry& entry) {
  DictionaryHelper* dict = DictionaryHelper::getInstance();
  // Looks up a string key. The output changes only when the key is there, and the return says
  // whether it was.
  auto text = [dict](const rapidjson::Value& from, const char* key, std::string& out) {
    const char* found = dict->getStringValue_json(from, key, nullptr);
    if (found) out = found;
    return found != nullptr;
  };
  entry.hasClassName = text(value, "classname", entry.className);
  text(value, "name", entry.name);
  text(value, "selectedactionname", entry.movement);
  // A missing loop reads as 0.
  entry.loop = dict->getIntValue_json(value, "loop", 0);
  const rapidjson::Value& fileData = dict->getSubDictionary_json(value, "fileData");
  // Members under fileData are read only when it is an object. Otherwise hasPath and hasPlist stay
  // false and resourceType stays -1.
  entry.hasFileData = fileData.IsObject();
  if (!entry.hasFileData) return;
  entry.hasPath = text(fileData, "path", entry.path);
  entry.hasPlist = text(fileData, "plistFile", entry.plistFile);
  // -1 marks a missing type, which keeps it distinct from the plain-file type 0.
  entry.resourceType = dict->getIntValue_json(fileData, "resourceType", -1);
}

void readBinaryEntry(KiteLoader* loader, stExpKiteNode* object, int fileDataPosition, SceneEntry& entry) {
  auto text = [loader](stExpKiteNode* from, int position, std::string& out) {
    // binaryChild bounds the position, so a short record leaves the field unchanged and the lambda
    // returns false.
    stExpKiteNode* member = binaryChild(loader, from, position);
    if (member) out = binaryValue(loader, member);
    return member != nullptr;
  };
  entry.hasClassName = text(object, 1, entry.className);
  text(object, 2, entry.name);
  text(object, 6, entry.movement);
  std::string loop;
  // Loop and resource type arrive as text in the binary form and are converted here.
  if (text(object, 5, loop)) entry.loop = kite::utils::textToInt32(loop.c_str());
  stExpKiteNode* fileData = binaryChild(loader, object, fileDataPosition);
  // Type 3 is an object; file data of any other type counts as absent.
  entry.hasFileData = fileData && fileData->GetType(loader) == 3;
  if (!entry.hasFileData) return;
  entry.hasPath = text(fileData, 0, entry.path);
  entry.hasPlist = text(fileData, 1, entry.plistFile);
  std::string type;
  if (text(fileData, 2, type)) entry.resourceType = kite::utils::textToInt32(type.c_str());
}

}  // namespace

bool readSceneEntry(const void* record, int fileDataPosition, SceneEntry& entry) {
  // The reset comes first so no field from an earlier call survives, even when false is returned.
  entry = SceneEntry();
  const auto* source = static_cast<const SerializeSource*>(record);
  if (!source) return false;
  // When a record holds both forms, the JSON form is the one read.
  if (source->json) {
    readJsonEntry(*source->json, entry);
    return true;
  }
  if (!source->loader || !source->object) return false;
  // binary is set before reading, so it holds even for an object with few members.
  entry.binary = true;
  readBinaryEntry(source->loader, source->object, fileDataPosition, entry);
  return true;
}

bool readPlainFileEntry(const void* record, int fileDataPosition, const char* reader, SceneEntry& entry) {
  if (!readSceneEntry(record, fileDataPosition, entry)) return false;
  // resourceType must be exactly 0. For example, a path with resourceType 1, or an absent type
  // (-1), is logged and refused.
  if (entry.hasClassName && entry.hasFileData && entry.hasPath && entry.resourceType == 0) return true;
  kite::log("%s: scene entry without class name, file data or path, or not a plain file", reader);
  return false;
}

}  // namespace kitestudio
