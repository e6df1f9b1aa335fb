/*
 * Builds a 3D sprite from model files or the model cache and draws its meshes. Loading turns node,
 * mesh and material records into shared vertex data, meshes, a skeleton, child sprites and sprites
 * attached to bones. A successful load hands its node and material records to a cache, which later
 * sprites of the same path copy from. Asynchronous loads parse on an IO worker and finish on the
 * main thread through a shared guard that frees the sprite if the completion never arrives.
 * Drawing culls by the world-space box, updates the bones, and swaps shader states when the
 * scene's lights start or stop reaching the sprite.
 */
#include "3d/Sprite3D.h"

#include <cstring>
#include <memory>
#include <new>

#include "3d/AttachNode.h"
#include "3d/Bundle3D.h"
#include "3d/Mesh.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "app/Director.h"
#include "foundation/AsyncTaskPool.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/ScriptSupport.h"
#include "nodes/Camera.h"
#include "nodes/Light.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/RenderCommand.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// The first diffuse texture of the material, or null when it has none.
const NTextureData* sprite3DDiffuseTexture(const NMaterialData& material) {
  for (const NTextureData& texture : material.textures)
    if (texture.type == TextureUsage::Diffuse) return &texture;
  return nullptr;
}

// Any texture of the transparency kind marks the material transparent.
bool sprite3DIsTransparent(const NMaterialData& material) {
  for (const NTextureData& texture : material.textures)
    if (texture.type == TextureUsage::Transparency) return true;
  return false;
}

// Picks the shader from the vertex layout. No texture coordinates gives a plain position shader;
// skinning needs both blend indices and blend weights; lighting needs normals as well as useLight.
// Example: coordinates, normals and both blend attributes with useLight true give
// SHADER_3D_SKINPOSITION_NORMAL_TEXTURE; the same layout without blend weights gives
// SHADER_3D_POSITION_NORMAL_TEXTURE.
const char* sprite3DProgramKey(const MeshVertexData* data, bool useLight) {
  const bool textured = data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TEX_COORD);
  const bool skinned = data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_INDEX) &&
                       data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT);
  const bool lit = useLight && data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL);
  if (!textured) return lit ? GLProgram::SHADER_3D_POSITION_NORMAL : GLProgram::SHADER_3D_POSITION;
  if (skinned)
    return lit ? GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE
               : GLProgram::SHADER_3D_SKINPOSITION_TEXTURE;
  return lit ? GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE : GLProgram::SHADER_3D_POSITION_TEXTURE;
}

// Owns an asynchronous load until its completion reaches the main thread: a
// load dropped on the way (a stopped queue, the pool going away, a scheduler
// destroyed with the completion still queued, a worker with no scheduler to
// post to) frees the sprite, its records and the callback without calling it.
// While the load is away the sprite holds none of the director's services,
// so a completion left in a scheduler that no longer runs goes with that
// scheduler, and one dropped on a worker frees a sprite that shares nothing.
struct Sprite3DPendingLoad {
  explicit Sprite3DPendingLoad(Sprite3D* s) : sprite(s) {}
  ~Sprite3DPendingLoad() {
    // Runs when the last copy of the guard goes, whether held by createAsync or by the pool's
    // closures; only an undelivered load takes the freeing path.
    if (!delivered) sprite->afterAsyncLoad(nullptr);
  }
  Sprite3D* sprite;
  bool delivered = false;
};

}  // namespace

// ------------------------------------------------------------ creation

Sprite3D* Sprite3D::create() {
  auto* sprite = new (std::nothrow) Sprite3D();
  if (sprite && sprite->init()) {
    sprite->autorelease();
    return sprite;
  }
  // Deleting null does nothing; a sprite whose init failed was never autoreleased, so it is
  // deleted directly.
  delete sprite;
  return nullptr;
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
  auto* sprite = new (std::nothrow) Sprite3D();
  if (sprite && sprite->initWithFile(modelPath)) {
    sprite->setContentSize(sprite->getBoundingBox().size);
    sprite->autorelease();
    return sprite;
  }
  delete sprite;
  return nullptr;
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
  Sprite3D* sprite = create(modelPath);
  // The texture replaces the texture of every mesh the model brought.
  if (sprite) sprite->setTexture(texturePath);
  return sprite;
}

