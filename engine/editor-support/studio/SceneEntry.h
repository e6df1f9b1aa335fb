// A component entry of a scene file as the scene reader hands it to a
// component's serialize, and the members the scene components read from it.
#pragma once

#include <rapidjson/fwd.h>

#include <string>

namespace kitestudio {

class KiteLoader;
struct stExpKiteNode;

// JSON scenes fill `json`; binary scenes fill `node` (the entry's first
// member), `loader` and `object` (the entry itself, whose members are read
// by position through the checked access).
struct SerializeSource {
  const rapidjson::Value* json = nullptr;
  stExpKiteNode* node = nullptr;
  KiteLoader* loader = nullptr;
  stExpKiteNode* object = nullptr;
};

// The members of one entry. In the binary form members are found by
// position: 1 class name, 2 name, `fileDataPosition` the file data (its
// members 0 path, 1 sheet list, 2 resource type), 5 loop, 6 movement.
// A member past the count, or file data that is not an object, is absent.
struct SceneEntry {
  bool binary = false;
  bool hasClassName = false;
  std::string className;
  std::string name;  // "" when absent or empty
  bool hasFileData = false;
  bool hasPath = false;
  std::string path;
  bool hasPlist = false;
  std::string plistFile;
  int resourceType = -1;  // -1 when absent
  std::string movement;   // "" when absent
  int loop = 0;

  // The entry's name, else its class name.
  const std::string& componentName() const { return name.empty() ? className : name; }
};

// False for a null record or one that holds neither form.
bool readSceneEntry(const void* record, int fileDataPosition, SceneEntry& entry);
// Reads an entry that must name a plain file (class name, file data with a
// path, resource type 0); false, logged under `reader`, otherwise.
bool readPlainFileEntry(const void* record, int fileDataPosition, const char* reader, SceneEntry& entry);

}  // namespace kitestudio
