/*
 * Keeps one process-wide map from key to GLProgram, and the destructor releases one reference for
 * each entry. Built-in keys are matched against a table of shader source pairs and are linked on
 * their first lookup or by loadDefaultGLPrograms. Other keys are loaded from files under "shader/"
 * or stored through addGLProgram. Reloads reset and relink built-ins that already exist without
 * replacing the objects, so pointers held elsewhere stay valid. A custom event listener registered
 * in init rebuilds the lit 3D programs when a configuration file is loaded, and the destructor
 * unregisters it.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/shaders/Shaders.h"

namespace kite {

namespace {

// Created lazily by getInstance and cleared by destroyInstance, so a call after destroyInstance
// builds a fresh cache.
GLProgramCache* s_sharedGLProgramCache = nullptr;

// One built-in program: pointers to its key and source strings, which are read only when a program
// is built. lightMacros marks sources that get the light-limit defines from
// getShaderMacrosForLight prepended.
struct BuiltinProgram {
  const char* const* key;
  const char* const* vertex;
  const char* const* fragment;
  bool lightMacros;
};

// Indexed by the program type.
const BuiltinProgram kBuiltins[] = {
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &ktPositionTextureColor_vert,
     &ktPositionTextureColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &ktPositionTextureColor_noMVP_vert,
     &ktPositionTextureColor_noMVP_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &ktPositionTextureColor_vert,
     &ktPositionTextureColorAlphaTest_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &ktPositionTextureColor_noMVP_vert,
     &ktPositionTextureColorAlphaTest_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_COLOR, &ktPositionColor_vert, &ktPositionColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, &ktPositionColorTextureAsPointsize_vert,
     &ktPositionColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &ktPositionTextureColor_noMVP_vert,
     &ktPositionColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE, &ktPositionTexture_vert, &ktPositionTexture_frag,
     false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &ktPositionTexture_uColor_vert,
     &ktPositionTexture_uColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &ktPositionTextureA8Color_vert,
     &ktPositionTextureA8Color_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_U_COLOR, &ktPosition_uColor_vert, &ktPosition_uColor_frag,
     false},
    {&GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &ktPositionColorLengthTexture_vert,
     &ktPositionColorLengthTexture_frag, false},
    {&GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &ktLabel_vert,
     &ktLabelDistanceFieldNormal_frag, false},
    {&GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &ktLabel_vert,
     &ktLabelDistanceFieldGlow_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_GRAYSCALE, &ktPositionTextureColor_noMVP_vert,
     &ktPositionTexture_GrayScale_frag, false},
    {&GLProgram::SHADER_NAME_LABEL_NORMAL, &ktLabel_vert, &ktLabelNormal_frag, false},
    {&GLProgram::SHADER_NAME_LABEL_OUTLINE, &ktLabel_vert, &ktLabelOutline_frag, false},
    {&GLProgram::SHADER_3D_POSITION, &kt3D_PositionTex_vert, &kt3D_Color_frag, false},
    {&GLProgram::SHADER_3D_POSITION_TEXTURE, &kt3D_PositionTex_vert, &kt3D_ColorTex_frag, false},
    {&GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &kt3D_SkinPositionTex_vert, &kt3D_ColorTex_frag,
     false},
    {&GLProgram::SHADER_3D_POSITION_NORMAL, &kt3D_PositionNormalTex_vert, &kt3D_ColorNormal_frag,
     true},
    {&GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, &kt3D_PositionNormalTex_vert,
     &kt3D_ColorNormalTex_frag, true},
    {&GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, &kt3D_SkinPositionNormalTex_vert,
     &kt3D_ColorNormalTex_frag, true},
    {&GLProgram::SHADER_3D_PARTICLE_TEXTURE, &kt3D_Particle_vert, &kt3D_Particle_tex_frag, false},
    {&GLProgram::SHADER_3D_PARTICLE_COLOR, &kt3D_Particle_vert, &kt3D_Particle_color_frag, false},
    {&GLProgram::SHADER_3D_SKYBOX, &kt3D_Skybox_vert, &kt3D_Skybox_frag, false},
    {&GLProgram::SHADER_3D_TERRAIN, &kt3D_Terrain_vert, &kt3D_Terrain_frag, false},
    {&GLProgram::SHADER_CAMERA_CLEAR, &ktCameraClear_vert, &ktCameraClear_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR_NO_MVP, &ktPositionTextureColor_noMVP_vert,
     &ktPositionTextureA8Color_frag, false},
};

// The table has 29 rows and a row's index is its type, so kLoadOrder, kUColorType and the range 20
// to 22 in reloadDefaultGLProgramsRelativeToLights all depend on the row order above.
constexpr int kBuiltinCount = static_cast<int>(sizeof(kBuiltins) / sizeof(kBuiltins[0]));
// Row 10 is the position-with-uniform-colour program, whose "aVertex" attribute is bound to
// location 0 before linking.
constexpr int kUColorType = 10;

// The built-in program type of a key; -1 for other keys.
int builtinType(const std::string& key) {
  // Linear search comparing the key with each row's key string; the first match wins.
  for (int type = 0; type < kBuiltinCount; ++type) {
    if (key == *kBuiltins[type].key) return type;
  }
  return -1;
}

// The load order: the particle-colour program (24) before the particle-texture one (23).
const int kLoadOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                          14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 23, 25, 26, 27, 28};

}  // namespace

// A failed allocation or init leaves the pointer null, so the next call tries again and callers
// must handle nullptr.
GLProgramCache* GLProgramCache::getInstance() {
  if (!s_sharedGLProgramCache) {
    s_sharedGLProgramCache = new (std::nothrow) GLProgramCache();
    if (s_sharedGLProgramCache && !s_sharedGLProgramCache->init()) {
      delete s_sharedGLProgramCache;
      s_sharedGLProgramCache = nullptr;
    }
  }
  return s_sharedGLProgramCache;
}

void GLProgramCache::destroyInstance() {
  // Gives up the singleton's reference and forgets the pointer, so a later getInstance builds a
  // new cache.
  if (s_sharedGLProgramCache) s_sharedGLProgramCache->release();
  s_sharedGLProgramCache = nullptr;
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache() {
  if (_configListener) {
    // The dispatcher is held weakly, so the listener is removed only if the dispatcher still
    // exists. The reference retained in init is then dropped, and the callback that captures this
    // is not left registered.
    if (EventDispatcher* dispatcher = _configDispatcher.get()) dispatcher->removeEventListener(_configListener);
    _configListener->release();
  }
  // Null slots come from failed file loads in getGLProgram and are skipped.
  for (auto& entry : _programs) {
    if (entry.second) entry.second->release();
  }
}

bool GLProgramCache::init() {
  // The built-in programs are linked as they are first asked for: a game
  // starts without compiling the dozens it never draws with.
  // New light limits from a loaded configuration rebuild the lit programs.
  EventDispatcher* dispatcher = Director::hasInstance() ? Director::getInstance()->getEventDispatcher() : nullptr;
  // Without a Director there is no dispatcher, and light-limit changes from a configuration load
  // are not picked up.
  if (dispatcher) {
    _configListener = EventListenerCustom::create(
        Configuration::CONFIG_FILE_LOADED, [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
    if (_configListener) {
      // Retained so the destructor can remove and release it; the weak dispatcher pointer records
      // where it was added.
      _configListener->retain();
      dispatcher->addEventListenerWithFixedPriority(_configListener, -1);
      _configDispatcher = dispatcher;
    }
  }
  return true;
}

void GLProgramCache::loadDefaultGLPrograms() {
  // Walks kLoadOrder rather than the table, so the particle-colour program is built before the
  // particle-texture one. Keys already built by getGLProgram are skipped, so a second call builds
  // nothing new.
  for (int type : kLoadOrder) {
    const std::string key = *kBuiltins[type].key;
    if (_programs.count(key)) continue;
    auto* program = new (std::nothrow) GLProgram();
    // An allocation failure skips the type; getGLProgram will try again on lookup.
    if (!program) continue;
    loadDefaultGLProgram(program, type);
    _programs.emplace(key, program);
  }
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
  // Out-of-range types leave the program untouched.
  if (type < 0 || type >= kBuiltinCount) return;
  const BuiltinProgram& row = kBuiltins[type];
  // Lit programs get the macros prepended to both stages. For example, limits 1, 2 and 0 put
  // MAX_DIRECTIONAL_LIGHT_NUM 1, MAX_POINT_LIGHT_NUM 2 and MAX_SPOT_LIGHT_NUM 0 ahead of the
  // source text.
  if (row.lightMacros) {
    const std::string macros = getShaderMacrosForLight();
    const std::string vertex = macros + *row.vertex;
    const std::string fragment = macros + *row.fragment;
    program->initWithByteArrays(vertex.c_str(), fragment.c_str());
  } else {
    program->initWithByteArrays(*row.vertex, *row.fragment);
  }
  // Attribute locations bound in GL take effect at the next link, so this has to come before
  // link().
  if (type == kUColorType) program->bindAttribLocation("aVertex", 0);
  // Uniforms are updated even when linking fails; only a linked program is tagged with its
  // built-in key.
  const bool linked = program->link();
  program->updateUniforms();
  if (linked) program->setBuiltinKey(*row.key);
}

void GLProgramCache::reloadDefaultGLPrograms() {
  // Every built-in that has been built is reset and relinked from the table; built-ins not yet
  // built are left for their first lookup.
  for (int type = 0; type < kBuiltinCount; ++type) reloadLoadedProgram(type);
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights() {
  // Types 20 to 22 are exactly the rows with lightMacros set, so only these need the new
  // light-limit defines.
  for (int type = 20; type <= 22; ++type) reloadLoadedProgram(type);
}

// Built-in programs not asked for yet are built from the current state when they are.
void GLProgramCache::reloadLoadedProgram(int type) {
  auto found = _programs.find(*kBuiltins[type].key);
  // Null slots and types never built are skipped.
  if (found == _programs.end() || !found->second) return;
  // The same object is reset and rebuilt, so pointers held by states and nodes stay valid.
  found->second->reset();
  loadDefaultGLProgram(found->second, type);
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
  auto found = _programs.find(key);
  // A registered key returns its stored pointer, which may be null after a failed file load; the
  // files are not tried again.
  if (found != _programs.end()) return found->second;
  const int type = builtinType(key);
  if (type >= 0) {
    auto* builtin = new (std::nothrow) GLProgram();
    if (!builtin) return nullptr;
    // The map entry holds the construction reference, and the destructor releases it.
    loadDefaultGLProgram(builtin, type);
    _programs.emplace(key, builtin);
    return builtin;
  }
  GLProgram* program =
      GLProgram::createWithFilenames("shader/" + key + ".vsh", "shader/" + key + ".fsh");
  addGLProgram(program, key);
  return program;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
  // Retaining before the slot is touched lets a re-add of the same program cancel out: retain then
  // release leaves the cache with exactly one reference.
  if (program) program->retain();
  // operator[] inserts a null slot for a new key, so the replace check below finds nothing to
  // release.
  GLProgram*& slot = _programs[key];
  // The replaced program loses the cache's reference (holders keep their own).
  if (slot && slot != program) slot->release();
  else if (slot == program && program) program->release();
  slot = program;
}

std::string GLProgramCache::getShaderMacrosForLight() const {
  Configuration* conf = Configuration::getInstance();
  char text[256];
  std::snprintf(text, sizeof(text),
                "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n"
                "\n#define MAX_POINT_LIGHT_NUM %d \n"
                "\n#define MAX_SPOT_LIGHT_NUM %d \n",
                conf->getMaxSupportDirLightInShader(), conf->getMaxSupportPointLightInShader(),
                conf->getMaxSupportSpotLightInShader());
  return text;
}

}  // namespace kite
