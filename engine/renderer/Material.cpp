/*
 * Builds materials from a properties file, from an already loaded properties tree, or from a
 * single program state. Parsing goes down the namespaces: material, then technique, then pass,
 * then shader with its sampler children; renderState blocks can appear at each level. Shader
 * properties become uniform values or binding texts on the pass's GLProgramState, and sampler
 * blocks load and configure textures. clone copies the render state and each technique, then finds
 * the current technique again by name.
 */
#include "renderer/Material.h"

#include <strings.h>

#include <new>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Properties.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "platform/GL.h"
#include "renderer/GLProgramState.h"
#include "renderer/Pass.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Tolerates null: if either string is null the result is false, never a match.
bool same(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

bool sameIgnoringCase(const char* a, const char* b) {
  return a && b && strcasecmp(a, b) == 0;
}

// Anything other than REPEAT, in any case, becomes GL_CLAMP_TO_EDGE, and that includes null and
// "MIRRORED_REPEAT".
GLint wrapFrom(const char* value) {
  return sameIgnoringCase(value, "REPEAT") ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// A null or unknown name gives the fallback the caller passes in.
GLint minFilterFrom(const char* value, GLint fallback) {
  static const struct {
    const char* name;
    GLint filter;
  } filters[] = {{"NEAREST", GL_NEAREST},
                 {"LINEAR", GL_LINEAR},
                 {"NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
                 {"LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
                 {"NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
                 {"LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR}};
  for (const auto& f : filters) {
    if (sameIgnoringCase(value, f.name)) return f.filter;
  }
  return fallback;
}

// Only NEAREST, in any case, gives GL_NEAREST; anything else, including null, gives GL_LINEAR.
GLint magFilterFrom(const char* value) {
  return sameIgnoringCase(value, "NEAREST") ? GL_NEAREST : GL_LINEAR;
}

}  // namespace

Material* Material::createWithFilename(const std::string& path) {
  FileUtils* files = FileUtils::getInstance();
  // With no FileUtils the path counts as not found.
  const std::string fullPath = files ? files->fullPathForFilename(path) : std::string();
  if (fullPath.empty()) {
    log("Material: no file %s", path.c_str());
    return nullptr;
  }
  auto* material = new (std::nothrow) Material();
  if (!material) return nullptr;
  material->initWithFile(fullPath);
  material->autorelease();
  return material;
}

Material* Material::createWithProperties(Properties* materialProperties) {
  auto* material = new (std::nothrow) Material();
  if (!material) return nullptr;
  // With null properties the result is an empty material that has no techniques.
  if (materialProperties) material->parseProperties(materialProperties);
  material->autorelease();
  return material;
}

Material* Material::createWithGLStateProgram(GLProgramState* programState) {
  auto* material = new (std::nothrow) Material();
  if (!material) return nullptr;
  // On failure the material has not reached the autorelease pool yet, so it is deleted directly.
  if (!material->initWithGLProgramState(programState)) {
    delete material;
    return nullptr;
  }
  material->autorelease();
  return material;
}

Material::~Material() = default;

bool Material::initWithFile(const std::string& path) {
  Properties* tree = Properties::createNonRefCounted(path);
  if (!tree) {
    log("Material: %s holds no properties", path.c_str());
    return false;
  }
  Properties* material = tree;
  // When the root namespace has no name, the first namespace inside it is taken as the material.
  if (tree->getNamespace()[0] == '\0') material = tree->getNextNamespace();
  const bool found = material != nullptr;
  if (found) {
    parseProperties(material);
  } else {
    log("Material: %s holds no material", path.c_str());
  }
  // The tree was made without reference counting, so it is deleted here by hand on both paths.
  delete tree;
  return found;
}

bool Material::initWithGLProgramState(GLProgramState* state) {
  Technique* technique = Technique::createWithGLProgramState(this, state);
  if (!technique) return false;
  _techniques.pushBack(technique);
  _currentTechnique = technique;
  return true;
}

bool Material::parseProperties(Properties* materialProperties) {
  setName(materialProperties->getId());
  // Rewinding makes the walk start at the first namespace even if the tree was read before;
  // namespaces other than these two are passed over silently.
  materialProperties->rewind();
  while (Properties* space = materialProperties->getNextNamespace()) {
    if (same(space->getNamespace(), "technique")) {
      parseTechnique(space);
    } else if (same(space->getNamespace(), "renderState")) {
      parseRenderState(this, space);
    }
  }
  return true;
}

bool Material::parseTechnique(Properties* techniqueProperties) {
  Technique* technique = Technique::create(this);
  if (!technique) return false;
  _techniques.pushBack(technique);
  // The first technique parsed becomes the current one.
  if (!_currentTechnique) _currentTechnique = technique;
  technique->setName(techniqueProperties->getId());
  techniqueProperties->rewind();
  while (Properties* space = techniqueProperties->getNextNamespace()) {
    if (same(space->getNamespace(), "pass")) {
      parsePass(technique, space);
    } else if (same(space->getNamespace(), "renderState")) {
      parseRenderState(technique, space);
    }
  }
  return true;
}

bool Material::parsePass(Technique* technique, Properties* passProperties) {
  Pass* pass = Pass::create(technique);
  if (!pass) return false;
  technique->addPass(pass);
  passProperties->rewind();
  while (Properties* space = passProperties->getNextNamespace()) {
    if (same(space->getNamespace(), "shader")) {
      parseShader(pass, space);
    } else if (same(space->getNamespace(), "renderState")) {
      parseRenderState(pass, space);
    } else {
      // The pass has already been added to the technique, so it stays there with whatever it had
      // before the unknown namespace.
      log("Material: pass namespace %s is not known; the rest of the pass is skipped",
          space->getNamespace());
      return false;
    }
  }
  return true;
}

bool Material::parseShader(Pass* pass, Properties* shaderProperties) {
  const char* vertexShader = shaderProperties->getString("vertexShader");
  const char* fragmentShader = shaderProperties->getString("fragmentShader");
  const char* defines = shaderProperties->getString("defines", "");
  if (!vertexShader || !fragmentShader) {
    log("Material: a shader needs vertexShader and fragmentShader");
    return true;
  }
  GLProgramState* state =
      GLProgramState::getOrCreateWithShaders(vertexShader, fragmentShader, defines);
  if (!state) return true;
  pass->setGLProgramState(state);

  shaderProperties->rewind();
  while (const char* name = shaderProperties->getNextProperty()) {
    // These three keys configure the program itself, so they are not treated as uniforms.
    if (same(name, "defines") || same(name, "vertexShader") || same(name, "fragmentShader")) {
      continue;
    }
    parseUniform(state, shaderProperties, name);
  }
  // Nested sampler namespaces are walked after the plain properties; each sampler's id is also the
  // name of its uniform.
  while (Properties* space = shaderProperties->getNextNamespace()) {
    if (same(space->getNamespace(), "sampler")) parseSampler(state, space);
  }
  return true;
}

bool Material::parseSampler(GLProgramState* state, Properties* samplerProperties) {
  const char* path = samplerProperties->getString("path");
  TextureCache* cache = Director::getInstance()->getTextureCache();
  Texture2D* texture = path && cache ? cache->addImage(path) : nullptr;
  if (!texture) {
    log("Material: sampler %s has no texture", samplerProperties->getId());
    return false;
  }
  // Only the string "true", in any case, turns mipmaps on; a missing key reads as "false".
  const bool mipmap = sameIgnoringCase(samplerProperties->getString("mipmap", "false"), "true");
  if (mipmap) texture->generateMipmap();
  Texture2D::TexParams params;
  // The fallback depends on mipmapping: GL_LINEAR_MIPMAP_NEAREST when mipmaps were made, GL_LINEAR
  // otherwise.
  params.minFilter = static_cast<uint32_t>(minFilterFrom(
      samplerProperties->getString("minFilter"), mipmap ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR));
  params.magFilter = static_cast<uint32_t>(magFilterFrom(samplerProperties->getString("magFilter")));
  params.wrapS = static_cast<uint32_t>(wrapFrom(samplerProperties->getString("wrapS")));
  params.wrapT = static_cast<uint32_t>(wrapFrom(samplerProperties->getString("wrapT")));
  texture->setTexParameters(params);
  state->setUniformTexture(samplerProperties->getId(), texture);
  return true;
}

bool Material::parseUniform(GLProgramState* state, Properties* properties, const char* name) {
  switch (properties->getType(name)) {
    // Every number, even a whole one such as 3, is set as a float uniform.
    case Properties::NUMBER:
      state->setUniformFloat(name, properties->getFloat(name));
      return true;
    case Properties::VECTOR2: {
      Vec2 value;
      properties->getVec2(name, &value);
      state->setUniformVec2(name, value);
      return true;
    }
    case Properties::VECTOR3: {
      Vec3 value;
      properties->getVec3(name, &value);
      state->setUniformVec3(name, value);
      return true;
    }
    case Properties::VECTOR4: {
      Vec4 value;
      properties->getVec4(name, &value);
      state->setUniformVec4(name, value);
      return true;
    }
    case Properties::MATRIX: {
      Mat4 value;
      properties->getMat4(name, &value);
      state->setUniformMat4(name, value);
      return true;
    }
    // Any other type is handed over as binding text, to be resolved once the state has a node; a
    // property with no string value returns false.
    default: {
      const char* value = properties->getString(name);
      if (!value) return false;
      state->setParameterAutoBinding(name, value);
      return true;
    }
  }
}

void Material::parseRenderState(RenderState* renderState, Properties* properties) {
  StateBlock* block = renderState->getStateBlock();
  if (!block) return;
  properties->rewind();
  while (const char* name = properties->getNextProperty()) {
    // Each property's name and string value go to the state block unchanged.
    block->setState(name, properties->getString(name));
  }
}

Technique* Material::getTechniqueByName(const std::string& name) const {
  // A linear search; when two techniques share a name, the first one wins.
  for (Technique* technique : _techniques) {
    if (technique->getName() == name) return technique;
  }
  return nullptr;
}

void Material::setTechnique(const std::string& name) {
  // An unknown name leaves the current technique as it was.
  if (Technique* technique = getTechniqueByName(name)) _currentTechnique = technique;
}

void Material::addTechnique(Technique* technique) {
  // A null technique is ignored, and adding a technique never changes the current one.
  if (technique) _techniques.pushBack(technique);
}

Material::TargetProgramStateReader Material::s_targetProgramStateReader = nullptr;

void Material::setTargetProgramStateReader(TargetProgramStateReader reader) {
  s_targetProgramStateReader = reader;
}

GLProgramState* Material::getTargetProgramState() const {
  // Returns null when there is no target or no reader has been registered.
  return _target && s_targetProgramStateReader ? s_targetProgramStateReader(_target) : nullptr;
}

Material* Material::clone() const {
  auto* material = new (std::nothrow) Material();
  if (!material) return nullptr;
  // Copies the render-state part before the techniques are copied.
  cloneInto(material);
  for (Technique* technique : _techniques) {
    Technique* copy = technique->clone();
    // A technique that fails to clone is left out of the copy.
    if (!copy) continue;
    copy->setParent(material);
    material->_techniques.pushBack(copy);
  }
  if (_currentTechnique) {
    // The current technique is found again by name, so with duplicate names it is the first of
    // them; if that name is missing from the copy, the result is null.
    material->_currentTechnique = material->getTechniqueByName(_currentTechnique->getName());
  }
  material->autorelease();
  return material;
}

}  // namespace kite