void Sprite3D::createAsync(const std::string& modelPath, const AsyncCallback& callback,
                           void* callbackParam) {
  createAsync(modelPath, "", callback, callbackParam);
}

void Sprite3D::createAsync(const std::string& modelPath, const std::string& texturePath,
                           const AsyncCallback& callback, void* callbackParam) {
  auto* sprite = new (std::nothrow) Sprite3D();
  if (!sprite) return;
  // A cached model builds synchronously, and the callback runs before this returns; the worker is
  // not used.
  if (sprite->loadFromCache(modelPath)) {
    sprite->autorelease();
    if (!texturePath.empty()) sprite->setTexture(texturePath);
    if (callback) callback(sprite, callbackParam);
    return;
  }
  AsyncLoadParam& load = sprite->_asyncLoad;
  load.afterLoadCallback = callback;
  load.callbackParam = callbackParam;
  load.modelPath = modelPath;
  // Resolved here: the file utilities' path cache is the main thread's.
  load.modelFullPath = FileUtils::getInstance()->fullPathForFilename(modelPath);
  load.texPath = texturePath;
  load.meshdatas = new (std::nothrow) MeshDatas();
  load.materialdatas = new (std::nothrow) MaterialDatas();
  load.nodeDatas = new (std::nothrow) NodeDatas();
  // A record that could not be allocated ends the load the same way as a dropped one: the sprite
  // is freed and the callback is never called.
  if (!load.meshdatas || !load.materialdatas || !load.nodeDatas) {
    sprite->afterAsyncLoad(nullptr);
    return;
  }
  AsyncLoadParam* param = &load;
  // Held again on delivery.
  sprite->setScheduler(nullptr);
  sprite->setActionManager(nullptr);
  sprite->setEventDispatcher(nullptr);
  // Whether queued or refused, the pending load frees the sprite unless its
  // completion is delivered.
  auto pending = std::make_shared<Sprite3DPendingLoad>(sprite);
  // With no pool, the only copy of pending goes when this function returns, which frees the
  // sprite. The worker closure fills param->result from the path resolved above. The completion
  // closure marks the load delivered before handing param back.
  if (AsyncTaskPool* pool = AsyncTaskPool::getInstance()) {
    pool->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [pending](void* p) {
          pending->delivered = true;
          pending->sprite->afterAsyncLoad(p);
        },
        param, [pending, param] {
          param->result =
              loadFromFile(param->modelFullPath, param->nodeDatas, param->meshdatas, param->materialdatas);
        });
  }
}

void Sprite3D::afterAsyncLoad(void* param) {
  if (!param) {
    // Never delivered: nothing is called, the sprite and its records go.
    releaseAsyncRecords();
    _asyncLoad.afterLoadCallback = nullptr;
    // Gives back the reference taken by new; nothing was autoreleased on this path.
    release();
    return;
  }
  // Delivery puts the reference from new into the autorelease pool, so the callback must retain
  // the sprite to keep it.
  autorelease();
  Director* director = Director::getInstance();
  setScheduler(director->getScheduler());
  setActionManager(director->getActionManager());
  setEventDispatcher(director->getEventDispatcher());
  auto* load = static_cast<AsyncLoadParam*>(param);
  if (load->result) {
    // The model is built from the worker's records. If building fails, the partial model is
    // cleared again; either way the callback still receives the sprite.
    clearModel();
    if (initFrom(*load->nodeDatas, *load->meshdatas, *load->materialdatas)) {
      // A load of the same path that finished first keeps its entry.
      if (!Sprite3DCache::getInstance()->getSpriteData(load->modelPath)) {
        addToCache(load->modelPath, load->nodeDatas, load->materialdatas);
        // Nulled so that releaseAsyncRecords leaves alone the records the cache now owns; the mesh
        // records are always freed.
        load->nodeDatas = nullptr;
        load->materialdatas = nullptr;
      }
      if (!load->texPath.empty()) setTexture(load->texPath);
    } else {
      clearModel();
    }
  }
  releaseAsyncRecords();
  // The callback is moved out and its field cleared before it runs.
  AsyncCallback callback = std::move(load->afterLoadCallback);
  load->afterLoadCallback = nullptr;
  if (callback) callback(this, load->callbackParam);
}

