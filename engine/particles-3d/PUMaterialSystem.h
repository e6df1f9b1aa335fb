// Particle materials: the records read from ".material" scripts, the cache
// that holds them by name, and the translators of the material sections.
#pragma once

#include <string>
#include <vector>

#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec4.h"
#include "particles-3d/PUScriptTranslator.h"

struct stat;
struct FTW;

namespace kite {

// The words material translators compare with, by slot.
enum PUMaterialTokenSlot {
  MAT_TOKEN_TECHNIQUE,
  MAT_TOKEN_PASS,
  MAT_TOKEN_LIGHTING,
  MAT_TOKEN_AMBIENT,
  MAT_TOKEN_DIFFUSE,
  MAT_TOKEN_SPECULAR,
  MAT_TOKEN_EMISSIVE,
  MAT_TOKEN_SCENE_BLEND,
  MAT_TOKEN_DEPTH_CHECK,
  MAT_TOKEN_DEPTH_WRITE,
  MAT_TOKEN_TEXTURE_UNIT,
  MAT_TOKEN_TEXTURE,
  MAT_TOKEN_TEX_ADDRESS_MODE,
  MAT_TOKEN_ON,
  MAT_TOKEN_OFF,
  MAT_TOKEN_ADD,
  MAT_TOKEN_ALPHA_BLEND,
  MAT_TOKEN_COLOUR_BLEND,
  MAT_TOKEN_MODULATE,
  MAT_TOKEN_REPLACE,
  MAT_TOKEN_SRC_COLOUR,
  MAT_TOKEN_ONE,
  MAT_TOKEN_ZERO,
  MAT_TOKEN_DEST_COLOUR,
  MAT_TOKEN_REPEAT,
  MAT_TOKEN_CLAMP,
  MAT_TOKEN_MIRROR,
  MAT_TOKEN_COUNT,
};
extern const std::string matToken[MAT_TOKEN_COUNT];

class PUMaterial : public Ref {
 public:
  PUMaterial();

  std::string sourceFile;
  std::string materialName;
  bool lightingEnabled = true;
  Vec4 ambient;
  Vec4 diffuse;
  Vec4 specular;
  Vec4 emissive;
  float specularPower = 0.0f;
  BlendFunc sceneBlend;
  bool depthCheck = true;
  bool depthWriting = true;
  std::string textureName;
  unsigned int addressMode;
};

class PUMaterialCache {
 public:
  static PUMaterialCache* Instance();

  PUMaterialCache() = default;
  ~PUMaterialCache();
  PUMaterialCache(const PUMaterialCache&) = delete;
  PUMaterialCache& operator=(const PUMaterialCache&) = delete;

  // The first material of that name, or null.
  PUMaterial* getMaterial(const std::string& name);
  // False, and no change, when the name is taken; otherwise retained and appended.
  bool addMaterial(PUMaterial* material);
  // Loads one material script; false when it yields no nodes. A file already
  // compiled is not translated again.
  bool loadMaterials(const std::string& path);
  // Loads every ".material" file below the folder, in the walk's order.
  bool loadMaterialsFromSearchPaths(const std::string& folder);

  static int iterPath(const char* path, const struct stat* fileStatus, int entryType, struct FTW* walk);

 private:
  std::vector<PUMaterial*> _materialMap;  // retained
};

class KTPUMaterialTranslator : public PUScriptTranslator {
 public:
  void setMaterialSystem(PUMaterialCache* cache) { _ms = cache; }
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

 private:
  PUMaterialCache* _ms = nullptr;  // not owned
};

class PUMaterialTechniqueTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUMaterialPassTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUMaterialTextureUnitTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
