/*
 * Serialises a Model into the binary K3B layout or the JSON K3T layout for a given version,
 * choosing each section's shape by comparing the version text against fixed lists. The binary path
 * builds each section body in its own little-endian Out buffer. It then writes magic, version
 * bytes and a section table whose offsets are computed from the table's size before the bodies are
 * appended. The JSON path streams one rapidjson object and switches key names and nesting for the
 * legacy versions. The remaining functions build fixed test models: a full sample, a grid, a cube
 * and a skinned strip.
 */
#include "support/ModelWriter.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace kite::test {

namespace {

// Exact text match only, so a version like "0.10" matches none of "0.1" to "0.5".
bool isVersion(const std::string& v, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (v == s) return true;
  return false;
}

// Multi-byte values go low byte first. Strings are a 32-bit length then the raw bytes with no
// terminator. Matrices are every float of m.m in stored order.
struct Out {
  Bytes b;
  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
  }
  // Copies the float's bit pattern into an integer so its IEEE bytes are written unchanged, e.g.
  // 1.0f becomes 00 00 80 3F.
  void f32(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    u32(v);
  }
  void str(const std::string& s) {
    u32(uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  void mat(const Mat4& m) {
    for (float f : m.m) f32(f);
  }
};

// Position of the word in the fixed list, so VERTEX_ATTRIB_NORMAL gives 3; any other word gives
// 99.
int usageCode(const std::string& word) {
  static const char* const kWords[] = {"VERTEX_ATTRIB_POSITION", "VERTEX_ATTRIB_COLOR",
                                       "VERTEX_ATTRIB_TEX_COORD", "VERTEX_ATTRIB_NORMAL",
                                       "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX"};
  for (int i = 0; i < 6; ++i)
    if (word == kWords[i]) return i;
  return 99;
}

// Depth first: a node's own fields and parts come before its child count, and each child is
// written completely before the next sibling.
void writeNodeBinary(Out& o, const ModelNode& n) {
  o.str(n.id);
  o.u8(n.skeleton ? 1 : 0);
  o.mat(n.transform);
  o.u32(uint32_t(n.parts.size()));
  for (const ModelNodePart& p : n.parts) {
    o.str(p.meshPartId);
    o.str(p.materialId);
    o.u32(uint32_t(p.bones.size()));
    for (const ModelBone& b : p.bones) {
      o.str(b.name);
      o.mat(b.transform);
    }
    o.u32(1);  // one index list, skipped by the reader
    o.u32(2);
    o.u32(7);
    o.u32(8);
  }
  o.u32(uint32_t(n.children.size()));
  for (const ModelNode& c : n.children) writeNodeBinary(o, c);
}

// With flags, each key gets a byte of bit 1 rotation, 2 scale and 4 translation, and only the
// flagged groups follow. Without flags all three groups are written whatever the has fields say.
// E.g. sampleModel's second walk key has no scale, so it writes flag 5, then 4 rotation floats and
// 3 translation floats.
void writeAnimationBinary(Out& o, const ModelAnimation& a, bool flags) {
  o.str(a.id);
  o.f32(a.length);
  o.u32(uint32_t(a.bones.size()));
  for (const ModelBoneKeys& bone : a.bones) {
    o.str(bone.bone);
    o.u32(uint32_t(bone.keys.size()));
    for (const ModelKey& k : bone.keys) {
      o.f32(k.time);
      const bool r = !flags || k.hasRotation, s = !flags || k.hasScale, t = !flags || k.hasTranslation;
      if (flags) o.u8(uint8_t((r ? 1 : 0) | (s ? 2 : 0) | (t ? 4 : 0)));
      if (r) {
        o.f32(k.rotation.x);
        o.f32(k.rotation.y);
        o.f32(k.rotation.z);
        o.f32(k.rotation.w);
      }
      if (s) {
        o.f32(k.scale.x);
        o.f32(k.scale.y);
        o.f32(k.scale.z);
      }
      if (t) {
        o.f32(k.translation.x);
        o.f32(k.translation.y);
        o.f32(k.translation.z);
      }
    }
  }
}

}  // namespace

// Each collection with content adds one Section of id, type number and body, and empty ones add
// none, so the table holds only written sections.
Bytes writeK3b(const Model& model, int major, int minor) {
  const std::string v = std::to_string(major) + "." + std::to_string(minor);
  struct Section {
    std::string id;
    uint32_t type;
    Bytes body;
  };
  std::vector<Section> sections;

  if (!model.meshes.empty()) {
    Out o;
    // Versions 0.1 and 0.2 write only the first mesh, attribute usages as list positions and only
    // the first part's indices, with no part ids.
    if (isVersion(v, {"0.1", "0.2"})) {
      const ModelMesh& m = model.meshes[0];
      o.u32(uint32_t(m.attributes.size()));
      for (const ModelAttribute& a : m.attributes) {
        o.u32(uint32_t(usageCode(a.attribute)));
        o.u32(uint32_t(a.size));
      }
      o.u32(uint32_t(m.vertices.size()));
      for (float f : m.vertices) o.f32(f);
      const std::vector<uint16_t> none;
      const auto& indices = m.parts.empty() ? none : m.parts[0].indices;
      o.u32(uint32_t(indices.size()));
      for (uint16_t i : indices) o.u16(i);
    } else {
      // Part boxes are written for every version except 0.3 to 0.5, so unlisted versions such as
      // 0.6 get them too.
      const bool boxes = !isVersion(v, {"0.3", "0.4", "0.5"});
      o.u32(uint32_t(model.meshes.size()));
      for (const ModelMesh& m : model.meshes) {
        o.u32(uint32_t(m.attributes.size()));
        for (const ModelAttribute& a : m.attributes) {
          o.u32(uint32_t(a.size));
          o.str(a.type);
          o.str(a.attribute);
        }
        o.u32(uint32_t(m.vertices.size()));
        for (float f : m.vertices) o.f32(f);
        o.u32(uint32_t(m.parts.size()));
        for (const ModelPart& p : m.parts) {
          o.str(p.id);
          o.u32(uint32_t(p.indices.size()));
          for (uint16_t i : p.indices) o.u16(i);
          if (boxes)
            for (float f : p.box) o.f32(f);
        }
      }
    }
    sections.push_back({"meshes", 34, o.b});
  }

  if (!model.materials.empty()) {
    Out o;
    auto firstTexture = [](const ModelMaterial& m) {
      return m.textures.empty() ? std::string() : m.textures[0].filename;
    };
    // 0.1 writes one bare filename with no count, and 0.2 writes a count and one filename per
    // material. A material without textures gives an empty string.
    if (v == "0.1") {
      o.str(firstTexture(model.materials[0]));
    } else if (v == "0.2") {
      o.u32(uint32_t(model.materials.size()));
      for (const ModelMaterial& m : model.materials) o.str(firstTexture(m));
    } else {
      o.u32(uint32_t(model.materials.size()));
      for (const ModelMaterial& m : model.materials) {
        o.str(m.id);
        // Each material carries 14 floats, all 0.5, between its id and its texture count.
        for (int i = 0; i < 14; ++i) o.f32(0.5f);
        o.u32(uint32_t(m.textures.size()));
        for (const ModelTexture& t : m.textures) {
          o.str(t.id);
          o.str(t.filename);
          // Each texture carries 4 floats, all 0.25, between its filename and its usage.
          for (int i = 0; i < 4; ++i) o.f32(0.25f);
          o.str(t.usage);
          o.str(t.wrapS);
          o.str(t.wrapT);
        }
      }
    }
    sections.push_back({"materials", 16, o.b});
  }

  if (!model.nodes.empty()) {
    Out o;
    o.u32(uint32_t(model.nodes.size()));
    for (const ModelNode& n : model.nodes) writeNodeBinary(o, n);
    sections.push_back({"nodes", 2, o.b});
  }

  // Written whenever hasSkin is set, even with no bones. It starts with the name bindshape and an
  // identity matrix, then the bones, the root and each link with its parent's name.
  if (model.hasSkin) {
    Out o;
    o.str("bindshape");
    o.mat(Mat4::IDENTITY);
    o.u32(uint32_t(model.skin.bones.size()));
    for (const ModelBone& b : model.skin.bones) {
      o.str(b.name);
      o.mat(b.transform);
    }
    o.str(model.skin.root.name);
    o.mat(model.skin.root.transform);
    o.u32(uint32_t(model.skin.links.size()));
    for (const ModelLink& l : model.skin.links) {
      o.str(l.bone);
      o.str(l.parent);
      o.mat(l.transform);
    }
    sections.push_back({"skin", 36, o.b});
  }

  if (!model.animations.empty()) {
    // Key flags are written from 0.4 on. 0.3 and 0.4 pack all animations into one section behind a
    // count. Every other version gives each animation its own section named id plus "animation",
    // e.g. walkanimation, with no count.
    const bool flags = !isVersion(v, {"0.1", "0.2", "0.3"});
    if (isVersion(v, {"0.3", "0.4"})) {
      Out o;
      o.u32(uint32_t(model.animations.size()));
      for (const ModelAnimation& a : model.animations) writeAnimationBinary(o, a, flags);
      sections.push_back({"animations", 3, o.b});
    } else {
      for (const ModelAnimation& a : model.animations) {
        Out o;
        writeAnimationBinary(o, a, flags);
        sections.push_back({a.id + "animation", 3, o.b});
      }
    }
  }

  // The header is 4 magic bytes, major, minor and a 4-byte count, 10 in all. Each table entry is a
  // 4-byte length, the id, a type and an offset. E.g. for sections meshes and nodes: 10 + (4+6+8)
  // + (4+5+8) = 45, so the meshes body starts at byte 45 and nodes follows it.
  size_t offset = 10;
  for (const Section& s : sections) offset += 4 + s.id.size() + 8;
  Out file;
  const char magic[4] = {'K', '3', 'B', '\0'};
  file.b.insert(file.b.end(), magic, magic + 4);
  file.u8(uint8_t(major));
  file.u8(uint8_t(minor));
  file.u32(uint32_t(sections.size()));
  for (const Section& s : sections) {
    file.str(s.id);
    file.u32(s.type);
    file.u32(uint32_t(offset));
    offset += s.body.size();
  }
  // Bodies are appended in the same order their offsets were assigned, so each offset lands on its
  // body.
  for (const Section& s : sections) file.b.insert(file.b.end(), s.body.begin(), s.body.end());
  return file.b;
}

namespace {

using JsonOut = rapidjson::Writer<rapidjson::StringBuffer>;

// Each float is widened to double before writing, so values not exact in binary can print with
// more digits than the float showed.
void jsonMat(JsonOut& w, const Mat4& m) {
  w.StartArray();
  for (float f : m.m) w.Double(f);
  w.EndArray();
}

void jsonFloats(JsonOut& w, const float* f, int n) {
  w.StartArray();
  for (int i = 0; i < n; ++i) w.Double(f[i]);
  w.EndArray();
}

void jsonAttributes(JsonOut& w, const ModelMesh& m) {
  w.Key("attributes");
  w.StartArray();
  for (const ModelAttribute& a : m.attributes) {
    w.StartObject();
    w.Key("size");
    w.Int(a.size);
    w.Key("type");
    w.String(a.type.c_str());
    w.Key("attribute");
    w.String(a.attribute.c_str());
    w.EndObject();
  }
  w.EndArray();
}

// skeleton appears only on top-level nodes and only when set; the parts, bones and children keys
// are left out when empty.
void jsonNode(JsonOut& w, const ModelNode& n, bool top) {
  w.StartObject();
  w.Key("id");
  w.String(n.id.c_str());
  if (top && n.skeleton) {
    w.Key("skeleton");
    w.Bool(true);
  }
  w.Key("transform");
  jsonMat(w, n.transform);
  if (!n.parts.empty()) {
    w.Key("parts");
    w.StartArray();
    for (const ModelNodePart& p : n.parts) {
      w.StartObject();
      w.Key("meshpartid");
      w.String(p.meshPartId.c_str());
      w.Key("materialid");
      w.String(p.materialId.c_str());
      if (!p.bones.empty()) {
        w.Key("bones");
        w.StartArray();
        for (const ModelBone& b : p.bones) {
          w.StartObject();
          w.Key("node");
          w.String(b.name.c_str());
          w.Key("transform");
          jsonMat(w, b.transform);
          w.EndObject();
        }
        w.EndArray();
      }
      w.EndObject();
    }
    w.EndArray();
  }
  if (!n.children.empty()) {
    w.Key("children");
    w.StartArray();
    for (const ModelNode& c : n.children) jsonNode(w, c, false);
    w.EndArray();
  }
  w.EndObject();
}

// Builds the nested bone tree from flat links. The children of name are the links whose parent
// equals name, found by scanning all links at each level and visited in link order. For
// sampleModel, root holds hip and hip holds knee.
void jsonSkinBone(JsonOut& w, const ModelSkin& skin, const std::string& name, const Mat4& transform) {
  w.StartObject();
  w.Key("id");
  w.String(name.c_str());
  w.Key("tansform");
  jsonMat(w, transform);
  w.Key("children");
  w.StartArray();
  for (const ModelLink& l : skin.links)
    if (l.parent == name) jsonSkinBone(w, skin, l.bone, l.transform);
  w.EndArray();
  w.EndObject();
}

}  // namespace

// A version starting with [ is spliced in as raw JSON and otherwise treated as 1.2. Legacy
// versions 1.2 and 0.2 use the singular keys mesh, material and animation.
std::string writeK3t(const Model& model, const std::string& version) {
  const bool array = !version.empty() && version[0] == '[';
  const std::string v = array ? "1.2" : version;
  const bool legacy = isVersion(v, {"1.2", "0.2"});
  rapidjson::StringBuffer buffer;
  JsonOut w(buffer);
  w.StartObject();
  w.Key("version");
  if (array)
    w.RawValue(version.c_str(), version.size(), rapidjson::kArrayType);
  else
    w.String(version.c_str());

  // Legacy mesh: one object under mesh whose body holds the first mesh's vertices and only its
  // first part's indices. vertexsize is the float count, e.g. 20 for sampleModel's textured mesh.
  if (legacy && !model.meshes.empty()) {
    const ModelMesh& m = model.meshes[0];
    w.Key("mesh");
    w.StartArray();
    w.StartObject();
    jsonAttributes(w, m);
    w.Key("body");
    w.StartArray();
    w.StartObject();
    w.Key("vertexsize");
    w.Int(int(m.vertices.size()));
    w.Key("vertices");
    jsonFloats(w, m.vertices.data(), int(m.vertices.size()));
    const std::vector<uint16_t> none;
    const auto& indices = m.parts.empty() ? none : m.parts[0].indices;
    w.Key("indexnum");
    w.Int(int(indices.size()));
    w.Key("indices");
    w.StartArray();
    for (uint16_t i : indices) w.Int(i);
    w.EndArray();
    w.EndObject();
    w.EndArray();
    w.EndObject();
    w.EndArray();
  } else if (!model.meshes.empty()) {
    w.Key("meshes");
    w.StartArray();
    for (const ModelMesh& m : model.meshes) {
      w.StartObject();
      jsonAttributes(w, m);
      w.Key("vertices");
      jsonFloats(w, m.vertices.data(), int(m.vertices.size()));
      // The mesh-level aabb is always zeros, while each part writes its own box regardless.
      if (m.meshBox) {
        const float whole[6] = {0, 0, 0, 0, 0, 0};
        w.Key("aabb");
        jsonFloats(w, whole, 6);
      }
      w.Key("parts");
      w.StartArray();
      for (const ModelPart& p : m.parts) {
        w.StartObject();
        w.Key("id");
        w.String(p.id.c_str());
        w.Key("indices");
        w.StartArray();
        for (uint16_t i : p.indices) w.Int(i);
        w.EndArray();
        w.Key("aabb");
        jsonFloats(w, p.box, 6);
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
  }

  if (!model.materials.empty()) {
    auto firstTexture = [](const ModelMaterial& m) {
      return m.textures.empty() ? std::string() : m.textures[0].filename;
    };
    w.Key(legacy ? "material" : "materials");
    w.StartArray();
    // 1.2 writes a single material whose base holds only the first texture of the first material.
    // 0.2 writes each material's first filename as a plain string under textures.
    if (v == "1.2") {
      w.StartObject();
      w.Key("base");
      w.StartArray();
      w.StartObject();
      w.Key("filename");
      w.String(firstTexture(model.materials[0]).c_str());
      w.EndObject();
      w.EndArray();
      w.EndObject();
    } else {
      for (const ModelMaterial& m : model.materials) {
        w.StartObject();
        if (v == "0.2") {
          w.Key("textures");
          w.String(firstTexture(m).c_str());
        } else {
          w.Key("id");
          w.String(m.id.c_str());
          w.Key("textures");
          w.StartArray();
          for (const ModelTexture& t : m.textures) {
            w.StartObject();
            w.Key("filename");
            w.String(t.filename.c_str());
            w.Key("type");
            w.String(t.usage.c_str());
            w.Key("wrapModeU");
            w.String(t.wrapS.c_str());
            w.Key("wrapModeV");
            w.String(t.wrapT.c_str());
            w.EndObject();
          }
          w.EndArray();
        }
        w.EndObject();
      }
    }
    w.EndArray();
  }

  // Nodes are left out for 1.2, 0.2 and 0.1, and so for any bracketed version.
  if (!isVersion(v, {"1.2", "0.2", "0.1"}) && !model.nodes.empty()) {
    w.Key("nodes");
    w.StartArray();
    for (const ModelNode& n : model.nodes) jsonNode(w, n, true);
    w.EndArray();
  }

  // The skin array holds two objects: the bones with their bind matrices, then the root's
  // hierarchy built from the links.
  if (model.hasSkin) {
    w.Key("skin");
    w.StartArray();
    w.StartObject();
    w.Key("bones");
    w.StartArray();
    for (const ModelBone& b : model.skin.bones) {
      w.StartObject();
      w.Key("node");
      w.String(b.name.c_str());
      w.Key("bindshape");
      jsonMat(w, b.transform);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    jsonSkinBone(w, model.skin, model.skin.root.name, model.skin.root.transform);
    w.EndArray();
  }

  if (!model.animations.empty()) {
    w.Key(legacy ? "animation" : "animations");
    w.StartArray();
    for (const ModelAnimation& a : model.animations) {
      w.StartObject();
      w.Key("id");
      w.String(a.id.c_str());
      w.Key("length");
      w.Double(a.length);
      w.Key("bones");
      w.StartArray();
      for (const ModelBoneKeys& bone : a.bones) {
        w.StartObject();
        w.Key("boneId");
        w.String(bone.bone.c_str());
        w.Key("keyframes");
        w.StartArray();
        for (const ModelKey& k : bone.keys) {
          w.StartObject();
          w.Key("keytime");
          w.Double(k.time);
          // Only the groups whose has field is set are written, in the order translation,
          // rotation, scale. The rotation is copied out in x, y, z, w order, and translation and
          // scale are read as three floats starting at x.
          if (k.hasTranslation) {
            w.Key("translation");
            jsonFloats(w, &k.translation.x, 3);
          }
          if (k.hasRotation) {
            const float q[4] = {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w};
            w.Key("rotation");
            jsonFloats(w, q, 4);
          }
          if (k.hasScale) {
            w.Key("scale");
            jsonFloats(w, &k.scale.x, 3);
          }
          w.EndObject();
        }
        w.EndArray();
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndObject();
  return buffer.GetString();
}

namespace {

// Sets only elements 12 to 14 of a default-constructed Mat4 and leaves the rest as the constructor
// made them.
Mat4 translation(float x, float y, float z) {
  Mat4 m;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

}  // namespace

Model sampleModel() {
  Model model;
  ModelMesh textured;
  textured.attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}, {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"}};
  // Textured vertices are 5 floats (3 position, 2 texcoord), so these 20 floats make 4 vertices
  // and the indices reach 3. The plain mesh uses 3-float vertices, 3 in all.
  textured.vertices = {0, 0, 0, 0, 0,  1, 0, 0, 1, 0,  0, 1, 0, 0, 1,  1, 1, 2, 1, 1};
  textured.parts = {{"body", {0, 1, 2}, {-1, -1, -1, 1, 1, 1}}, {"head", {1, 3, 2, 2, 3, 1}, {0, 0, 0, 2, 2, 2}}};
  ModelMesh plain;
  plain.attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
  plain.vertices = {5, 5, 5, 6, 5, 5, 5, 7, 5};
  plain.parts = {{"tail", {0, 1, 2}, {5, 5, 5, 6, 7, 5}}};
  model.meshes = {textured, plain};

  ModelMaterial skinMaterial{"skin", {{"diffuse", "skin.png", "DIFFUSE", "REPEAT", "CLAMP"},
                                      {"glass", "glass.png", "TRANSPARENCY", "CLAMP", "REPEAT"}}};
  ModelMaterial tailMaterial{"tail", {{"tailtex", "tail.png", "SPECULAR", "MIRROR", "REPEAT"}}};
  model.materials = {skinMaterial, tailMaterial};

  ModelNode root;
  root.id = "root";
  root.skeleton = true;
  root.transform = translation(0, 1, 0);
  ModelNode hip;
  hip.id = "hip";
  hip.transform = translation(0, 2, 0);
  root.children.push_back(hip);
  ModelNode figure;
  figure.id = "figure";
  figure.transform = translation(3, 0, 0);
  // The body part is skinned by hip and root with their inverse offsets; the head part has no
  // bones.
  figure.parts = {{"body", "skin", {{"hip", translation(0, -2, 0)}, {"root", translation(0, -1, 0)}}},
                  {"head", "skin", {}}};
  ModelNode tail;
  tail.id = "tailnode";
  tail.transform = translation(0, 0, 4);
  tail.parts = {{"tail", "tail", {}}};
  figure.children.push_back(tail);
  model.nodes = {root, figure};

  model.hasSkin = true;
  // Skin bone knee has no node in the node tree; only the links place it under hip.
  model.skin.bones = {{"hip", translation(0, -2, 0)}, {"knee", translation(0, -3, 0)}};
  model.skin.root = {"root", translation(0, 1, 0)};
  model.skin.links = {{"hip", "root", translation(0, 2, 0)}, {"knee", "hip", translation(0, 3, 0)}};

  ModelAnimation walk;
  walk.id = "walk";
  walk.length = 2;
  ModelKey k0;
  k0.time = 0;
  k0.rotation = Quaternion(0, 0, 0, 1);
  k0.translation = Vec3(1, 2, 3);
  ModelKey k1;
  k1.time = 1;
  // k1 has no scale, so flagged binary writes flag 5 for it and JSON leaves out its scale.
  k1.hasScale = false;
  k1.rotation = Quaternion(0, 1, 0, 0);
  k1.translation = Vec3(4, 5, 6);
  // walk's knee entry has no keys and is written with a key count of zero.
  walk.bones = {{"hip", {k0, k1}}, {"knee", {}}};
  ModelAnimation run;
  run.id = "run";
  run.length = 0.5f;
  ModelKey r0;
  r0.time = 0.5f;
  // r0 carries only scale: flag 2 in flagged binary, and only the scale key in JSON.
  r0.hasRotation = r0.hasTranslation = false;
  r0.scale = Vec3(2, 2, 2);
  run.bones = {{"knee", {r0}}};
  model.animations = {walk, run};
  return model;
}

Model gridModel(int vertices) {
  Model model;
  ModelMesh mesh;
  mesh.attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}, {3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"},
                     {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"}};
  ModelPart part;
  part.id = "grid";
  for (int i = 0; i < vertices; ++i) {
    // Vertices lie in rows of 256, e.g. i = 300 sits at x 44, y 1, with texture coordinates x/256
    // and y/256.
    const float x = float(i % 256), y = float(i / 256);
    const float v[8] = {x, y, 0, 0, 0, 1, x / 256, y / 256};
    mesh.vertices.insert(mesh.vertices.end(), v, v + 8);
    // Each i with i + 2 < vertices starts triangle (i, i+1, i+2), so n vertices give n - 2
    // triangles and fewer than 3 give none.
    if (i + 2 < vertices) {
      part.indices.push_back(uint16_t(i));
      part.indices.push_back(uint16_t(i + 1));
      part.indices.push_back(uint16_t(i + 2));
    }
  }
  mesh.parts.push_back(part);
  model.meshes.push_back(mesh);
  return model;
}

ModelMesh cubeMesh(float half, bool normals, bool texcoords) {
  ModelMesh mesh;
  mesh.attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
  if (normals) mesh.attributes.push_back({3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"});
  if (texcoords) mesh.attributes.push_back({2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"});
  // Per face: the normal n and two axes u, v with u x v = n.
  const Vec3 faces[6][3] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                            {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  ModelPart part;
  part.id = "cube";
  for (int f = 0; f < 6; ++f) {
    const Vec3 &n = faces[f][0], &u = faces[f][1], &v = faces[f][2];
    for (const auto& c : corners) {
      // The face centre n is offset along u and v by the corner's ±1, then scaled by half. E.g.
      // face +z, corner (-1, -1), half 2 gives (-2, -2, 2).
      const Vec3 p = (n + u * c[0] + v * c[1]) * half;
      mesh.vertices.insert(mesh.vertices.end(), {p.x, p.y, p.z});
      if (normals) mesh.vertices.insert(mesh.vertices.end(), {n.x, n.y, n.z});
      // Maps each corner coordinate from -1..1 to 0..1.
      if (texcoords) mesh.vertices.insert(mesh.vertices.end(), {(c[0] + 1) / 2, (c[1] + 1) / 2});
    }
    // Each face owns four consecutive vertices from f*4 and splits into (b, b+1, b+2) and (b, b+2,
    // b+3), giving 24 vertices and 36 indices.
    const auto b = uint16_t(f * 4);
    part.indices.insert(part.indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
  }
  const float box[6] = {-half, -half, -half, half, half, half};
  std::copy(box, box + 6, part.box);
  mesh.parts = {part};
  return mesh;
}

Model cubeModel(const std::string& texture, bool normals) {
  Model model;
  // Texture coordinates are always generated; an empty texture leaves material skin with no
  // textures.
  model.meshes = {cubeMesh(1, normals, true)};
  ModelMaterial material{"skin", {}};
  if (!texture.empty()) material.textures.push_back({"diffuse", texture, "DIFFUSE", "CLAMP", "CLAMP"});
  model.materials = {material};
  ModelNode node;
  node.id = "cube";
  node.parts = {{"cube", "skin", {}}};
  model.nodes = {node};
  return model;
}

Model stripModel(const std::string& texture, int extraBones) {
  Model model;
  ModelMesh mesh;
  mesh.attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                     {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"},
                     {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"},
                     {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"}};
  const float xy[4][2] = {{-1, 0}, {1, 0}, {1, 2}, {-1, 2}};
  // Each vertex is 13 floats: position (x, y, 0), texcoord (0, 0), weights (1, 0, 0, 0) and
  // indices (b, 0, 0, 0). b is 0 for the lower two vertices and 1 for the upper two, so the lower
  // edge follows the part's first bone and the upper its second.
  for (int i = 0; i < 4; ++i)
    mesh.vertices.insert(mesh.vertices.end(),
                         {xy[i][0], xy[i][1], 0, 0, 0, 1, 0, 0, 0, i < 2 ? 0.0f : 1.0f, 0, 0, 0});
  mesh.parts = {{"strip", {0, 1, 2, 0, 2, 3}, {-1, 0, 0, 1, 2, 0}}};
  model.meshes = {mesh};
  model.materials = {{"skin", {{"d", texture, "DIFFUSE", "CLAMP", "CLAMP"}}}};
  ModelNode root;
  root.id = "root";
  root.skeleton = true;
  ModelNode tip;
  tip.id = "tip";
  tip.skeleton = true;
  tip.transform = translation(0, 1, 0);
  root.children = {tip};
  ModelNode body;
  body.id = "body";
  // Bone matrices are inverse bind poses: tip rests one unit up, so its inverse is translation(0,
  // -1, 0). Extra bones are appended after these two, so indices 0 and 1 still name root and tip.
  ModelNodePart part{"strip", "skin", {{"root", Mat4()}, {"tip", translation(0, -1, 0)}}};
  for (int i = 0; i < extraBones; ++i) part.bones.push_back({"root", Mat4()});
  body.parts = {part};
  model.nodes = {root, body};
  return model;
}

}  // namespace kite::test