void Sprite3D::releaseAsyncRecords() {
  delete _asyncLoad.meshdatas;
  delete _asyncLoad.materialdatas;
  delete _asyncLoad.nodeDatas;
  // Nulled so that a second call, such as the destructor's, deletes nothing twice.
  _asyncLoad.meshdatas = nullptr;
  _asyncLoad.materialdatas = nullptr;
  _asyncLoad.nodeDatas = nullptr;
}

Sprite3D::Sprite3D() : _blend(BlendFunc::ALPHA_NON_PREMULTIPLIED) {}

Sprite3D::~Sprite3D() {
  ScriptEngineManager::sendObjectGone(&_aabb);  // script values of the box read as no object
  _meshes.clear();
  _vertexDataList.clear();
  KT_SAFE_RELEASE_NULL(_skeleton);
  _attachNodes.clear();  // the children go with the node
  releaseAsyncRecords();
}

bool Sprite3D::init() { return Node::init(); }

void Sprite3D::clearModel() {
  _meshes.clear();
  _vertexDataList.clear();
  KT_SAFE_RELEASE_NULL(_skeleton);
  removeAllAttachNode();
  // The box is rebuilt from the new meshes on the next getAABB call.
  _aabbDirty = true;
}

// ------------------------------------------------------------- loading

bool Sprite3D::initWithFile(const std::string& path) {
  clearModel();
  if (loadFromCache(path)) return true;
  // The records are freed on any failure. On success, the node and material records pass to the
  // cache, and the mesh records are freed because their vertex data is already built.
  auto meshdatas = std::make_unique<MeshDatas>();
  auto materialdatas = std::make_unique<MaterialDatas>();
  auto nodeDatas = std::make_unique<NodeDatas>();
  if (!loadFromFile(path, nodeDatas.get(), meshdatas.get(), materialdatas.get())) return false;
  if (!initFrom(*nodeDatas, *meshdatas, *materialdatas)) {
    clearModel();
    return false;
  }
  addToCache(path, nodeDatas.release(), materialdatas.release());
  setContentSize(getBoundingBox().size);
  return true;
}

bool Sprite3D::loadFromFile(const std::string& path, NodeDatas* nodedatas, MeshDatas* meshdatas,
                            MaterialDatas* materialdatas) {
  if (!nodedatas || !meshdatas || !materialdatas) return false;
  FileUtils* files = FileUtils::getInstance();
  const std::string ext = files->getFileExtension(path);
  // Extensions are compared with a leading dot. .obj files load straight from the full path, .k3b
  // and .k3t files through a bundle, and any other extension fails.
  if (ext == ".obj") {
    const std::string fullPath = files->fullPathForFilename(path);
    return !fullPath.empty() && Bundle3D::loadObj(*meshdatas, *materialdatas, *nodedatas, fullPath);
  }
  if (ext != ".k3b" && ext != ".k3t") return false;
  const std::string fullPath = files->fullPathForFilename(path);
  if (fullPath.empty()) return false;
  Bundle3D* bundle = Bundle3D::createBundle();
  if (!bundle) return false;
  // The chain stops at the first failing step; the bundle is destroyed either way.
  const bool ok = bundle->load(fullPath) && bundle->loadMeshDatas(*meshdatas) &&
                  bundle->loadMaterials(*materialdatas) && bundle->loadNodes(*nodedatas);
  Bundle3D::destroyBundle(bundle);
  return ok;
}

bool Sprite3D::loadFromCache(const std::string& path) {
  Sprite3DCache::Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(path);
  if (!data || !data->nodeDatas || !data->materialDatas) return false;
  // Vertex data is shared with the cache entry, but the skeleton is built fresh from the cached
  // bone records, so each sprite poses its own bones.
  for (MeshVertexData* vertexData : data->vertexDatas) _vertexDataList.pushBack(vertexData);
  _skeleton = Skeleton3D::create(data->nodeDatas->skeleton);
  KT_SAFE_RETAIN(_skeleton);
  const bool singleSprite = data->nodeDatas->nodes.size() == 1;
  for (NodeData* node : data->nodeDatas->nodes) {
    if (node && !createNode(node, this, *data->materialDatas, singleSprite)) {
      clearModel();
      return false;
    }
  }
  for (NodeData* bone : data->nodeDatas->skeleton)
    if (bone) createAttachSprite3DNode(bone, *data->materialDatas);
  // The cached states are never handed out themselves.
  for (ssize_t i = 0; i < _meshes.size() && i < data->programStates.size(); ++i) {
    // States are paired with meshes by position, and the copying stops at the shorter of the two
    // lists; a mesh beyond that point gets no cached state.
    if (GLProgramState* state = data->programStates.at(i))
      _meshes.at(i)->setGLProgramState(state->clone());
  }
  return true;
}

