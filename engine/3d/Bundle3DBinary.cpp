// The binary model format: header, section table and section readers. Every
// count is checked against the bytes left before anything is read or
// allocated for it.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "3d/Bundle3D.h"
#include "foundation/FileUtils.h"

namespace kite {

namespace {

// Section type numbers that seekToFirstType matches against each table entry's type field.
constexpr uint32_t KT_SECTION_NODES = 2;
constexpr uint32_t KT_SECTION_ANIMATIONS = 3;
constexpr uint32_t KT_SECTION_MATERIALS = 16;
constexpr uint32_t KT_SECTION_MESHES = 34;
constexpr uint32_t KT_SECTION_SKIN = 36;

// Fewest bytes a node record takes: id count, flag, matrix, part and child counts.
constexpr int64_t KT_MIN_NODE_BYTES = 4 + 1 + 64 + 4 + 4;

// A matrix is sixteen 4-byte floats read straight into m->m; a short read fails the whole call.
bool readBinaryMatrix(BundleReader& reader, Mat4* m) { return reader.readExact(m->m, 4, 16); }

}  // namespace

// Clears any earlier file first. The Data is moved onto the heap so its bytes outlive this call
// while _reader points into them. The header is a 4-byte magic, two version bytes, an entry count,
// and then an id string, a type and an offset for each entry. Any failure calls clear again, so no
// partial table is left.
bool Bundle3D::loadBinary(const std::string& path) {
  clear();
  Data data = FileUtils::getInstance()->getDataFromFile(path);
  if (data.isNull()) return false;
  _binaryData.reset(new (std::nothrow) Data(std::move(data)));
  if (!_binaryData) return false;
  _reader.init(reinterpret_cast<char*>(_binaryData->getBytes()), long(_binaryData->getSize()));

  char magic[4];
  uint8_t version[2];
  uint32_t count = 0;
  // An entry takes at least its id count, type and offset.
  bool ok = _reader.readExact(magic, 1, 4) && memcmp(magic, "K3B\0", 4) == 0 &&
            _reader.readExact(version, 1, 2) && _reader.readCount(&count, 12);
  if (ok) {
    char text[16];
    // Version bytes 0 and 3 give "0.3"; the largest, "255.255", still fits the buffer.
    snprintf(text, sizeof(text), "%d.%d", version[0], version[1]);
    _version = text;
    // With nothrow new, a failed allocation fails the load instead of throwing, and
    // _referenceCount stays 0.
    _references.reset(new (std::nothrow) BundleReference[count]);
    ok = _references != nullptr;
    _referenceCount = ok ? count : 0;
  }
  for (uint32_t i = 0; ok && i < count; ++i) {
    BundleReference& ref = _references[i];
    // Entries with empty ids are refused, so each entry has a name that can be matched.
    ok = _reader.readCheckedString(&ref.id) && !ref.id.empty() && _reader.read(&ref.type) &&
         _reader.read(&ref.offset);
  }
  if (!ok) clear();
  return ok;
}

// Only the first entry of the type, and of the id when one is given, is tried. If seeking to its
// offset fails, the result is null and later matches are not tried. On success the reader sits at
// the start of the section.
BundleReference* Bundle3D::seekToFirstType(unsigned int type, const std::string& id) {
  for (uint32_t i = 0; i < _referenceCount; ++i) {
    BundleReference& ref = _references[i];
    if (ref.type != type || (!id.empty() && ref.id != id)) continue;
    return _reader.seek(long(ref.offset), 0) ? &ref : nullptr;
  }
  return nullptr;
}

// The 0.1 and 0.2 layout holds one mesh: attributes as usage and size numbers, one float array and
// one index list. readCount checks 8 bytes per attribute, 4 per float and 2 per index against the
// bytes left.
bool Bundle3D::loadMeshDatasBinary_0_1(MeshDatas& meshdatas) {
  if (!seekToFirstType(KT_SECTION_MESHES)) return false;
  std::unique_ptr<MeshData> mesh(new MeshData());
  uint32_t attributeCount = 0;
  if (!_reader.readCount(&attributeCount, 8) || attributeCount < 1 ||
      attributeCount > uint32_t(KT_MAX_ATTRIBUTES))
    return false;
  for (uint32_t i = 0; i < attributeCount; ++i) {
    uint32_t usage = 0, size = 0;
    if (!_reader.read(&usage) || !_reader.read(&size)) return false;
    // Usages 0 to 5 map through this table, 6 to 15 keep their number, and anything above 15
    // becomes 16, which checkMesh refuses. A size over 4 becomes 0 and is refused the same way.
    static const uint32_t kUsage[] = {0, 1, 2, 6, 7, 8};
    MeshVertexAttrib attrib;
    attrib.size = int32_t(size > 4 ? 0 : size);
    attrib.type = 5126;
    attrib.vertexAttrib = usage < 6 ? int32_t(kUsage[usage]) : (usage > 15 ? 16 : int32_t(usage));
    attrib.attribSizeBytes = attrib.size * 4;
    mesh->attributes.push_back(attrib);
  }
  uint32_t floatCount = 0, indexCount = 0;
  if (!_reader.readCount(&floatCount, 4) || floatCount < 1) return false;
  mesh->vertexFloatCount = int32_t(floatCount);
  if (!_reader.readArray(&mesh->vertices, floatCount) || !_reader.readCount(&indexCount, 2))
    return false;
  mesh->partIndices.resize(1);
  // checkMesh runs before the box is computed, so every index reaches real vertex data.
  if (!_reader.readArray(&mesh->partIndices[0], indexCount) || !checkMesh(*mesh)) return false;
  mesh->partAABBs.push_back(calculateAABB(mesh->vertices, mesh->getPerVertexSize(), mesh->partIndices[0]));
  // The unique_ptr frees the mesh on every early return; ownership passes to meshdatas only here.
  meshdatas.meshDatas.push_back(mesh.release());
  return true;
}

// Layouts after 0.2 store a mesh count, then named attributes, floats and id-tagged parts for each
// mesh. Any failure drops every mesh read so far, not only the current one.
bool Bundle3D::loadMeshDatasBinary(MeshDatas& meshdatas) {
  if (!seekToFirstType(KT_SECTION_MESHES)) return false;
  uint32_t meshCount = 0;
  if (!_reader.read(&meshCount)) return false;
  // Versions 0.3 to 0.5 store no part boxes; for them the boxes are computed from the vertices
  // after checkMesh.
  const bool readsBoxes = !versionIsOneOf({"0.3", "0.4", "0.5"});
  for (uint32_t m = 0; m < meshCount; ++m) {
    std::unique_ptr<MeshData> mesh(new MeshData());
    bool ok = true;
    uint32_t attributeCount = 0;
    ok = _reader.readCount(&attributeCount, 12) && attributeCount >= 1 &&
         attributeCount <= uint32_t(KT_MAX_ATTRIBUTES);
    mesh->attributeCount = int32_t(attributeCount);
    for (uint32_t i = 0; ok && i < attributeCount; ++i) {
      uint32_t size = 0;
      std::string type, attribute;
      ok = _reader.read(&size) && _reader.readCheckedString(&type) &&
           _reader.readCheckedString(&attribute);
      MeshVertexAttrib attrib;
      attrib.size = int32_t(size > 4 ? 0 : size);
      attrib.type = parseGLType(type);
      attrib.vertexAttrib = parseGLProgramAttribute(attribute);
      attrib.attribSizeBytes = attrib.size * 4;
      mesh->attributes.push_back(attrib);
    }
    uint32_t floatCount = 0;
    ok = ok && _reader.readCount(&floatCount, 4) && floatCount >= 1 &&
         _reader.readArray(&mesh->vertices, floatCount);
    uint32_t partCount = 1;
    // If the part count cannot be read, it stays 1.
    if (ok && !_reader.read(&partCount)) partCount = 1;
    // A part takes at least its id count and index count.
    ok = ok && uint64_t(partCount) * 8 <= uint64_t(_reader.remaining());
    for (uint32_t p = 0; ok && p < partCount; ++p) {
      std::string id;
      uint32_t indexCount = 0;
      std::vector<uint16_t> indices;
      ok = _reader.readCheckedString(&id) && _reader.readCount(&indexCount, 2) &&
           _reader.readArray(&indices, indexCount);
      if (!ok) break;
      mesh->partIds.push_back(id);
      mesh->partIndices.push_back(std::move(indices));
      // partCount tracks the number of parts read so far.
      mesh->partCount = int32_t(mesh->partIndices.size());
      if (readsBoxes) {
        float box[6] = {0, 0, 0, 0, 0, 0};
        ok = _reader.readExact(box, 4, 6);
        mesh->partAABBs.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
      }
    }
    // Indices are checked against the vertex count before any box is computed or the mesh is kept.
    ok = ok && checkMesh(*mesh);
    if (!ok) {
      meshdatas.resetData();
      return false;
    }
    if (!readsBoxes)
      for (const auto& indices : mesh->partIndices)
        mesh->partAABBs.push_back(calculateAABB(mesh->vertices, mesh->getPerVertexSize(), indices));
    meshdatas.meshDatas.push_back(mesh.release());
  }
  return true;
}

// The 0.1 layout has one material with one diffuse texture named by a single path; an empty path
// fails.
bool Bundle3D::loadMaterialsBinary_0_1(MaterialDatas& materialdatas) {
  if (!seekToFirstType(KT_SECTION_MATERIALS)) return false;
  std::string path;
  if (!_reader.readCheckedString(&path) || path.empty()) return false;
  NMaterialData material;
  material.textures.push_back(diffuseTexture(texturePath(_modelDirectory, path)));
  materialdatas.materials.push_back(material);
  return true;
}

// The 0.2 layout has a count, 1 when it cannot be read, then one path per material. An empty path
// ends the list with success and keeps the materials read so far.
bool Bundle3D::loadMaterialsBinary_0_2(MaterialDatas& materialdatas) {
  if (!seekToFirstType(KT_SECTION_MATERIALS)) return false;
  uint32_t count = 1;
  if (!_reader.read(&count)) count = 1;
  for (uint32_t i = 0; i < count; ++i) {
    std::string path;
    if (!_reader.readCheckedString(&path)) return false;
    if (path.empty()) break;
    NMaterialData material;
    material.textures.push_back(diffuseTexture(texturePath(_modelDirectory, path)));
    materialdatas.materials.push_back(material);
  }
  return true;
}

// The full layout stores, per material, an id, 14 floats that are read and dropped, and its
// textures. Each texture has an id, a filename, 4 dropped floats and three words for usage and
// wrap modes. An empty texture id or filename fails the call but leaves earlier materials in
// materialdatas.
bool Bundle3D::loadMaterialsBinary(MaterialDatas& materialdatas) {
  if (!seekToFirstType(KT_SECTION_MATERIALS)) return false;
  uint32_t count = 1;
  if (!_reader.read(&count)) count = 1;
  for (uint32_t i = 0; i < count; ++i) {
    NMaterialData material;
    float unused[14];
    uint32_t textureCount = 1;
    if (!_reader.readCheckedString(&material.id) || !_reader.readExact(unused, 4, 14)) return false;
    if (!_reader.read(&textureCount)) textureCount = 1;
    for (uint32_t t = 0; t < textureCount; ++t) {
      std::string id, filename, usage, wrapS, wrapT;
      if (!_reader.readCheckedString(&id) || id.empty() || !_reader.readCheckedString(&filename) ||
          filename.empty() || !_reader.readExact(unused, 4, 4) || !_reader.readCheckedString(&usage) ||
          !_reader.readCheckedString(&wrapS) || !_reader.readCheckedString(&wrapT))
        return false;
      material.textures.push_back(namedTexture(filename, usage, wrapS, wrapT));
      // namedTexture does not take the id, so the id is set on the copy just pushed.
      material.textures.back().id = id;
    }
    materialdatas.materials.push_back(material);
  }
  return true;
}

// A file with exactly one top node reads it as a single sprite, which keepsTransform uses for old
// versions. Reading stops once fewer bytes remain than the smallest node record, 77 bytes. A node
// that fails to parse is dropped and reading goes on, but a tree that is too deep fails the whole
// call.
bool Bundle3D::loadNodesBinary(NodeDatas& nodedatas) {
  if (!seekToFirstType(KT_SECTION_NODES)) return false;
  uint32_t count = 0;
  if (!_reader.read(&count)) return false;
  // Reset on each call, because parseNodeBinary only ever sets it.
  _treeTooDeep = false;
  for (uint32_t i = 0; i < count && _reader.remaining() >= KT_MIN_NODE_BYTES; ++i) {
    bool skeleton = false;
    NodeData* node = parseNodesRecursivelyBinary(skeleton, count == 1);
    if (_treeTooDeep) {
      delete node;
      return false;
    }
    if (!node) continue;
    (skeleton ? nodedatas.skeleton : nodedatas.nodes).push_back(node);
  }
  return true;
}

// Top nodes start at depth 1, so KT_MAX_TREE_DEPTH levels are allowed.
NodeData* Bundle3D::parseNodesRecursivelyBinary(bool& skeleton, bool singleSprite) {
  return parseNodeBinary(skeleton, singleSprite, 1);
}

// A record holds an id, a skeleton flag, a matrix, model parts and children. A set flag on any
// node in the tree marks its top node as skeleton through the shared reference. On a read failure,
// the unique_ptrs free the node along with any finished parts and children.
NodeData* Bundle3D::parseNodeBinary(bool& skeleton, bool singleSprite, int depth) {
  if (depth > KT_MAX_TREE_DEPTH) {
    _treeTooDeep = true;
    return nullptr;
  }
  std::unique_ptr<NodeData> node(new NodeData());
  uint8_t flag = 0;
  uint32_t partCount = 0;
  if (!_reader.readCheckedString(&node->id) || !_reader.read(&flag) ||
      !readBinaryMatrix(_reader, &node->transform) || !_reader.read(&partCount))
    return nullptr;
  if (flag) skeleton = true;
  bool skinned = false;
  for (uint32_t p = 0; p < partCount; ++p) {
    std::unique_ptr<ModelData> model(new ModelData());
    uint32_t boneCount = 0, listCount = 0;
    if (!_reader.readCheckedString(&model->meshPartId) || model->meshPartId.empty() ||
        !_reader.readCheckedString(&model->materialId) || model->materialId.empty() ||
        !_reader.read(&boneCount))
      return nullptr;
    for (uint32_t b = 0; b < boneCount; ++b) {
      std::string name;
      Mat4 pose;
      if (!_reader.readCheckedString(&name) || !readBinaryMatrix(_reader, &pose)) return nullptr;
      model->bones.push_back(name);
      model->inverseBindPoses.push_back(pose);
    }
    if (boneCount > 0) skinned = true;
    if (!_reader.read(&listCount)) return nullptr;
    // Each part's value lists are skipped unread. readCount first checks that valueCount 4-byte
    // values fit in the bytes left, then the seek moves past them.
    for (uint32_t l = 0; l < listCount; ++l) {
      uint32_t valueCount = 0;
      if (!_reader.readCount(&valueCount, 4)) return nullptr;
      _reader.seek(long(valueCount) * 4, 1);
    }
    node->modelDatas.push_back(model.release());
  }
  // Depends on skinned from the parts just read, so the parts must be read first.
  if (!keepsTransform(skinned, singleSprite)) node->transform = Mat4::IDENTITY;
  uint32_t childCount = 0;
  if (!_reader.read(&childCount)) return nullptr;
  for (uint32_t c = 0; c < childCount && _reader.remaining() >= KT_MIN_NODE_BYTES; ++c) {
    // A child that fails to parse is dropped and its siblings are still read. A child that is too
    // deep ends every level up to loadNodesBinary.
    NodeData* child = parseNodeBinary(skeleton, singleSprite, depth + 1);
    if (_treeTooDeep) {
      delete child;
      return nullptr;
    }
    if (child) node->children.push_back(child);
  }
  return node.release();
}

// The skin section holds a first name and matrix that are not kept, then the skin bones with their
// inverse bind poses, then the root bone and its links. Every skin bone keeps the identity origin
// until a root or link record names it.
bool Bundle3D::loadSkinDataBinary(SkinData* skindata) {
  if (!seekToFirstType(KT_SECTION_SKIN)) return false;
  std::string name;
  Mat4 matrix;
  uint32_t boneCount = 0;
  // A skin bone takes at least its name count and matrix.
  if (!_reader.readCheckedString(&name) || !readBinaryMatrix(_reader, &matrix) ||
      !_reader.readCount(&boneCount, 68) || boneCount < 1)
    return false;
  for (uint32_t i = 0; i < boneCount; ++i) {
    if (!_reader.readCheckedString(&name) || !readBinaryMatrix(_reader, &matrix)) return false;
    skindata->skinBoneNames.push_back(name);
    skindata->inverseBindPoses.push_back(matrix);
  }
  skindata->skinBoneOrigins.assign(boneCount, Mat4::IDENTITY);

  uint32_t linkCount = 0;
  if (!_reader.readCheckedString(&name) || !readBinaryMatrix(_reader, &matrix) ||
      !_reader.read(&linkCount))
    return false;
  setBoneOrigin(skindata, name, matrix);
  // The root may be a skin bone or a new node bone; setBoneOrigin has already added it by name.
  skindata->rootIndex = skindata->getBoneNameIndex(name);
  for (uint32_t i = 0; i < linkCount; ++i) {
    std::string parent;
    if (!_reader.readCheckedString(&name) || !_reader.readCheckedString(&parent) ||
        !readBinaryMatrix(_reader, &matrix))
      return false;
    setBoneOrigin(skindata, name, matrix);
    // A parent may be named before it appears as a link, so addParentBone makes it a node bone
    // now. setBoneOrigin above added the child, so its index is found. Links are not checked here;
    // loadSkinData runs checkSkinTree on the result.
    const int parentIndex = addParentBone(skindata, parent);
    skindata->boneChildren[parentIndex].push_back(skindata->getBoneNameIndex(name));
  }
  return true;
}

// Versions 0.1 to 0.4 take the first animation section. Later versions look for id plus
// "animation", so "walk" looks for "walkanimation"; with an empty id they take the first section.
bool Bundle3D::loadAnimationDataBinary(const std::string& id, Animation3DData* animationdata) {
  const bool firstOfType = versionIsOneOf({"0.1", "0.2", "0.3", "0.4"});
  if (!seekToFirstType(KT_SECTION_ANIMATIONS, firstOfType || id.empty() ? "" : id + "animation"))
    return false;
  uint32_t animationCount = 1;
  // Only versions 0.3 and 0.4 store an animation count; the others hold one animation per section.
  if (versionIsOneOf({"0.3", "0.4"}) && !_reader.read(&animationCount)) return false;
  const bool hasFlags = !versionIsOneOf({"0.1", "0.2", "0.3"});
  // Fewest bytes of a key: its time and flag, or all three values without flags.
  const size_t keyBytes = hasFlags ? 5 : 4 + 40;
  // Each animation read replaces the one before. The first whose name equals id is returned, or
  // the first one when id is empty.
  for (uint32_t a = 0; a < animationCount; ++a) {
    animationdata->resetData();
    std::string name;
    uint32_t boneCount = 0;
    bool ok = _reader.readCheckedString(&name) && _reader.read(&animationdata->length) &&
              _reader.read(&boneCount);
    for (uint32_t b = 0; ok && b < boneCount; ++b) {
      std::string bone;
      uint32_t keyCount = 0;
      // keyBytes is 5 with flags and 44 without, so with 440 bytes left a bone without flags can
      // claim at most 10 keys.
      ok = _reader.readCheckedString(&bone) && _reader.readCount(&keyCount, keyBytes);
      if (!ok) break;
      auto& translations = animationdata->translationKeys[bone];
      auto& rotations = animationdata->rotationKeys[bone];
      auto& scales = animationdata->scaleKeys[bone];
      translations.reserve(keyCount);
      rotations.reserve(keyCount);
      scales.reserve(keyCount);
      for (uint32_t k = 0; ok && k < keyCount; ++k) {
        float time = 0;
        // Without flags, the default 7 reads all three values in the order rotation, scale,
        // translation. With flags, bits 1, 2 and 4 choose which values follow the time.
        uint8_t flag = 7;
        ok = _reader.read(&time) && (!hasFlags || _reader.read(&flag));
        if (ok && (flag & 1)) {
          float q[4];
          ok = _reader.readExact(q, 4, 4);
          if (ok) rotations.emplace_back(time, Quaternion(q[0], q[1], q[2], q[3]));
        }
        if (ok && (flag & 2)) {
          float v[3];
          ok = _reader.readExact(v, 4, 3);
          if (ok) scales.emplace_back(time, Vec3(v[0], v[1], v[2]));
        }
        if (ok && (flag & 4)) {
          float v[3];
          ok = _reader.readExact(v, 4, 3);
          if (ok) translations.emplace_back(time, Vec3(v[0], v[1], v[2]));
        }
      }
    }
    if (!ok) break;
    if (id.empty() || id == name) return true;
  }
  // When no animation matches or a read fails, the output is left empty.
  animationdata->resetData();
  return false;
}

}  // namespace kite
