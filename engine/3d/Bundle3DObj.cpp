// OBJ models through tinyobjloader. The library gives one attribute array and
// separate position, normal and texcoord indices per corner; each shape is
// turned into parallel per-vertex arrays (one vertex per distinct triple, in
// first-use order) with 16-bit indices, one part per material.
#include <array>
#include <map>
#include <sstream>
#include <unordered_map>

#include <tiny_obj_loader.h>

#include "3d/Bundle3D.h"
#include "foundation/FileUtils.h"

namespace kite {

namespace {

// Material libraries come through FileUtils; a name that leaves the model's
// folder, or a library that cannot be read, fails the load.
class ObjLibraryReader : public tinyobj::MaterialReader {
 public:
  // basePath is prepended unchanged, so it must end with its separator, as loadObj's derived path
  // does.
  explicit ObjLibraryReader(std::string basePath) : _basePath(std::move(basePath)) {}
  bool operator()(const std::string& matId, std::vector<tinyobj::material_t>* materials,
                  std::map<std::string, int>* matMap, std::string* warn, std::string* err) override {
    std::string text;
    // Names that fail isContainedRelativePath are never read, leaving text empty.
    if (FileUtils::isContainedRelativePath(matId))
      text = FileUtils::getInstance()->getStringFromFile(_basePath + matId);
    // An empty library, whether unreadable or refused, sets failed, which loadObj checks after
    // LoadObj returns.
    if (text.empty()) {
      failed = true;
      return false;
    }
    std::istringstream in(text);
    // Problems in the library text go to warn and err; loadObj fails on a non-empty err.
    tinyobj::LoadMtl(matMap, materials, &in, warn, err);
    return true;
  }
  bool failed = false;

 private:
  std::string _basePath;
};

// Mixes a corner's position, normal and texcoord indices; the map still compares full keys, so
// collisions cost only lookup time.
struct ObjCornerHash {
  size_t operator()(const std::array<int, 3>& k) const {
    return std::hash<uint64_t>()((uint64_t(uint32_t(k[0])) << 32) ^ (uint64_t(uint32_t(k[1])) << 16) ^
                                 uint64_t(uint32_t(k[2])));
  }
};

// One shape's mesh and parts; false when a corner indexes past the arrays or
// the shape has more vertices than 16-bit indices reach.
bool buildObjShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, MeshData* mesh,
                   std::map<int, std::vector<uint16_t>>* groups) {
  const auto& corners = shape.mesh.indices;
  const int positions = int(attrib.vertices.size() / 3);
  const int normals = int(attrib.normals.size() / 3);
  const int texcoords = int(attrib.texcoords.size() / 2);
  // Normals and texcoords are used only if every corner has one; an empty shape gets positions
  // only.
  bool hasNormals = !corners.empty(), hasTexcoords = !corners.empty();
  for (const tinyobj::index_t& c : corners) {
    // Negative normal or texcoord indices pass this check and mark that attribute absent; only
    // positions must always be present.
    if (c.vertex_index < 0 || c.vertex_index >= positions || c.normal_index >= normals ||
        c.texcoord_index >= texcoords)
      return false;
    hasNormals = hasNormals && c.normal_index >= 0;
    hasTexcoords = hasTexcoords && c.texcoord_index >= 0;
  }
  auto addAttrib = [mesh](int size, int index) {
    MeshVertexAttrib a;
    a.size = size;
    a.type = 5126;  // GL_FLOAT
    a.vertexAttrib = index;
    a.attribSizeBytes = size * 4;
    mesh->attributes.push_back(a);
  };
  // Position is always first, then normals, then texcoords, the order floats are appended below;
  // with all three a vertex is 8 floats, 32 bytes.
  addAttrib(3, 0);
  if (hasNormals) addAttrib(3, 6);
  if (hasTexcoords) addAttrib(2, 2);

  std::unordered_map<std::array<int, 3>, uint16_t, ObjCornerHash> vertexOf;
  std::vector<uint16_t> indices;
  indices.reserve(corners.size());
  for (const tinyobj::index_t& c : corners) {
    // Unused components key as -1, so corners differing only in an unused normal or texcoord share
    // one vertex.
    const std::array<int, 3> key = {c.vertex_index, hasNormals ? c.normal_index : -1,
                                    hasTexcoords ? c.texcoord_index : -1};
    const auto found = vertexOf.find(key);
    if (found != vertexOf.end()) {
      indices.push_back(found->second);
      continue;
    }
    // Checked before a new index is taken, so a shape whose distinct corners exceed
    // KT_MAX_VERTICES fails whole.
    if (vertexOf.size() >= size_t(Bundle3D::KT_MAX_VERTICES)) return false;
    const uint16_t index = uint16_t(vertexOf.size());
    vertexOf.emplace(key, index);
    indices.push_back(index);
    const float* p = &attrib.vertices[size_t(c.vertex_index) * 3];
    mesh->vertices.insert(mesh->vertices.end(), p, p + 3);
    if (hasNormals) {
      const float* n = &attrib.normals[size_t(c.normal_index) * 3];
      mesh->vertices.insert(mesh->vertices.end(), n, n + 3);
    }
    if (hasTexcoords) {
      const float* t = &attrib.texcoords[size_t(c.texcoord_index) * 2];
      mesh->vertices.insert(mesh->vertices.end(), t, t + 2);
    }
  }
  // Faces are triangles after triangulation; any other face is left out.
  size_t first = 0;
  // first marks where each face's corners start in indices, advancing by every face's count, kept
  // or not.
  for (size_t f = 0; f < shape.mesh.num_face_vertices.size() && first < indices.size(); ++f) {
    const size_t count = shape.mesh.num_face_vertices[f];
    if (count == 3 && first + 3 <= indices.size()) {
      // Example: faces with materials 2, -1, 2 give group -1 holding the second triangle, then
      // group 2 holding the first and third, since the map orders by id.
      int material = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
      if (material < -1) material = -1;
      auto& group = (*groups)[material];
      group.insert(group.end(), indices.begin() + long(first), indices.begin() + long(first + 3));
    }
    first += count;
  }
  return true;
}

}  // namespace