void Sprite3D::addToCache(const std::string& path, NodeDatas* nodedatas,
                          MaterialDatas* materialdatas) {
  // On allocation failure, the records handed in are deleted here, because the caller has already
  // given up ownership of them.
  auto* entry = new (std::nothrow) Sprite3DCache::Sprite3DData();
  if (!entry) {
    delete nodedatas;
    delete materialdatas;
    return;
  }
  entry->vertexDatas = _vertexDataList;
  for (Mesh* mesh : _meshes) {
    // Only meshes that hold a program state add one to the entry.
    if (GLProgramState* state = mesh->getGLProgramState()) entry->programStates.pushBack(state);
  }
  entry->nodeDatas = nodedatas;
  entry->materialDatas = materialdatas;
  if (!Sprite3DCache::getInstance()->addSprite3DData(path, entry)) delete entry;
}

// ---------------------------------------------------- building from records

bool Sprite3D::initFrom(const NodeDatas& nodedatas, const MeshDatas& meshdatas,
                        const MaterialDatas& materialdatas) {
  for (MeshData* mesh : meshdatas.meshDatas) {
    if (!mesh) continue;
    // A record without vertices makes none; its parts then make no meshes.
    if (MeshVertexData* vertexData = MeshVertexData::create(*mesh))
      _vertexDataList.pushBack(vertexData);
  }
  // A skeleton is built even with no bone records; createNode makes skins only for models that
  // name bones.
  _skeleton = Skeleton3D::create(nodedatas.skeleton);
  KT_SAFE_RETAIN(_skeleton);
  const bool singleSprite = nodedatas.nodes.size() == 1;
  for (NodeData* node : nodedatas.nodes) {
    if (node && !createNode(node, this, materialdatas, singleSprite)) return false;
  }
  for (NodeData* bone : nodedatas.skeleton)
    if (bone) createAttachSprite3DNode(bone, materialdatas);
  // Starts with unlit shaders; draw switches to lit ones once a scene light reaches the sprite.
  genGLProgramState(false);
  return true;
}

void Sprite3D::applyNodeTransform(Node* node, const Mat4& transform) {
  Vec3 scale, translation;
  Quaternion rotation;
  // Split into translation, rotation and per-axis scale, each of which is set on the node.
  transform.decompose(&scale, &rotation, &translation);
  node->setPosition3D(translation);
  node->setRotationQuat(rotation);
  node->setScaleX(scale.x);
  node->setScaleY(scale.y);
  node->setScaleZ(scale.z);
}

void Sprite3D::textureMesh(Mesh* mesh, const ModelData& modeldata,
                           const MaterialDatas& materialdatas) {
  // A model with no material id takes the first material's diffuse file, keeping the texture's own
  // parameters and leaving the transparency setting untouched.
  if (modeldata.materialId.empty() && !materialdatas.materials.empty()) {
    if (const NTextureData* diffuse = sprite3DDiffuseTexture(materialdatas.materials[0]))
      mesh->setTexture(diffuse->filename);
    return;
  }
  const NMaterialData* material = materialdatas.getMaterialData(modeldata.materialId);
  const NTextureData* diffuse = material ? sprite3DDiffuseTexture(*material) : nullptr;
  if (!diffuse) return;
  mesh->setTexture(diffuse->filename);
  if (Texture2D* texture = mesh->getTexture()) {
    // Linear filtering both ways, with wrap modes from the record; transparency is set only when
    // the texture loaded.
    Texture2D::TexParams params{GL_LINEAR, GL_LINEAR, diffuse->wrapS, diffuse->wrapT};
    texture->setTexParameters(params);
    mesh->setTransparent(sprite3DIsTransparent(*material));
  }
}

