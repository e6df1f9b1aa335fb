// Writer of model files for tests: a model described field by field is laid
// out as a binary ".k3b" for any version (each version's section layouts) or
// as a JSON ".k3t" for any version (each version's layout). Tests break the
// bytes or the text afterwards to reach the failure paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec3.h"
#include "support/ImageFixtures.h"

namespace kite::test {

struct ModelAttribute {
  int size = 3;
  std::string type = "GL_FLOAT";
  std::string attribute = "VERTEX_ATTRIB_POSITION";
};

struct ModelPart {
  std::string id;
  std::vector<uint16_t> indices;
  float box[6] = {0, 0, 0, 0, 0, 0};  // min x, y, z, max x, y, z as written
};

struct ModelMesh {
  std::vector<ModelAttribute> attributes;
  std::vector<float> vertices;
  std::vector<ModelPart> parts;
  bool meshBox = true;  // JSON: the mesh's own "aabb" member, which makes part boxes count
};

struct ModelTexture {
  std::string id;
  std::string filename;
  std::string usage = "DIFFUSE";
  std::string wrapS = "REPEAT";
  std::string wrapT = "CLAMP";
};

struct ModelMaterial {
  std::string id;
  std::vector<ModelTexture> textures;
};

struct ModelBone {
  std::string name;
  Mat4 transform;
};

struct ModelNodePart {
  std::string meshPartId;
  std::string materialId;
  std::vector<ModelBone> bones;  // name and inverse bind pose
};

struct ModelNode {
  std::string id;
  bool skeleton = false;
  Mat4 transform;
  std::vector<ModelNodePart> parts;
  std::vector<ModelNode> children;
};

struct ModelLink {
  std::string bone;
  std::string parent;
  Mat4 transform;
};

struct ModelSkin {
  std::vector<ModelBone> bones;  // skin bones: name and inverse bind pose
  ModelBone root;                // root name and local transform
  std::vector<ModelLink> links;  // JSON: the hierarchy under the root, children by parent
};

struct ModelKey {
  float time = 0;
  bool hasRotation = true;
  bool hasScale = true;
  bool hasTranslation = true;
  Quaternion rotation;
  Vec3 scale = Vec3(1, 1, 1);
  Vec3 translation;
};

struct ModelBoneKeys {
  std::string bone;
  std::vector<ModelKey> keys;
};

struct ModelAnimation {
  std::string id;
  float length = 1;
  std::vector<ModelBoneKeys> bones;
};

// Sections with nothing in them are not written (the skin: unless hasSkin).
struct Model {
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelNode> nodes;
  bool hasSkin = false;
  ModelSkin skin;
  std::vector<ModelAnimation> animations;
};

// The binary file for version major.minor: single mesh and texture layouts
// for "0.1"/"0.2", computed boxes for "0.3" to "0.5", one animations section
// with a count for "0.3"/"0.4", key flags from "0.4" on.
Bytes writeK3b(const Model& model, int major, int minor);
// The JSON file; a version starting with "[" is written as that array.
std::string writeK3t(const Model& model, const std::string& version);

// A model using every section: two meshes (position + texcoord; position),
// three parts, two materials, a node tree with a skinned part, a skin of two
// bones under a root and two animations.
Model sampleModel();
// One mesh of `vertices` positions in a row, triangles over them.
Model gridModel(int vertices);
// A cube of half-size `half` around the origin as part "cube" (four vertices
// per face, wound counter-clockwise seen from outside), with normals and
// texture coordinates when asked.
ModelMesh cubeMesh(float half, bool normals, bool texcoords);
// One node "cube" drawing that part with material "skin", whose diffuse
// texture is `texture` (none when empty).
Model cubeModel(const std::string& texture, bool normals);
// A two-bone skinned strip: a quad from (-1, 0) to (1, 2) at z 0 whose lower
// edge follows bone "root" and upper edge bone "tip" (rest: one unit above
// the root), under node "body" with material "skin" (diffuse `texture`);
// `extraBones` more skin bones name "root" again.
Model stripModel(const std::string& texture, int extraBones = 0);

}  // namespace kite::test
