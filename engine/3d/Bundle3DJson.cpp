// The JSON model format, parsed in place and iteratively. Every member read
// is type-checked: a missing or mistyped one fails the operation.
#include <cstring>
#include <new>

#include "3d/Bundle3D.h"
#include "foundation/FileUtils.h"

namespace kite {

namespace {

using JValue = rapidjson::Value;

// Every reader below goes through here, so a value that is not an object, such as a number where
// an object is expected, reads as if the member were absent and the caller fails or skips.
const JValue* jsonMember(const JValue& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  const auto it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

// Copies by the stored length rather than up to the first zero byte, so a string holding an
// embedded null keeps its full text.
bool jsonString(const JValue& object, const char* key, std::string* out) {
  const JValue* v = jsonMember(object, key);
  if (!v || !v->IsString()) return false;
  out->assign(v->GetString(), v->GetStringLength());
  return true;
}

const JValue* jsonArray(const JValue& object, const char* key) {
  const JValue* v = jsonMember(object, key);
  return v && v->IsArray() ? v : nullptr;
}

// An optional array: absent is fine (null), present must be an array.
bool jsonOptionalArray(const JValue& object, const char* key, const JValue** out) {
  // Example: a missing "children" gives null and true, "children": [] gives the array and true,
  // and "children": 5 gives null and false.
  const JValue* v = jsonMember(object, key);
  *out = v && v->IsArray() ? v : nullptr;
  return !v || v->IsArray();
}

// Any JSON number passes, integers included, because GetDouble converts them; the double is then
// narrowed to float.
bool jsonFloat(const JValue& object, const char* key, float* out) {
  const JValue* v = jsonMember(object, key);
  if (!v || !v->IsNumber()) return false;
  *out = float(v->GetDouble());
  return true;
}

// IsInt64 is false for a number written with a fraction or exponent, so "size": 3.0 fails here
// although its value is whole.
bool jsonInteger(const JValue& object, const char* key, int64_t* out) {
  const JValue* v = jsonMember(object, key);
  if (!v || !v->IsInt64()) return false;
  *out = v->GetInt64();
  return true;
}

// Up to 16 numbers over the identity; a missing member is the identity.
bool jsonMatrix(const JValue& object, const char* key, Mat4* out) {
  *out = Mat4::IDENTITY;
  // Example: twelve numbers fill m[0] to m[11] and leave m[12] to m[15] at the identity's 0, 0, 0,
  // 1; more than sixteen numbers fail.
  const JValue* v = jsonMember(object, key);
  if (!v) return true;
  if (!v->IsArray() || v->Size() > 16) return false;
  for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
    if (!(*v)[i].IsNumber()) return false;
    out->m[i] = float((*v)[i].GetDouble());
  }
  return true;
}

// Exactly n numbers.
bool jsonFloats(const JValue& array, rapidjson::SizeType n, float* out) {
  // Any length other than n fails, so a rotation given with three numbers is rejected rather than
  // padded.
  if (!array.IsArray() || array.Size() != n) return false;
  for (rapidjson::SizeType i = 0; i < n; ++i) {
    if (!array[i].IsNumber()) return false;
    out[i] = float(array[i].GetDouble());
  }
  return true;
}

bool jsonIndices(const JValue& array, std::vector<uint16_t>* out) {
  // Appends to what out already holds; both callers pass an empty list.
  out->reserve(array.Size());
  for (const JValue& v : array.GetArray()) {
    if (!v.IsInt64()) return false;
    out->push_back(uint16_t(v.GetInt64()));  // indices are 16-bit
  }
  return true;
}

bool jsonAttributes(const JValue& mesh, MeshData* data) {
  const JValue* attributes = jsonArray(mesh, "attributes");
  // The attributes must be an array of at most KT_MAX_ATTRIBUTES entries; an empty array passes
  // here and is left to the caller's checks.
  if (!attributes || attributes->Size() > rapidjson::SizeType(Bundle3D::KT_MAX_ATTRIBUTES)) return false;
  for (const JValue& a : attributes->GetArray()) {
    int64_t size = 0;
    std::string type, attribute;
    if (!jsonInteger(a, "size", &size) || !jsonString(a, "type", &type) ||
        !jsonString(a, "attribute", &attribute) || size < 1 || size > 4)
      return false;
    MeshVertexAttrib attrib;
    attrib.size = int32_t(size);
    attrib.type = Bundle3D::parseGLType(type);
    attrib.vertexAttrib = Bundle3D::parseGLProgramAttribute(attribute);
    // Every component counts as 4 bytes whatever type was parsed, so a size 3 attribute adds 12
    // bytes to getPerVertexSize.
    attrib.attribSizeBytes = attrib.size * 4;
    data->attributes.push_back(attrib);
  }
  data->attributeCount = int32_t(data->attributes.size());
  return true;
}

// On a non-number the floats read so far stay in out; both callers then drop the whole mesh.
bool jsonVertices(const JValue& array, std::vector<float>* out) {
  out->reserve(array.Size());
  for (const JValue& v : array.GetArray()) {
    if (!v.IsNumber()) return false;
    out->push_back(float(v.GetDouble()));
  }
  return true;
}

}  // namespace

bool Bundle3D::loadJson(const std::string& path) {
  // Clearing first means a failed load leaves nothing from an earlier file.
  clear();
  const Data data = FileUtils::getInstance()->getDataFromFile(path);
  if (data.isNull()) return false;
  const size_t size = size_t(data.getSize());
  // ParseInsitu rewrites this buffer and the document's strings point into it, so the copy lives
  // in _jsonText alongside _jsonDocument and needs one extra byte for the terminating zero.
  _jsonText.reset(new (std::nothrow) char[size + 1]);
  if (!_jsonText) return false;
  memcpy(_jsonText.get(), data.getBytes(), size);
  _jsonText[size] = '\0';
  // The iterative flag parses without recursion, so deeply nested input does not deepen the call
  // stack.
  _jsonDocument.ParseInsitu<rapidjson::kParseIterativeFlag>(_jsonText.get());
  // An array version is taken as 1.2 and a string version verbatim; a parse error, a missing
  // version or any other type clears everything and fails.
  const JValue* version = _jsonDocument.HasParseError() ? nullptr : jsonMember(_jsonDocument, "version");
  if (version && version->IsArray()) {
    _version = "1.2";
  } else if (version && version->IsString()) {
    _version.assign(version->GetString(), version->GetStringLength());
  } else {
    clear();
    return false;
  }
  return true;
}

// Only the first mesh and its first body are read. vertexsize and indexnum give the final lengths:
// the listed vertices and indices may be shorter and are zero-padded, but never longer.
bool Bundle3D::loadMeshDataJson_0_1(MeshDatas& meshdatas) {
  const JValue* meshes = jsonArray(_jsonDocument, "mesh");
  if (!meshes || meshes->Empty()) return false;
  const JValue& mesh = (*meshes)[0];
  const JValue* bodies = jsonArray(mesh, "body");
  std::unique_ptr<MeshData> data(new MeshData());
  if (!jsonAttributes(mesh, data.get()) || !bodies || bodies->Empty()) return false;
  const JValue& body = (*bodies)[0];
  int64_t vertexSize = 0, indexNum = 0;
  const JValue* vertices = jsonArray(body, "vertices");
  const JValue* indices = jsonArray(body, "indices");
  if (!jsonInteger(body, "vertexsize", &vertexSize) || !jsonInteger(body, "indexnum", &indexNum) ||
      !vertices || !indices || vertexSize < 0 || vertexSize > KT_MAX_JSON_COUNT || indexNum < 0 ||
      indexNum > KT_MAX_JSON_COUNT || int64_t(vertices->Size()) > vertexSize ||
      int64_t(indices->Size()) > indexNum)
    return false;
  // More vertices than a mesh may have fail before the padding is allocated.
  const int64_t floatsPerVertex = data->getPerVertexSize() / 4;
  // Example: position (3 floats) plus texcoord (2) is 20 bytes, 5 floats per vertex, so vertexsize
  // 40 is 8 vertices; with no attributes floatsPerVertex is 0 and the mesh fails.
  if (floatsPerVertex < 1 || vertexSize / floatsPerVertex > KT_MAX_VERTICES ||
      !jsonVertices(*vertices, &data->vertices))
    return false;
  // Example: vertexsize 40 with 30 listed floats leaves the last two vertices all zeros.
  data->vertices.resize(size_t(vertexSize), 0.0f);
  data->vertexFloatCount = int32_t(vertexSize);
  data->partIndices.resize(1);
  if (!jsonIndices(*indices, &data->partIndices[0])) return false;
  // Padded indices are 0 and so all point at the first vertex.
  data->partIndices[0].resize(size_t(indexNum), 0);
  // checkMesh sees the padded arrays, and calculateAABB reads the vertices only after it accepts
  // them.
  if (!checkMesh(*data)) return false;
  data->partAABBs.push_back(calculateAABB(data->vertices, data->getPerVertexSize(), data->partIndices[0]));
  // Ownership passes to meshdatas only on full success; every earlier return frees the mesh
  // through the unique_ptr.
  meshdatas.meshDatas.push_back(data.release());
  return true;
}

bool Bundle3D::loadMeshDatasJson(MeshDatas& meshdatas) {
  const JValue* meshes = jsonMember(_jsonDocument, "meshes");
  // A file without "meshes" succeeds with nothing added; a "meshes" that is not an array fails.
  if (!meshes) return true;
  if (!meshes->IsArray()) return false;
  for (const JValue& mesh : meshes->GetArray()) {
    std::unique_ptr<MeshData> data(new MeshData());
    const JValue* vertices = jsonArray(mesh, "vertices");
    const JValue* parts = jsonArray(mesh, "parts");
    // Short-circuiting keeps a null vertices or parts from being read, and a false ok keeps the
    // part loop below from touching parts.
    bool ok = jsonAttributes(mesh, data.get()) && vertices && parts &&
              jsonVertices(*vertices, &data->vertices);
    data->vertexFloatCount = int32_t(data->vertices.size());
    // Stored part boxes are used only when the mesh object itself has an "aabb" member; otherwise
    // every part's box is computed.
    const bool meshHasBox = jsonMember(mesh, "aabb") != nullptr;
    for (rapidjson::SizeType p = 0; ok && p < parts->Size(); ++p) {
      const JValue& part = (*parts)[p];
      std::string id;
      const JValue* indices = jsonArray(part, "indices");
      const JValue* box = nullptr;
      std::vector<uint16_t> list;
      ok = jsonString(part, "id", &id) && indices && jsonIndices(*indices, &list) &&
           jsonOptionalArray(part, "aabb", &box);
      if (!ok) break;
      data->partIds.push_back(id);
      data->partIndices.push_back(std::move(list));
      data->partCount = int32_t(data->partIndices.size());
      float b[6] = {0, 0, 0, 0, 0, 0};
      // A part box of exactly six numbers is read as two corners, the first three numbers and the
      // last three; any other length falls back to a computed box.
      if (meshHasBox && box && box->Size() == 6) {
        // If one of the six is not a number, ok turns false; the box is still pushed but the mesh
        // is discarded below.
        ok = jsonFloats(*box, 6, b);
        data->partAABBs.emplace_back(Vec3(b[0], b[1], b[2]), Vec3(b[3], b[4], b[5]));
      } else {
        data->partAABBs.push_back(AABB());  // computed once the mesh is checked
      }
    }
    // Any failure drops this mesh and every mesh already pushed for earlier entries, so the caller
    // gets all meshes or none.
    if (!ok || !checkMesh(*data)) {
      meshdatas.resetData();
      return false;
    }
    // Repeats the box test above to find the placeholders, which are filled only once checkMesh
    // has accepted the mesh.
    for (rapidjson::SizeType p = 0; p < parts->Size(); ++p) {
      const JValue* box = jsonMember((*parts)[p], "aabb");
      if (!(meshHasBox && box && box->Size() == 6))
        data->partAABBs[p] = calculateAABB(data->vertices, data->getPerVertexSize(), data->partIndices[p]);
    }
    meshdatas.meshDatas.push_back(data.release());
  }
  return true;
}

// Reads just the first material's first base entry, as one diffuse texture in a material with an
// empty id. A missing "material" fails; an empty array, or a first entry without "base", succeeds
// with no materials.
bool Bundle3D::loadMaterialDataJson_0_1(MaterialDatas& materialdatas) {
  const JValue* materials = jsonArray(_jsonDocument, "material");
  if (!materials) return false;
  if (materials->Empty()) return true;
  const JValue* base = jsonMember((*materials)[0], "base");
  if (!base) return true;
  std::string filename;
  if (!base->IsArray() || base->Empty() || !jsonString((*base)[0], "filename", &filename)) return false;
  NMaterialData material;
  material.textures.push_back(diffuseTexture(texturePath(_modelDirectory, filename)));
  materialdatas.materials.push_back(material);
  return true;
}

// Each entry's "textures" string becomes a diffuse texture of one shared material with an empty
// id, which is pushed even when the array is empty.
bool Bundle3D::loadMaterialDataJson_0_2(MaterialDatas& materialdatas) {
  const JValue* materials = jsonArray(_jsonDocument, "material");
  if (!materials) return false;
  NMaterialData material;
  for (const JValue& m : materials->GetArray()) {
    std::string filename;
    if (!jsonString(m, "textures", &filename)) return false;
    material.textures.push_back(diffuseTexture(texturePath(_modelDirectory, filename)));
  }
  materialdatas.materials.push_back(material);
  return true;
}

bool Bundle3D::loadMaterialsJson(MaterialDatas& materialdatas) {
  const JValue* materials = jsonArray(_jsonDocument, "materials");
  if (!materials) return false;
  for (const JValue& m : materials->GetArray()) {
    NMaterialData material;
    const JValue* textures = nullptr;
    // Each material needs a string id; an absent "textures" gives a material with no textures.
    if (!jsonString(m, "id", &material.id) || !jsonOptionalArray(m, "textures", &textures)) return false;
    for (rapidjson::SizeType t = 0; textures && t < textures->Size(); ++t) {
      const JValue& tex = (*textures)[t];
      std::string filename, type, wrapU, wrapV;
      // Each texture needs all four strings, which namedTexture receives as read.
      if (!jsonString(tex, "filename", &filename) || !jsonString(tex, "type", &type) ||
          !jsonString(tex, "wrapModeU", &wrapU) || !jsonString(tex, "wrapModeV", &wrapV))
        return false;
      material.textures.push_back(namedTexture(filename, type, wrapU, wrapV));
    }
    materialdatas.materials.push_back(material);
  }
  return true;
}

bool Bundle3D::loadNodesJson(NodeDatas& nodedatas) {
  const JValue* nodes = jsonArray(_jsonDocument, "nodes");
  if (!nodes) return false;
  // _treeTooDeep is shared by the whole recursive parse, so it is reset once here and checked
  // after each top-level node.
  _treeTooDeep = false;
  // Exactly one top-level node makes singleSprite true for every node parsed, which keepsTransform
  // then takes into account.
  const bool singleSprite = nodes->Size() == 1;
  for (const JValue& node : nodes->GetArray()) {
    const JValue* skeleton = jsonMember(node, "skeleton");
    // A node whose "skeleton" exists but is not a boolean is skipped unparsed; "skeleton": true
    // sends it to the skeleton list, false or absent to the drawable nodes.
    NodeData* data = skeleton && !skeleton->IsBool() ? nullptr : parseNodesRecursivelyJson(node, singleSprite);
    if (_treeTooDeep) {
      delete data;
      return false;
    }
    // A node that failed for any reason other than depth is dropped while the rest of the list
    // still loads.
    if (!data) continue;
    (skeleton && skeleton->IsTrue() ? nodedatas.skeleton : nodedatas.nodes).push_back(data);
  }
  return true;
}

NodeData* Bundle3D::parseNodesRecursivelyJson(const rapidjson::Value& node, bool singleSprite) {
  return parseNodeJson(node, singleSprite, 1);
}

NodeData* Bundle3D::parseNodeJson(const rapidjson::Value& node, bool singleSprite, int depth) {
  // Depth is 1 at a top-level node; past KT_MAX_TREE_DEPTH the flag is set and each caller up the
  // chain returns null, so the whole load fails instead of keeping a cut tree.
  if (depth > KT_MAX_TREE_DEPTH) {
    _treeTooDeep = true;
    return nullptr;
  }
  std::unique_ptr<NodeData> data(new NodeData());
  const JValue* parts = nullptr;
  const JValue* children = nullptr;
  // id is required; a missing transform is the identity, and missing parts or children mean none.
  if (!jsonString(node, "id", &data->id) || !jsonMatrix(node, "transform", &data->transform) ||
      !jsonOptionalArray(node, "parts", &parts) || !jsonOptionalArray(node, "children", &children))
    return nullptr;
  bool skinned = false;
  for (rapidjson::SizeType p = 0; parts && p < parts->Size(); ++p) {
    const JValue& part = (*parts)[p];
    std::unique_ptr<ModelData> model(new ModelData());
    const JValue* bones = nullptr;
    // Each part needs a non-empty meshpartid and materialid; a bad part or bone drops this node
    // and its subtree, freed by the unique_ptrs.
    if (!jsonString(part, "meshpartid", &model->meshPartId) || model->meshPartId.empty() ||
        !jsonString(part, "materialid", &model->materialId) || model->materialId.empty() ||
        !jsonOptionalArray(part, "bones", &bones))
      return nullptr;
    for (rapidjson::SizeType b = 0; bones && b < bones->Size(); ++b) {
      std::string name;
      Mat4 pose;
      if (!jsonString((*bones)[b], "node", &name) || !jsonMatrix((*bones)[b], "transform", &pose))
        return nullptr;
      // Names and poses are pushed in pairs, so bones[i] and inverseBindPoses[i] stay parallel.
      model->bones.push_back(name);
      model->inverseBindPoses.push_back(pose);
    }
    if (!model->bones.empty()) skinned = true;
    data->modelDatas.push_back(model.release());
  }
  // The transform is replaced by the identity unless keepsTransform accepts it, given whether any
  // part has bones and singleSprite.
  if (!keepsTransform(skinned, singleSprite)) data->transform = Mat4::IDENTITY;
  for (rapidjson::SizeType c = 0; children && c < children->Size(); ++c) {
    NodeData* child = parseNodeJson((*children)[c], singleSprite, depth + 1);
    if (_treeTooDeep) {
      delete child;
      return nullptr;
    }
    // A child that failed for reasons other than depth is left out and its siblings remain.
    if (child) data->children.push_back(child);
  }
  return data.release();
}

// Walks the bone hierarchy depth first, recording each bone's origin and, under its index, the
// indices of its children; the depth limit here uses >=, one level tighter than parseNodeJson's.
bool getChildMap(std::map<int, std::vector<int>>& children, SkinData* skinData,
                 const rapidjson::Value& node, int depth) {
  if (depth >= Bundle3D::KT_MAX_TREE_DEPTH) return false;
  std::string id;
  Mat4 transform;
  const JValue* kids = nullptr;
  if (!jsonMatrix(node, "tansform", &transform) || !jsonString(node, "id", &id) ||
      !jsonOptionalArray(node, "children", &kids))
    return false;
  Bundle3D::setBoneOrigin(skinData, id, transform);
  // A skin bone gets its position in skinBoneNames, any other its position in nodeBoneNames plus
  // the skin bone count, or -1 if neither list holds it.
  const int index = skinData->getBoneNameIndex(id);
  // The first bone visited, the top of the hierarchy, becomes rootIndex.
  if (skinData->rootIndex == -1) skinData->rootIndex = index;
  for (rapidjson::SizeType c = 0; kids && c < kids->Size(); ++c) {
    const JValue& child = (*kids)[c];
    std::string childId;
    if (!jsonString(child, "id", &childId)) return false;
    // The child's index is recorded before descending, so each children list follows file order; a
    // failure deeper down returns false but keeps entries already recorded.
    children[index].push_back(Bundle3D::addParentBone(skinData, childId));
    if (!getChildMap(children, skinData, child, depth + 1)) return false;
  }
  return true;
}

bool Bundle3D::loadSkinDataJson(SkinData* skindata) {
  const JValue* skin = jsonArray(_jsonDocument, "skin");
  // skin[0] lists the skin bones with their bind poses and skin[1] is the root of the bone
  // hierarchy, so fewer than two entries fail.
  if (!skin || skin->Size() < 2) return false;
  const JValue* bones = jsonArray((*skin)[0], "bones");
  if (!bones) return false;
  for (const JValue& bone : bones->GetArray()) {
    std::string name;
    Mat4 pose;
    if (!jsonString(bone, "node", &name) || !jsonMatrix(bone, "bindshape", &pose)) return false;
    // A repeated name keeps its first pose, so the lists stay parallel.
    if (skindata->getSkinBoneNameIndex(name) >= 0) continue;
    skindata->addSkinBoneNames(name);
    skindata->inverseBindPoses.push_back(pose);
  }
  // One identity origin per skin bone, so skinBoneOrigins matches skinBoneNames in length before
  // the walk sets origins.
  skindata->skinBoneOrigins.assign(skindata->skinBoneNames.size(), Mat4::IDENTITY);
  return getChildMap(skindata->boneChildren, skindata, (*skin)[1]);
}

bool Bundle3D::loadAnimationDataJson(const std::string& id, Animation3DData* animationdata) {
  const JValue* animations =
      jsonArray(_jsonDocument, versionIsOneOf({"1.2", "0.2"}) ? "animation" : "animations");
  if (!animations || animations->Empty()) return false;
  const JValue* animation = nullptr;
  // An empty id takes the first animation; otherwise the last animation whose id matches wins, and
  // any entry without a string id fails the search even after a match.
  if (id.empty()) {
    animation = &(*animations)[0];
  } else {
    for (const JValue& a : animations->GetArray()) {
      std::string name;
      if (!jsonString(a, "id", &name)) return false;
      if (name == id) animation = &a;
    }
  }
  const JValue* bones = animation ? jsonArray(*animation, "bones") : nullptr;
  // No matching animation leaves animation null and fails; length is required.
  if (!bones || !jsonFloat(*animation, "length", &animationdata->length)) return false;
  for (const JValue& bone : bones->GetArray()) {
    std::string boneId;
    const JValue* keys = nullptr;
    if (!jsonString(bone, "boneId", &boneId) || !jsonOptionalArray(bone, "keyframes", &keys)) {
      // Clears everything read so far, including keys of earlier bones.
      animationdata->resetData();
      return false;
    }
    // A bone without keyframes adds no map entries; one with keyframes gets all three lists,
    // possibly empty.
    if (!keys) continue;
    // operator[] makes a repeated boneId append to its earlier lists.
    auto& translations = animationdata->translationKeys[boneId];
    auto& rotations = animationdata->rotationKeys[boneId];
    auto& scales = animationdata->scaleKeys[boneId];
    translations.reserve(keys->Size());
    rotations.reserve(keys->Size());
    scales.reserve(keys->Size());
    for (const JValue& key : keys->GetArray()) {
      float time = 0, v[4];
      const JValue* translation = jsonMember(key, "translation");
      const JValue* rotation = jsonMember(key, "rotation");
      const JValue* scale = jsonMember(key, "scale");
      // keytime is required; translation, rotation and scale are each optional but, when present,
      // must be exactly 3, 4 and 3 numbers. Example: a key with only keytime and rotation adds one
      // rotation key and nothing else.
      bool ok = jsonFloat(key, "keytime", &time);
      if (ok && translation && (ok = jsonFloats(*translation, 3, v)))
        translations.emplace_back(time, Vec3(v[0], v[1], v[2]));
      if (ok && rotation && (ok = jsonFloats(*rotation, 4, v)))
        rotations.emplace_back(time, Quaternion(v[0], v[1], v[2], v[3]));
      if (ok && scale && (ok = jsonFloats(*scale, 3, v))) scales.emplace_back(time, Vec3(v[0], v[1], v[2]));
      if (!ok) {
        animationdata->resetData();
        return false;
      }
    }
  }
  return true;
}

}  // namespace kite