bool Sprite3D::createNode(NodeData* nodedata, Node* root, const MaterialDatas& materialdatas,
                          bool singleSprite) {
  Node* node = nullptr;
  for (ModelData* modeldata : nodedata->modelDatas) {
    if (!modeldata) continue;
    // In a file with several top-level records, an unskinned model becomes its own child Sprite3D.
    // Skinned models, and every model of a lone record, become meshes of this sprite.
    if (modeldata->bones.empty() && !singleSprite) {
      Sprite3D* sprite = createSprite3DNode(nodedata, modeldata, materialdatas);
      if (sprite && root) root->addChild(sprite);
      node = sprite;
      continue;
    }
    // A part id that names no part makes no mesh.
    MeshIndexData* part = getMeshIndexData(modeldata->meshPartId);
    if (!part) continue;
    // A lone record gives the root its own name.
    if (singleSprite && root) root->setName(nodedata->id);
    MeshSkin* skin = nullptr;
    if (_skeleton && !modeldata->bones.empty()) {
      skin = MeshSkin::create(_skeleton, modeldata->bones, modeldata->inverseBindPoses);
      if (!skin) return false;  // a skin the model cannot have refuses the model
    }
    Mesh* mesh = Mesh::create(nodedata->id, part, skin);
    if (!mesh) continue;
    mesh->setVisibleChangedCallback([this] { onAABBDirty(); });
    _meshes.pushBack(mesh);
    textureMesh(mesh, *modeldata, materialdatas);
    // The record's transform is set on this sprite itself, once for each mesh it adds.
    applyNodeTransform(this, nodedata->transform);
  }
  // A record without models becomes a plain Node carrying its name and transform, so its children
  // have a parent at the right place.
  if (nodedata->modelDatas.empty()) {
    node = Node::create();
    if (node) {
      node->setName(nodedata->id);
      applyNodeTransform(node, nodedata->transform);
      if (root) root->addChild(node);
    }
  }
  // Children of a record whose parts became meshes of this sprite stay under
  // the node being built.
  Node* childRoot = node ? node : root;
  // Whether the children count as single sprites depends on this record having exactly one child,
  // not on the top level.
  const bool singleChild = nodedata->children.size() == 1;
  for (NodeData* child : nodedata->children) {
    if (child && !createNode(child, childRoot, materialdatas, singleChild)) return false;
  }
  return true;
}

Sprite3D* Sprite3D::createSprite3DNode(NodeData* nodedata, ModelData* modeldata,
                                       const MaterialDatas& materialdatas) {
  MeshIndexData* part = getMeshIndexData(modeldata->meshPartId);
  if (!part) return nullptr;
  auto* sprite = new (std::nothrow) Sprite3D();
  if (!sprite) return nullptr;
  sprite->setName(nodedata->id);
  // The child sprite's mesh is unskinned. The sprite gets the part's vertex data so that
  // genGLProgramState can find a state for the mesh.
  Mesh* mesh = Mesh::create(nodedata->id, part, nullptr);
  if (!mesh) {
    // Not yet autoreleased, so it is deleted directly.
    delete sprite;
    return nullptr;
  }
  textureMesh(mesh, *modeldata, materialdatas);
  applyNodeTransform(sprite, nodedata->transform);
  sprite->_vertexDataList.pushBack(part->getMeshVertexData());
  sprite->_meshes.pushBack(mesh);
  sprite->autorelease();
  sprite->genGLProgramState(false);
  return sprite;
}

void Sprite3D::createAttachSprite3DNode(NodeData* nodedata, const MaterialDatas& materialdatas) {
  for (ModelData* modeldata : nodedata->modelDatas) {
    if (!modeldata) continue;
    // Each model of a bone record becomes a child sprite of that bone's attach node; a bone name
    // the skeleton lacks makes none.
    if (AttachNode* attach = getAttachNode(nodedata->id)) {
      if (Sprite3D* sprite = createSprite3DNode(nodedata, modeldata, materialdatas))
        attach->addChild(sprite);
    }
  }
  for (NodeData* child : nodedata->children)
    if (child) createAttachSprite3DNode(child, materialdatas);
}

