// Per model path, what 3D sprites were built from: the GPU vertex data, the
// first sprite's program states and the node and material records, so later
// sprites of the path read no file and share the buffers. Keys are the paths
// as callers gave them. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "foundation/Vector.h"

namespace kite {

class GLProgramState;
class MeshVertexData;
struct MaterialDatas;
struct NodeDatas;

class Sprite3DCache {
 public:
  struct Sprite3DData {
    Vector<MeshVertexData*> vertexDatas;
    Vector<GLProgramState*> programStates;
    NodeDatas* nodeDatas = nullptr;          // owned
    MaterialDatas* materialDatas = nullptr;  // owned

    Sprite3DData() = default;
    Sprite3DData(const Sprite3DData&) = delete;
    Sprite3DData& operator=(const Sprite3DData&) = delete;
    ~Sprite3DData();
  };

  static Sprite3DCache* getInstance();
  static void destroyInstance();

  // Null when the key has no entry.
  Sprite3DData* getSpriteData(const std::string& key) const;
  // False, taking nothing, when the key is present; else the cache owns it.
  bool addSprite3DData(const std::string& key, Sprite3DData* spritedata);
  void removeSprite3DData(const std::string& key);
  void removeAllSprite3DData();

 protected:
  Sprite3DCache() = default;
  ~Sprite3DCache();

  std::unordered_map<std::string, Sprite3DData*> _entries;
};

}  // namespace kite
