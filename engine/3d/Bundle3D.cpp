/*
 * Implements the format-independent side of Bundle3D. load picks the JSON or binary reader by file
 * extension and remembers the loaded path. Mesh, material, skin and animation requests clear their
 * output, then dispatch on _isBinary and the version string the reader set. Reader results pass
 * through shared checks (checkMesh, checkSkinTree) and shared builders for textures, bones and
 * node trees before the caller sees them. The static helpers map file words to GL numbers and
 * usages, and getTrianglesList uses a short-lived bundle to flatten a model into triangle corners.
 */
#include "3d/Bundle3D.h"

#include <new>

#include "foundation/FileUtils.h"
#include "foundation/ScriptSupport.h"

namespace kite {

Bundle3D::Bundle3D() = default;

// Destruction goes through clear, so the reader, buffers and JSON document are released in the
// order clear keeps.
Bundle3D::~Bundle3D() { clear(); }

Bundle3D* Bundle3D::createBundle() { return new (std::nothrow) Bundle3D(); }

void Bundle3D::destroyBundle(Bundle3D* bundle) {
  if (bundle) ScriptEngineManager::sendObjectGone(bundle);  // script values of it read as no object
  delete bundle;
}

// _reader is pointed at nothing before _binaryData is freed, so it never holds a pointer into
// freed bytes. Forgetting _path makes the next load of the same file read it again.
void Bundle3D::clear() {
  _reader.init(nullptr, 0);
  _binaryData.reset();
  _references.reset();
  _referenceCount = 0;
  // The document's strings live in the text: it goes first.
  _jsonDocument.SetNull();
  _jsonDocument.GetAllocator().Clear();
  _jsonText.reset();
  _path.clear();
}

// Keeps everything up to and including the last slash: "models/hero.k3b" gives "models/", while a
// bare "hero.k3b" gives an empty folder, so texture paths are then the bare names.
void Bundle3D::getModelRelativePath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  _modelDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Bundle3D::load(const std::string& path) {
  if (path.empty()) return false;
  // Loading the path that is already loaded returns true without reading it again. _path is set
  // only after a successful read, so a failed file is tried again next time.
  if (path == _path) return true;
  // The folder is taken before reading because the readers build texture paths from
  // _modelDirectory.
  getModelRelativePath(path);
  const std::string ext = FileUtils::getInstance()->getFileExtension(path);
  bool ok = false;
  if (ext == ".k3t") {
    _isBinary = false;
    ok = loadJson(path);
  } else if (ext == ".k3b") {
    _isBinary = true;
    ok = loadBinary(path);
  } else {
    _path.clear();
    return false;
  }
  if (ok)
    _path = path;
  else
    _path.clear();
  return ok;
}

// Binary layouts 0.1 and 0.2 hold a single mesh in the older record. Any other version string,
// known or not, goes to the current readers.
bool Bundle3D::loadMeshDatas(MeshDatas& meshdatas) {
  meshdatas.resetData();
  if (_isBinary)
    return versionIsOneOf({"0.1", "0.2"}) ? loadMeshDatasBinary_0_1(meshdatas)
                                          : loadMeshDatasBinary(meshdatas);
  return versionIsOneOf({"1.2", "0.2"}) ? loadMeshDataJson_0_1(meshdatas) : loadMeshDatasJson(meshdatas);
}

// The version picks one of three layouts per format. Versions not named here, including unknown
// ones, go to the full-layout reader.
bool Bundle3D::loadMaterials(MaterialDatas& materialdatas) {
  materialdatas.resetData();
  if (_isBinary) {
    if (_version == "0.1") return loadMaterialsBinary_0_1(materialdatas);
    if (_version == "0.2") return loadMaterialsBinary_0_2(materialdatas);
    return loadMaterialsBinary(materialdatas);
  }
  if (_version == "1.2") return loadMaterialDataJson_0_1(materialdatas);
  if (_version == "0.2") return loadMaterialDataJson_0_2(materialdatas);
  return loadMaterialsJson(materialdatas);
}

// Versions 0.1, 1.2 and 0.2 have their nodes built from the skin instead of a node section.
// Callers get true in every case; a failed read shows only as empty or partial nodedatas.
bool Bundle3D::loadNodes(NodeDatas& nodedatas) {
  if (usesSkinNodes())
    buildNodesFromSkin(nodedatas);
  else if (_isBinary)
    loadNodesBinary(nodedatas);
  else
    loadNodesJson(nodedatas);
  return true;
}

// The id is not used, because each format keeps one skin. A read that succeeds but fails
// checkSkinTree is reset too, so callers never see an unchecked bone tree.
bool Bundle3D::loadSkinData(const std::string& /*id*/, SkinData* skindata) {
  skindata->resetData();
  const bool ok = _isBinary ? loadSkinDataBinary(skindata) : loadSkinDataJson(skindata);
  if (ok && checkSkinTree(*skindata)) return true;
  skindata->resetData();
  return false;
}

bool Bundle3D::loadAnimationData(const std::string& id, Animation3DData* animationdata) {
  animationdata->resetData();
  return _isBinary ? loadAnimationDataBinary(id, animationdata)
                   : loadAnimationDataJson(id, animationdata);
}

// Exact string match against each listed version; an empty list gives false.
bool Bundle3D::versionIsOneOf(std::initializer_list<const char*> versions) const {
  for (const char* v : versions)
    if (_version == v) return true;
  return false;
}

bool Bundle3D::usesSkinNodes() const { return versionIsOneOf({"0.1", "1.2", "0.2"}); }

// False only for versions 0.1 to 0.6 when the node is skinned or is the file's single node. The
// node readers then replace its transform with the identity.
bool Bundle3D::keepsTransform(bool skinned, bool singleSprite) const {
  return !(versionIsOneOf({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"}) && (skinned || singleSprite));
}

std::string Bundle3D::texturePath(const std::string& folder, const std::string& name) {
  // A name from the file must stay inside the model's folder; otherwise the
  // material has no texture file.
  if (name.empty() || !FileUtils::isContainedRelativePath(name)) return std::string();
  return folder + name;
}

NTextureData Bundle3D::diffuseTexture(const std::string& filename) {
  NTextureData texture;
  texture.filename = filename;
  texture.type = NTextureData::Usage::Diffuse;
  texture.wrapS = texture.wrapT = 33071;  // GL_CLAMP_TO_EDGE
  return texture;
}

// Unknown words fall back: the usage to Unrecognized, the wrap modes to 0 through parseGLType, and
// a filename that leaves the model folder to an empty filename.
NTextureData Bundle3D::namedTexture(const std::string& filename, const std::string& usage,
                                    const std::string& wrapS, const std::string& wrapT) const {
  NTextureData texture;
  texture.filename = texturePath(_modelDirectory, filename);
  texture.type = parseGLTextureType(usage);
  texture.wrapS = parseGLType(wrapS);
  texture.wrapT = parseGLType(wrapT);
  return texture;
}

// Each attribute adds at least one float, so floatsPerVertex is never zero at the division.
// Example: sizes 3, 2 and 3 make 8 floats per vertex, so 24 floats give 3 vertices and index 3
// fails. A vertexAttrib of -1, which comes from an unknown attribute word, passes.
bool Bundle3D::checkMesh(const MeshData& mesh) {
  if (mesh.attributes.empty() || mesh.attributes.size() > size_t(KT_MAX_ATTRIBUTES)) return false;
  size_t floatsPerVertex = 0;
  for (const MeshVertexAttrib& a : mesh.attributes) {
    if (a.size < 1 || a.size > 4 || a.vertexAttrib < -1 || a.vertexAttrib > 15) return false;
    floatsPerVertex += size_t(a.size);
  }
  const size_t vertexCount = mesh.vertices.size() / floatsPerVertex;
  if (vertexCount > size_t(KT_MAX_VERTICES)) return false;
  for (const auto& indices : mesh.partIndices)
    for (uint16_t index : indices)
      if (index >= vertexCount) return false;
  return true;
}

// Bone indices run over the skin bones first and then the node bones, so total counts both name
// lists. Example: with root 0 and links 0→{1,2} and 1→{3}, the walk up from bone 3 takes two steps
// and ends at 0. An added link 3→{1} would give bone 1 a second parent and fail.
bool Bundle3D::checkSkinTree(const SkinData& skin) {
  const int total = int(skin.skinBoneNames.size() + skin.nodeBoneNames.size());
  if (skin.rootIndex < 0 || skin.rootIndex >= total) return false;
  std::vector<int> parent(size_t(total), -1);
  for (const auto& entry : skin.boneChildren) {
    if (entry.first < 0 || entry.first >= total) return false;
    for (int child : entry.second) {
      if (child < 0 || child >= total || child == skin.rootIndex || parent[size_t(child)] >= 0)
        return false;
      parent[size_t(child)] = entry.first;
    }
  }
  // With one parent each, a walk up ends at a top bone unless it meets a cycle.
  for (int i = 0; i < total; ++i) {
    int steps = 0;
    for (int at = i; parent[size_t(at)] >= 0; at = parent[size_t(at)])
      if (++steps > KT_MAX_TREE_DEPTH) return false;
  }
  return true;
}

// A name already among the skin bones only updates that slot, guarded by the size of
// skinBoneOrigins. Any other name becomes or stays a node bone, and its origin goes at its index
// minus the skin-bone count. Example: with two skin bones, a new bone gets index 2 and node slot
// 0.
void Bundle3D::setBoneOrigin(SkinData* skin, const std::string& name, const Mat4& origin) {
  const int skinIndex = skin->getSkinBoneNameIndex(name);
  if (skinIndex >= 0) {
    if (size_t(skinIndex) < skin->skinBoneOrigins.size()) skin->skinBoneOrigins[size_t(skinIndex)] = origin;
    return;
  }
  const int index = addParentBone(skin, name) - int(skin->skinBoneNames.size());
  skin->nodeBoneOrigins[size_t(index)] = origin;
}

// Both lists share one index space, so an existing name of either kind returns its index
// unchanged. A new name also grows nodeBoneOrigins with the identity, keeping it as long as
// nodeBoneNames.
int Bundle3D::addParentBone(SkinData* skin, const std::string& name) {
  const int index = skin->getBoneNameIndex(name);
  if (index >= 0) return index;
  skin->addNodeBoneNames(name);
  skin->nodeBoneOrigins.resize(skin->nodeBoneNames.size(), Mat4::IDENTITY);
  return skin->getBoneNameIndex(name);
}

void Bundle3D::buildNodesFromSkin(NodeDatas& nodedatas) {
  SkinData skin;
  NodeData* node = new NodeData();
  ModelData* model = new ModelData();
  node->modelDatas.push_back(model);
  if (loadSkinData("", &skin)) {
    const size_t skinCount = skin.skinBoneNames.size();
    const size_t total = skinCount + skin.nodeBoneNames.size();
    std::vector<NodeData*> bones(total);
    std::vector<bool> owned(total, false);
    for (size_t i = 0; i < total; ++i) {
      bones[i] = new NodeData();
      if (i < skinCount) {
        bones[i]->id = skin.skinBoneNames[i];
        bones[i]->transform = skin.skinBoneOrigins[i];
      } else {
        bones[i]->id = skin.nodeBoneNames[i - skinCount];
        bones[i]->transform = skin.nodeBoneOrigins[i - skinCount];
      }
    }
    for (const auto& entry : skin.boneChildren)
      for (int child : entry.second) {
        // loadSkinData already ran checkSkinTree, so these indices are in range and each child is
        // linked only once.
        bones[size_t(entry.first)]->children.push_back(bones[size_t(child)]);
        owned[size_t(child)] = true;
      }
    // checkSkinTree made it a forest: the root's tree is kept, other top bones go.
    for (size_t i = 0; i < total; ++i)
      if (!owned[i] && int(i) != skin.rootIndex) delete bones[i];
    nodedatas.skeleton.push_back(bones[size_t(skin.rootIndex)]);
    model->bones = skin.skinBoneNames;
    model->inverseBindPoses = skin.inverseBindPoses;
  }
  nodedatas.nodes.push_back(node);
}

// stride / 4 turns bytes into floats. A zero or negative stride makes every index read the first
// vertex.
AABB Bundle3D::calculateAABB(const std::vector<float>& vertices, int stride,
                             const std::vector<uint16_t>& indices) {
  AABB aabb;
  const size_t floatsPerVertex = stride > 0 ? static_cast<size_t>(stride / 4) : 0;
  for (uint16_t index : indices) {
    const size_t first = index * floatsPerVertex;
    if (first + 3 > vertices.size()) continue;
    const Vec3 point(vertices[first], vertices[first + 1], vertices[first + 2]);
    aabb.updateMinMax(&point, 1);
  }
  return aabb;
}

// Words not in the table give 0. "CLAMP" gives the same value that diffuseTexture uses.
unsigned int Bundle3D::parseGLType(const std::string& str) {
  static const std::map<std::string, unsigned int> kTypes = {
      {"GL_BYTE", 5120},         {"GL_UNSIGNED_BYTE", 5121}, {"GL_SHORT", 5122},
      {"GL_UNSIGNED_SHORT", 5123}, {"GL_INT", 5124},         {"GL_UNSIGNED_INT", 5125},
      {"GL_FLOAT", 5126},        {"REPEAT", 10497},          {"CLAMP", 33071}};
  const auto it = kTypes.find(str);
  return it == kTypes.end() ? 0 : it->second;
}

// The result is the word's position in the list; for example, VERTEX_ATTRIB_NORMAL gives 6.
// Unknown words give -1, which checkMesh still accepts.
int Bundle3D::parseGLProgramAttribute(const std::string& str) {
  static const char* const kAttributes[] = {
      "VERTEX_ATTRIB_POSITION",   "VERTEX_ATTRIB_COLOR",     "VERTEX_ATTRIB_TEX_COORD",
      "VERTEX_ATTRIB_TEX_COORD1", "VERTEX_ATTRIB_TEX_COORD2", "VERTEX_ATTRIB_TEX_COORD3",
      "VERTEX_ATTRIB_NORMAL",     "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX"};
  for (int i = 0; i < 9; ++i)
    if (str == kAttributes[i]) return i;
  return -1;
}

// Words must match exactly, including case; anything else is Unrecognized.
NTextureData::Usage Bundle3D::parseGLTextureType(const std::string& str) {
  using U = NTextureData::Usage;
  static const std::map<std::string, U> kUsages = {
      {"AMBIENT", U::Ambient},       {"BUMP", U::Bump},           {"DIFFUSE", U::Diffuse},
      {"EMISSIVE", U::Emissive},     {"NONE", U::None},           {"NORMAL", U::Normal},
      {"REFLECTION", U::Reflection}, {"SHININESS", U::Shininess}, {"SPECULAR", U::Specular},
      {"TRANSPARENCY", U::Transparency}};
  const auto it = kUsages.find(str);
  return it == kUsages.end() ? U::Unrecognized : it->second;
}

// Paths of four characters or fewer are refused before any file is read. OBJ files go to loadObj
// and leave the bundle unused. For other files, a failed load leaves the mesh list, and so the
// result, empty.
std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path) {
  std::vector<Vec3> points;
  if (path.size() <= 4) return points;
  Bundle3D* bundle = createBundle();
  if (!bundle) return points;
  MeshDatas meshes;
  if (FileUtils::getInstance()->getFileExtension(path) == ".obj") {
    MaterialDatas materials;
    NodeDatas nodes;
    loadObj(meshes, materials, nodes, path, nullptr);
  } else if (bundle->load(path)) {
    bundle->loadMeshDatas(meshes);
  }
  // The mesh data belongs to the local meshes, not to the bundle, so the bundle can be destroyed
  // before the points are read.
  destroyBundle(bundle);
  for (const MeshData* mesh : meshes.meshDatas) {
    const size_t floatsPerVertex = size_t(mesh->getPerVertexSize() / 4);
    for (const auto& indices : mesh->partIndices)
      for (uint16_t index : indices) {
        // A position is the first three floats of each vertex. Indices past the data are skipped,
        // as in calculateAABB.
        const size_t first = index * floatsPerVertex;
        if (first + 3 > mesh->vertices.size()) continue;
        points.emplace_back(mesh->vertices[first], mesh->vertices[first + 1], mesh->vertices[first + 2]);
      }
  }
  return points;
}

}  // namespace kite