void Sprite3D::genGLProgramState(bool useLight) {
  _shaderUsesLight = useLight;
  // One state per vertex data, or null when the program cache has no program for its key.
  std::unordered_map<MeshVertexData*, GLProgramState*> states;
  for (MeshVertexData* vertexData : _vertexDataList) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(sprite3DProgramKey(vertexData, useLight));
    states[vertexData] = program ? GLProgramState::create(program) : nullptr;
  }
  for (Mesh* mesh : _meshes) {
    MeshIndexData* part = mesh->getMeshIndexData();
    const auto it = states.find(part ? part->getMeshVertexData() : nullptr);
    if (it == states.end() || !it->second) continue;
    // The first mesh of a vertex data takes the fresh state, the others a copy.
    GLProgramState* state = it->second;
    // A reference count of one is read as no mesh holding the state yet. Example: three meshes
    // over one vertex data give the first mesh the state and the other two clones.
    mesh->setGLProgramState(state->getReferenceCount() == 1 ? state : state->clone());
  }
}

// ------------------------------------------------------------- queries

MeshIndexData* Sprite3D::getMeshIndexData(const std::string& indexId) const {
  for (MeshVertexData* vertexData : _vertexDataList) {
    // The first vertex data holding a part with this id wins.
    if (MeshIndexData* part = vertexData->getMeshIndexDataById(indexId)) return part;
  }
  return nullptr;
}

Mesh* Sprite3D::getMeshByIndex(int index) const {
  if (index < 0 || index >= _meshes.size()) return nullptr;
  return _meshes.at(index);
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
  for (Mesh* mesh : _meshes)
    if (mesh->getName() == name) return mesh;
  return nullptr;
}

Mesh* Sprite3D::getMesh() const { return getMeshByIndex(0); }

AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
  const auto it = _attachNodes.find(boneName);
  if (it != _attachNodes.end()) return it->second;
  // Attach nodes are made on first request and kept by bone name; without a skeleton, or without
  // such a bone, the result is null.
  Bone3D* bone = _skeleton ? _skeleton->getBoneByName(boneName) : nullptr;
  if (!bone) return nullptr;
  AttachNode* attach = AttachNode::create(bone);
  if (!attach) return nullptr;
  addChild(attach);
  _attachNodes[boneName] = attach;
  return attach;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
  const auto it = _attachNodes.find(boneName);
  if (it == _attachNodes.end()) return;
  // Removed with cleanup and dropped from the map, so a later request makes a new attach node.
  removeChild(it->second, true);
  _attachNodes.erase(it);
}

void Sprite3D::removeAllAttachNode() {
  for (auto& entry : _attachNodes) removeChild(entry.second, true);
  _attachNodes.clear();
}

const AABB& Sprite3D::getAABB() const {
  const Mat4 world = getNodeToWorldTransform();
  // The cached box holds while nothing is dirty and the world transform matches byte for byte; any
  // change, even -0 against 0, causes a recompute.
  if (!_aabbDirty && std::memcmp(world.m, _aabbWorldTransform.m, sizeof(world.m)) == 0)
    return _aabb;
  _aabb.reset();
  // With no meshes, the empty box is returned without clearing the dirty flag, so every call
  // repeats this work.
  if (_meshes.empty()) return _aabb;
  for (Mesh* mesh : _meshes)
    if (mesh->isVisible()) _aabb.merge(mesh->getAABB());
  // Merged in model space from visible meshes only, then moved to world space; an empty box is not
  // transformed.
  if (!_aabb.isEmpty()) _aabb.transform(world);
  _aabbWorldTransform = world;
  _aabbDirty = false;
  return _aabb;
}

Rect Sprite3D::getBoundingBox() const {
  const AABB& box = getAABB();
  // The x and y extent of the world-space box; z is dropped.
  return Rect(box._min.x, box._min.y, box._max.x - box._min.x, box._max.y - box._min.y);
}

// ------------------------------------------------------------ settings

void Sprite3D::setTexture(const std::string& texFile) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  // Without a texture cache, every mesh gets a null texture.
  setTexture(cache ? cache->addImage(texFile) : nullptr);
}

