/*
 * Reads particle material scripts into PUMaterial records kept in one process-wide cache, and
 * translates each script's object tree section by section. loadMaterials compiles a file and hands
 * the nodes to the translate manager, and the folder walk does the same for each .material file it
 * meets. KTPUMaterialTranslator makes the material, registers it and stores it as the node's
 * context. The technique and pass translators copy that context down from their parent, which is
 * how the pass and texture-unit translators find the material. Section and property words are
 * matched against matToken by slot.
 */
#include "particles-3d/PUMaterialSystem.h"

#include <ftw.h>

#include "foundation/FileUtils.h"
#include "particles-3d/PUTranslateManager.h"
#include "platform/GL.h"

namespace kite {

// Indexed by PUMaterialTokenSlot, so the 27 words must keep the enum's order:
// matToken[MAT_TOKEN_PASS] is "pass" and matToken[MAT_TOKEN_MIRROR] is "mirror".
const std::string matToken[MAT_TOKEN_COUNT] = {
    "technique", "pass", "lighting", "ambient", "diffuse", "specular", "emissive",
    "scene_blend", "depth_check", "depth_write", "texture_unit", "texture", "tex_address_mode",
    "on", "off", "add", "alpha_blend", "colour_blend", "modulate", "replace",
    "src_colour", "one", "zero", "dest_colour", "repeat", "clamp", "mirror",
};

// Defaults for what a script leaves out: white ambient and diffuse, zero specular and emissive,
// blend one/zero so the source colour replaces what was drawn, and clamp-to-edge addressing.
PUMaterial::PUMaterial()
    : ambient(1.0f, 1.0f, 1.0f, 1.0f),
      diffuse(1.0f, 1.0f, 1.0f, 1.0f),
      specular(0.0f, 0.0f, 0.0f, 0.0f),
      emissive(0.0f, 0.0f, 0.0f, 0.0f),
      sceneBlend{GL_ONE, GL_ZERO},
      addressMode(GL_CLAMP_TO_EDGE) {}

// Function-local static, built on the first call and destroyed at program exit, when its
// destructor releases each held material.
PUMaterialCache* PUMaterialCache::Instance() {
  static PUMaterialCache cache;
  return &cache;
}

PUMaterialCache::~PUMaterialCache() {
  // Balances the retain taken in addMaterial.
  for (PUMaterial* material : _materialMap) material->release();
}

PUMaterial* PUMaterialCache::getMaterial(const std::string& name) {
  // Linear scan; addMaterial keeps names unique, so the first match is the only one.
  for (PUMaterial* material : _materialMap) {
    if (material->materialName == name) return material;
  }
  return nullptr;
}

bool PUMaterialCache::addMaterial(PUMaterial* material) {
  // Checked before retain, so a refused material's reference count is left unchanged.
  if (getMaterial(material->materialName)) return false;
  material->retain();
  _materialMap.push_back(material);
  return true;
}

bool PUMaterialCache::loadMaterials(const std::string& path) {
  bool isFirstCompile = true;
  const PUAbstractNodeList* nodes = PUScriptCompiler::Instance()->compile(path, isFirstCompile);
  // A script yielding no nodes gives false; one with nodes gives true even when translation is
  // skipped for a file compiled before.
  if (!nodes || nodes->empty()) return false;
  if (isFirstCompile) PUTranslateManager::Instance()->translateMaterialSystem(this, nodes);
  return true;
}

int PUMaterialCache::iterPath(const char* path, const struct stat*, int entryType, struct FTW*) {
  // Only regular files (FTW_F) with the .material extension load; directories and other entries
  // are passed over.
  if (entryType == FTW_F && FileUtils::getInstance()->getFileExtension(path) == ".material") {
    // nftw hands no user pointer, so this fills the shared Instance() cache whichever cache
    // started the walk; the load's result is ignored.
    PUMaterialCache::Instance()->loadMaterials(path);
  }
  // Zero tells nftw to keep walking.
  return 0;
}

bool PUMaterialCache::loadMaterialsFromSearchPaths(const std::string& folder) {
  // 500 caps how many directory handles nftw holds open at once. Its result is ignored, so even a
  // missing folder gives true.
  nftw(folder.c_str(), iterPath, 500, 0);
  return true;
}

namespace {

bool materialIsObject(const PUAbstractNode* node, int slot) {
  // True only for an object node whose class name is the slot's word, e.g. slot MAT_TOKEN_PASS
  // matches a pass section.
  return node->kind == ANT_OBJECT && static_cast<const PUObjectAbstractNode*>(node)->className == matToken[slot];
}

// "on" sets the flag, "off" clears it, another word leaves it.
void materialReadSwitch(const PUScriptTranslator& translator, PUScriptCompiler* compiler,
                        PUPropertyAbstractNode* prop, bool* flag) {
  std::string word;
  // Only the first value is read, once validation accepts the property as a string.
  if (!translator.passValidateProperty(compiler, prop, prop->name, VAL_STRING)) return;
  if (!translator.getString(*prop->values.front(), &word)) return;
  if (word == matToken[MAT_TOKEN_ON]) *flag = true;
  if (word == matToken[MAT_TOKEN_OFF]) *flag = false;
}

void materialReadColour(const PUScriptTranslator& translator, PUScriptCompiler* compiler,
                        PUPropertyAbstractNode* prop, Vec4* colour) {
  Vec4 value;
  // Written only when validation and parsing both succeed, so a malformed diffuse keeps the
  // constructor's white.
  if (translator.passValidateProperty(compiler, prop, prop->name, VAL_VECTOR4) &&
      translator.getVector4(prop->values.begin(), prop->values.end(), &value)) {
    *colour = value;
  }
}

void materialReadSpecular(const PUScriptTranslator& translator, PUPropertyAbstractNode* prop, PUMaterial* material) {
  // Colour RGBA then power: "specular 1 0.5 0 1 32" gives (1, 0.5, 0, 1) with power 32, and with
  // three values alpha and power stay 0. Values past the fifth are dropped and nothing is
  // validated, so both fields are always overwritten.
  float numbers[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  size_t position = 0;
  for (const PUAbstractNode* value : prop->values) {
    if (position == 5) break;
    translator.getFloat(*value, &numbers[position++]);
  }
  material->specular = Vec4(numbers[0], numbers[1], numbers[2], numbers[3]);
  material->specularPower = numbers[4];
}

void materialReadSceneBlend(const PUScriptTranslator& translator, PUPropertyAbstractNode* prop, BlendFunc* blend) {
  // The first word picks a preset pair or, for src_colour and dest_colour, only the source factor;
  // the second word, read only with exactly two values, sets the destination. "src_colour one"
  // gives GL_SRC_COLOR, GL_ONE; a lone "src_colour" keeps the previous destination.
  if (prop->values.empty()) return;
  std::string word;
  if (translator.getString(*prop->values.front(), &word)) {
    if (word == matToken[MAT_TOKEN_ADD]) {
      *blend = {GL_ONE, GL_ONE};
    } else if (word == matToken[MAT_TOKEN_ALPHA_BLEND]) {
      *blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else if (word == matToken[MAT_TOKEN_COLOUR_BLEND]) {
      *blend = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR};
    } else if (word == matToken[MAT_TOKEN_MODULATE]) {
      *blend = {GL_DST_COLOR, GL_ZERO};
    } else if (word == matToken[MAT_TOKEN_REPLACE]) {
      *blend = {GL_ONE, GL_ZERO};
    } else if (word == matToken[MAT_TOKEN_SRC_COLOUR]) {
      blend->src = GL_SRC_COLOR;
    } else if (word == matToken[MAT_TOKEN_DEST_COLOUR]) {
      blend->src = GL_DST_COLOR;
    }
  }
  if (prop->values.size() == 2 && translator.getString(*prop->values.back(), &word)) {
    if (word == matToken[MAT_TOKEN_ONE]) {
      blend->dst = GL_ONE;
    } else if (word == matToken[MAT_TOKEN_ZERO]) {
      blend->dst = GL_ZERO;
    } else if (word == matToken[MAT_TOKEN_SRC_COLOUR]) {
      blend->dst = GL_SRC_COLOR;
    } else if (word == matToken[MAT_TOKEN_DEST_COLOUR]) {
      blend->dst = GL_DST_COLOR;
    }
  }
}

}  // namespace

bool KTPUMaterialTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // A top-level property or word ("set", "import", a stray word) is no material.
  if (node->kind != ANT_OBJECT) return false;
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  auto* material = new PUMaterial();
  material->sourceFile = object->sourceName;
  material->materialName = object->name;
  // autorelease balances the new, so the retain in addMaterial is what keeps the material alive. A
  // name already cached is refused there, yet the material is still translated.
  material->autorelease();
  if (_ms) _ms->addMaterial(material);
  // The technique and pass translators copy this context down, which is how pass and texture-unit
  // properties reach the material.
  object->context = material;