bool Bundle3D::loadObj(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                       const std::string& fullPath, const char* mtlBasePath) {
  // All three outputs start empty, and any failure after parsing empties them again.
  meshdatas.resetData();
  materialdatas.resetData();
  nodedatas.resetData();

  std::string basePath;
  if (mtlBasePath) {
    basePath = mtlBasePath;
  } else {
    // Without mtlBasePath, libraries resolve against the file's folder: "models/car/car.obj" gives
    // "models/car/".
    const size_t sep = fullPath.find_last_of("\\/");
    if (sep != std::string::npos) basePath = fullPath.substr(0, sep + 1);
  }
  const std::string text = FileUtils::getInstance()->getStringFromFile(fullPath);
  if (text.empty()) return false;
  std::istringstream in(text);
  ObjLibraryReader libraries(basePath);
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  // The final true asks tinyobj to triangulate faces.
  const bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &libraries, true);
  if (!ok || !err.empty() || libraries.failed) return false;

  // The texture folder splits on '/' only, unlike basePath above.
  const size_t slash = fullPath.find_last_of('/');
  const std::string textureDir = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
  for (size_t i = 0; i < materials.size(); ++i) {
    NMaterialData material;
    // A material's id is its index, matching the integer group keys that become materialId below.
    material.id = std::to_string(i);
    material.textures.push_back(diffuseTexture(texturePath(textureDir, materials[i].diffuse_texname)));
    materialdatas.materials.push_back(material);
  }

  // partCounter runs across all shapes, so part ids are unique in the model: a first shape with
  // two parts gets "0" and "1", the next starts at "2".
  int partCounter = 0;
  for (const tinyobj::shape_t& shape : shapes) {
    std::unique_ptr<MeshData> mesh(new MeshData());
    std::map<int, std::vector<uint16_t>> groups;
    if (!buildObjShape(attrib, shape, mesh.get(), &groups)) {
      meshdatas.resetData();
      materialdatas.resetData();
      nodedatas.resetData();
      return false;
    }
    NodeData* node = new NodeData();
    node->id = shape.name;
    for (auto& group : groups) {
      const std::string partId = std::to_string(partCounter++);
      // The box is computed before the group's indices are moved out.
      mesh->partAABBs.push_back(calculateAABB(mesh->vertices, mesh->getPerVertexSize(), group.second));
      mesh->partIndices.push_back(std::move(group.second));
      mesh->partIds.push_back(partId);
      ModelData* model = new ModelData();
      model->meshPartId = partId;
      // Faces with no material (-1) give a part whose materialId stays empty.
      if (group.first >= 0) model->materialId = std::to_string(group.first);
      node->modelDatas.push_back(model);
    }
    nodedatas.nodes.push_back(node);
    meshdatas.meshDatas.push_back(mesh.release());
  }
  return true;
}

}  // namespace kite
