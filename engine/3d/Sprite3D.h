// The node that shows a 3D model: GPU vertex data, a skeleton, a flat list
// of meshes, child nodes for the model's node tree and attach nodes that
// follow bones. It picks a built-in program per vertex layout (lit while a
// scene light meets its light mask), keeps a world box for culling and
// draws its meshes every frame. Models load through the model readers and
// the shared sprite cache, synchronously or on the task pool's I/O worker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "3d/Bundle3DData.h"
#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "nodes/AABB.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"

namespace kite {

class AttachNode;
class Material;
class Mesh;
class MeshIndexData;
class MeshVertexData;
class Skeleton3D;
class Texture2D;

class Sprite3D : public Node, public BlendProtocol {
 public:
  using AsyncCallback = std::function<void(Sprite3D*, void*)>;

  static Sprite3D* create();
  // Null for an extension other than ".obj", ".k3b" and ".k3t", a model
  // that does not load, or a skin the model cannot have.
  static Sprite3D* create(const std::string& modelPath);
  static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);
  // The file is read on the task pool's I/O worker; the callback runs on the
  // main thread in a later scheduler update (at once for a cached path). A
  // model that fails to load delivers a sprite without meshes. A load that
  // cannot be delivered (its queue stopped, its director ended) frees the
  // sprite and the callback without calling it.
  static void createAsync(const std::string& modelPath, const AsyncCallback& callback,
                          void* callbackParam);
  static void createAsync(const std::string& modelPath, const std::string& texturePath,
                          const AsyncCallback& callback, void* callbackParam);

  void setTexture(const std::string& texFile);
  void setTexture(Texture2D* texture);

  // Null out of range / without meshes / for an unknown name.
  Mesh* getMeshByIndex(int index) const;
  Mesh* getMeshByName(const std::string& name) const;
  Mesh* getMesh() const;
  ssize_t getMeshCount() const { return _meshes.size(); }
  const Vector<Mesh*>& getMeshes() const { return _meshes; }
  Skeleton3D* getSkeleton() const { return _skeleton; }
  // The first part with that id among the sprite's vertex data, or null.
  MeshIndexData* getMeshIndexData(const std::string& indexId) const;
  const Vector<MeshVertexData*>& getVertexDataList() const { return _vertexDataList; }

  // Made on the first ask for a bone of the skeleton, then remembered; null
  // for a name that is no bone.
  AttachNode* getAttachNode(const std::string& boneName);
  void removeAttachNode(const std::string& boneName);
  void removeAllAttachNode();

  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override { return _blend; }

  // The node's own state, then the same state on every mesh.
  void setGLProgramState(GLProgramState* glProgramState) override;
  void setGLProgram(GLProgram* glprogram) override;
  // A material stops the automatic choice of programs; index -1: every mesh.
  void setMaterial(Material* material);
  void setMaterial(Material* material, int meshIndex);
  Material* getMaterial(int meshIndex) const;
  // Programs by vertex layout, lit or not.
  void genGLProgramState(bool useLight = false);
  bool usesLitPrograms() const { return _shaderUsesLight; }

  void setCullFace(uint32_t cullFace);
  void setCullFaceEnabled(bool enable);
  void setForce2DQueue(bool force2D);
  void setLightMask(unsigned int mask) { _lightMask = mask; }
  unsigned int getLightMask() const { return _lightMask; }
  void setForceDepthWrite(bool value) { _forceDepthWrite = value; }
  bool isForceDepthWrite() const { return _forceDepthWrite; }

  // The world box of the visible meshes, recomputed only when the world
  // transform or a mesh's visibility changed.
  const AABB& getAABB() const;
  Rect getBoundingBox() const override;

  Action* runAction(Action* action) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Node::draw;
  using Node::visit;

  bool init() override;
  bool initWithFile(const std::string& path);
  // False only when a skinned part's skin cannot be made.
  bool initFrom(const NodeDatas& nodedatas, const MeshDatas& meshdatas,
                const MaterialDatas& materialdatas);
  // Reads the model records; touches no sprite state (the I/O worker runs it).
  static bool loadFromFile(const std::string& path, NodeDatas* nodedatas, MeshDatas* meshdatas,
                           MaterialDatas* materialdatas);
  bool loadFromCache(const std::string& path);

  // What an asynchronous creation carries between the threads.
  struct AsyncLoadParam {
    AsyncCallback afterLoadCallback;
    void* callbackParam = nullptr;
    bool result = false;
    std::string modelPath;
    std::string modelFullPath;  // resolved on the main thread
    std::string texPath;
    MeshDatas* meshdatas = nullptr;
    MaterialDatas* materialdatas = nullptr;
    NodeDatas* nodeDatas = nullptr;
  };
  // The main-thread end of createAsync; param is the sprite's _asyncLoad.
  void afterAsyncLoad(void* param);

  Sprite3D();
  ~Sprite3D() override;

 protected:
  // Empties meshes, vertex data, skeleton and attach nodes.
  void clearModel();
  // false: a skin could not be made.
  bool createNode(NodeData* nodedata, Node* root, const MaterialDatas& materialdatas,
                  bool singleSprite);
  Sprite3D* createSprite3DNode(NodeData* nodedata, ModelData* modeldata,
                               const MaterialDatas& materialdatas);
  void createAttachSprite3DNode(NodeData* nodedata, const MaterialDatas& materialdatas);
  void textureMesh(Mesh* mesh, const ModelData& modeldata, const MaterialDatas& materialdatas);
  void applyNodeTransform(Node* node, const Mat4& transform);
  // Stores what this sprite was built from under the path.
  void addToCache(const std::string& path, NodeDatas* nodedatas, MaterialDatas* materialdatas);
  void releaseAsyncRecords();
  void onAABBDirty() { _aabbDirty = true; }

  Skeleton3D* _skeleton = nullptr;  // retained
  Vector<MeshVertexData*> _vertexDataList;
  Vector<Mesh*> _meshes;
  std::unordered_map<std::string, AttachNode*> _attachNodes;  // also children
  BlendFunc _blend;
  mutable AABB _aabb;
  mutable Mat4 _aabbWorldTransform;
  mutable bool _aabbDirty = true;
  unsigned int _lightMask = 0xFFFFFFFFu;
  bool _shaderUsesLight = false;
  bool _forceDepthWrite = false;
  bool _autoProgramStates = true;
  AsyncLoadParam _asyncLoad;
};

}  // namespace kite