  for (PUAbstractNode* child : object->children) {
    // Only technique sections are translated; other children are ignored.
    if (materialIsObject(child, MAT_TOKEN_TECHNIQUE)) {
      PUMaterialTechniqueTranslator technique;
      technique.translate(compiler, child);
    }
  }
  return true;
}

bool PUMaterialTechniqueTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  // Hands the material down; without it the pass below finds no material and returns false.
  if (object->parent) object->context = object->parent->context;
  for (PUAbstractNode* child : object->children) {
    if (materialIsObject(child, MAT_TOKEN_PASS)) {
      PUMaterialPassTranslator pass;
      pass.translate(compiler, child);
    }
  }
  return true;
}

bool PUMaterialPassTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  if (object->parent) object->context = object->parent->context;
  auto* material = dynamic_cast<PUMaterial*>(object->context);
  // A pass not reached through a material gets false and changes nothing.
  if (!material) return false;

  for (PUAbstractNode* child : object->children) {
    if (materialIsObject(child, MAT_TOKEN_TEXTURE_UNIT)) {
      PUMaterialTextureUnitTranslator textureUnit;
      textureUnit.translate(compiler, child);
      // Texture units are objects, not properties, so they are handled before the property check.
      continue;
    }
    // Non-property children and unknown property names are skipped.
    if (child->kind != ANT_PROPERTY) continue;
    auto* prop = static_cast<PUPropertyAbstractNode*>(child);
    if (prop->name == matToken[MAT_TOKEN_LIGHTING]) {
      materialReadSwitch(*this, compiler, prop, &material->lightingEnabled);
    } else if (prop->name == matToken[MAT_TOKEN_AMBIENT]) {
      materialReadColour(*this, compiler, prop, &material->ambient);
    } else if (prop->name == matToken[MAT_TOKEN_DIFFUSE]) {
      materialReadColour(*this, compiler, prop, &material->diffuse);
    } else if (prop->name == matToken[MAT_TOKEN_EMISSIVE]) {
      materialReadColour(*this, compiler, prop, &material->emissive);
    } else if (prop->name == matToken[MAT_TOKEN_SPECULAR]) {
      materialReadSpecular(*this, prop, material);
    } else if (prop->name == matToken[MAT_TOKEN_SCENE_BLEND]) {
      materialReadSceneBlend(*this, prop, &material->sceneBlend);
    } else if (prop->name == matToken[MAT_TOKEN_DEPTH_CHECK]) {
      materialReadSwitch(*this, compiler, prop, &material->depthCheck);
    } else if (prop->name == matToken[MAT_TOKEN_DEPTH_WRITE]) {
      materialReadSwitch(*this, compiler, prop, &material->depthWriting);
    }
  }
  return true;
}

bool PUMaterialTextureUnitTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  // Reads the pass's context directly and sets none of its own.
  auto* material = object->parent ? dynamic_cast<PUMaterial*>(object->parent->context) : nullptr;
  if (!material) return false;

  for (PUAbstractNode* child : object->children) {
    if (child->kind != ANT_PROPERTY) continue;
    auto* prop = static_cast<PUPropertyAbstractNode*>(child);
    std::string word;
    if (prop->name == matToken[MAT_TOKEN_TEXTURE]) {
      // Not validated and only the first value counts; a later texture unit in the same material
      // overwrites the name, so the last one wins.
      if (!prop->values.empty() && getString(*prop->values.front(), &word)) material->textureName = word;
    } else if (prop->name == matToken[MAT_TOKEN_TEX_ADDRESS_MODE]) {
      // Failed validation or parsing leaves the address mode as it was.
      if (!passValidateProperty(compiler, prop, prop->name, VAL_STRING) || !getString(*prop->values.front(), &word)) {
        continue;
      }
      // An unrecognised word also leaves the mode unchanged.
      if (word == matToken[MAT_TOKEN_CLAMP]) material->addressMode = GL_CLAMP_TO_EDGE;
      if (word == matToken[MAT_TOKEN_REPEAT]) material->addressMode = GL_REPEAT;
      if (word == matToken[MAT_TOKEN_MIRROR]) material->addressMode = GL_MIRRORED_REPEAT;
    }
  }
  return true;
}

}  // namespace kite