void Sprite3D::setTexture(Texture2D* texture) {
  for (Mesh* mesh : _meshes) mesh->setTexture(texture);
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc) {
  // Only src and dst are compared; an equal pair changes nothing.
  if (_blend.src == blendFunc.src && _blend.dst == blendFunc.dst) return;
  _blend = blendFunc;
  for (Mesh* mesh : _meshes) mesh->setBlendFunc(blendFunc);
}

void Sprite3D::setGLProgramState(GLProgramState* glProgramState) {
  Node::setGLProgramState(glProgramState);
  // Every mesh gets this same state object, not a copy.
  for (Mesh* mesh : _meshes) mesh->setGLProgramState(glProgramState);
}

void Sprite3D::setGLProgram(GLProgram* glprogram) {
  setGLProgramState(glprogram ? GLProgramState::create(glprogram) : nullptr);
}

void Sprite3D::setMaterial(Material* material) { setMaterial(material, -1); }

void Sprite3D::setMaterial(Material* material, int meshIndex) {
  // -1 means every mesh; an index out of range sets nothing.
  if (meshIndex == -1) {
    for (Mesh* mesh : _meshes) mesh->setMaterial(material);
  } else if (Mesh* mesh = getMeshByIndex(meshIndex)) {
    mesh->setMaterial(material);
  }
  // Any call, even one that set nothing, stops draw from regenerating program states on light
  // changes, so the material's shaders stay in place.
  _autoProgramStates = false;
}

Material* Sprite3D::getMaterial(int meshIndex) const {
  Mesh* mesh = getMeshByIndex(meshIndex);
  return mesh ? mesh->getMaterial() : nullptr;
}

void Sprite3D::setCullFace(uint32_t cullFace) {
  for (Mesh* mesh : _meshes) {
    // Meshes without a material are skipped; the value is cast to a cull face side as is.
    if (Material* material = mesh->getMaterial())
      material->getStateBlock()->setCullFaceSide(static_cast<RenderState::CullFaceSide>(cullFace));
  }
}

void Sprite3D::setCullFaceEnabled(bool enable) {
  for (Mesh* mesh : _meshes) {
    if (Material* material = mesh->getMaterial()) material->getStateBlock()->setCullFace(enable);
  }
}

void Sprite3D::setForce2DQueue(bool force2D) {
  for (Mesh* mesh : _meshes) mesh->setForce2DQueue(force2D);
}

Action* Sprite3D::runAction(Action* action) {
  // From the first action on, meshes are drawn with depth writes forced on; nothing here turns
  // that off again.
  _forceDepthWrite = true;
  return Node::runAction(action);
}

// ------------------------------------------------------------- drawing

void Sprite3D::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  // Children and the sprite itself are drawn as 3D under this node's model-view matrix, which is
  // pushed here and popped after.
  const uint32_t flags =
      processParentFlags(parentTransform, parentFlags) | RenderCommand::FLAGS_RENDER_AS_3D;
  Director* director = Director::getInstance();
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
  visitChildrenAndDraw(renderer, flags);
  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Camera* camera = Camera::getVisitingCamera();
  // Culled against the visiting camera's frustum using the world box; without a camera, nothing is
  // culled.
  if (camera && !camera->isVisibleInFrustum(&getAABB())) return;
  // Bone matrices are refreshed on every draw that survives culling, so culled sprites skip the
  // work.
  if (_skeleton) _skeleton->updateBoneMatrix();
  const Color3B& c = getDisplayedColor();
  // Colour and opacity are scaled to 0..1: an opacity of 128 gives about 0.502.
  const Vec4 color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f);
  if (_autoProgramStates) {
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
      bool useLight = false;
      for (BaseLight* light : scene->getLights()) {
        // A light counts when its flag shares any bit with the sprite's light mask; shaders are
        // regenerated only when that answer changes.
        if (light->getLightFlag() & _lightMask) {
          useLight = true;
          break;
        }
      }
      if (useLight != _shaderUsesLight) genGLProgramState(useLight);
    }
  }
  for (Mesh* mesh : _meshes)
    mesh->draw(renderer, _globalZOrder, transform, flags, _lightMask, color, _forceDepthWrite);
}

}  // namespace kite
