/*
 * Turns one mesh part, a material, an optional texture and an optional skin into a MeshCommand
 * that is queued on the renderer at each draw. The setters keep retain counts and push each change
 * into the material's passes. setTexture, setGLProgramState, setBlendFunc (when a material is set)
 * and setMeshIndexData also refresh the command's material ID through bindMeshCommand. draw writes
 * per-pass uniforms for the colour and the skin matrix palette, and the light uniforms when the
 * running scene has lights, and then adds the command. Light values are gathered into one static
 * set of arrays that each call rebuilds from scratch.
 */
#include "3d/Mesh.h"

#include <new>
#include <vector>

#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "app/Director.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Light.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexIndexBuffer.h"

namespace kite {

namespace {

// Cache key of the shared transparent 1×1 texture that setTexture(nullptr) falls back to.
const char* const kDummyTextureKey = "/dummyTexture";

// Passes of the material's current technique, or null when there is no material or no technique;
// callers check before iterating.
const Vector<Pass*>* currentPasses(Material* material) {
  if (!material) return nullptr;
  Technique* technique = material->getTechnique();
  return technique ? &technique->getPasses() : nullptr;
}

// The light values, shared by every mesh and rebuilt on each call.
struct LightArrays {
  // Each array has one slot per shader light of its type and is resized to the configuration's
  // limit on every call.
  std::vector<Vec3> dirColor, dirDirection;
  std::vector<Vec3> pointColor, pointPosition;
  std::vector<float> pointRangeInverse;
  std::vector<Vec3> spotColor, spotPosition, spotDirection;
  std::vector<float> spotInnerCos, spotOuterCos, spotRangeInverse;
};

// A function-local static built on first use and reused by all meshes, so the vectors keep their
// capacity from one call to the next.
LightArrays& lightArrays() {
  static LightArrays arrays;
  return arrays;
}

// Scales the 0–255 colour bytes to 0–1 and then by intensity: colour (255, 128, 0) at intensity 2
// gives (2, about 1.004, 0).
Vec3 lightColor(const BaseLight* light) {
  const Color3B& c = light->getDisplayedColor();
  const float i = light->getIntensity();
  return Vec3(c.r / 255.0f * i, c.g / 255.0f * i, c.b / 255.0f * i);
}

// Takes the translation part (elements 12–14) of the node-to-world matrix as the light's position
// in the world.
Vec3 worldPosition(BaseLight* light) {
  const Mat4& m = light->getNodeToWorldTransform();
  return Vec3(m.m[12], m.m[13], m.m[14]);
}

}  // namespace

Mesh* Mesh::create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin) {
  auto* mesh = new (std::nothrow) Mesh();
  if (!mesh) return nullptr;
  // Has no effect yet: with no material set, bindMeshCommand returns at once, and it returns again
  // inside setMeshIndexData for the same reason.
  mesh->bindMeshCommand();
  mesh->_name = name;
  mesh->setMeshIndexData(indexData);
  mesh->setSkin(skin);
  // Autoreleased, so a caller that keeps the mesh must retain it.
  mesh->autorelease();
  return mesh;
}

// The blend starts as non-premultiplied alpha and reaches a material only when setBlendFunc or
// setGLProgramState pushes it.
Mesh::Mesh() : _blend(BlendFunc::ALPHA_NON_PREMULTIPLIED) {}

Mesh::~Mesh() {
  KT_SAFE_RELEASE(_texture);
  KT_SAFE_RELEASE(_skin);
  KT_SAFE_RELEASE(_meshIndexData);
  KT_SAFE_RELEASE(_material);
  _visibleChanged = nullptr;
}

ssize_t Mesh::getMeshVertexAttribCount() const {
  MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
  return data ? data->getMeshVertexAttribCount() : 0;
}

// An out-of-range index logs and returns a reference to a default-constructed static attribute
// instead of failing.
const MeshVertexAttrib& Mesh::getMeshVertexAttribute(int idx) {
  static const MeshVertexAttrib none;
  if (idx < 0 || idx >= getMeshVertexAttribCount()) {
    log("Mesh: no vertex attribute %d (the mesh has %d)", idx, static_cast<int>(getMeshVertexAttribCount()));
    return none;
  }
  return _meshIndexData->getMeshVertexData()->getMeshVertexAttrib(idx);
}

int Mesh::getVertexSizeInBytes() const {
  VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
  return buffer ? buffer->getSizePerVertex() : 0;
}

// The callback fires only on a real change, so setting the same value twice calls it once.
void Mesh::setVisible(bool visible) {
  if (_visible == visible) return;
  _visible = visible;
  if (_visibleChanged) _visibleChanged();
}

void Mesh::setTexture(const std::string& texPath) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  // Without a texture cache this passes null, and the null branch of the other overload also needs
  // the cache, so the mesh ends up with no texture.
  setTexture(cache ? cache->addImage(texPath) : nullptr);
}

void Mesh::setTexture(Texture2D* tex) {
  // A null texture becomes the shared dummy. It is looked up by key, and on a miss it is made once
  // from a single transparent black pixel (4 bytes, 1×1, 8 bits per channel) and cached under that
  // key.
  if (!tex) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache) {
      tex = cache->getTextureForKey(kDummyTextureKey);
      if (!tex) {
        auto* image = new (std::nothrow) Image();
        const unsigned char zeros[4] = {0, 0, 0, 0};
        if (image && image->initWithRawData(zeros, 4, 1, 1, 8)) {
          tex = cache->addImage(image, kDummyTextureKey);
        }
        // Drops the local image reference, also when initWithRawData failed.
        KT_SAFE_RELEASE(image);
      }
    }
  }
  if (tex != _texture) {
    // Swaps the retained reference; the comparison skips the retain/release pair when the texture
    // is unchanged.
    KT_SAFE_RETAIN(tex);
    KT_SAFE_RELEASE(_texture);
    _texture = tex;
  }
  // Every pass of the current technique gets the texture even when it is unchanged, so passes
  // created by a new material pick it up.
  if (const Vector<Pass*>* passes = currentPasses(_material)) {
    for (Pass* pass : *passes) pass->setTexture(tex);
  }
  // Rebinds because the material ID includes the name of the first pass's texture.
  bindMeshCommand();
}

// Only the material reference swap sits under the equality check. The vertex attribute bindings
// below are rebuilt on every call, for all techniques, from the current index data and each pass's
// program state. This method does not refresh the command's material ID.
void Mesh::setMaterial(Material* material) {
  if (_material != material) {
    KT_SAFE_RELEASE(_material);
    _material = material;
    KT_SAFE_RETAIN(_material);
  }
  if (!_material) return;
  for (Technique* technique : _material->getTechniques()) {
    for (Pass* pass : technique->getPasses()) {
      pass->setVertexAttribBinding(
          VertexAttribBinding::create(_meshIndexData, pass->getGLProgramState()));
    }
  }
}

void Mesh::setGLProgramState(GLProgramState* glProgramState) {
  setMaterial(Material::createWithGLStateProgram(glProgramState));
  // Re-applies the stored texture to the passes of the new material.
  if (_texture) setTexture(_texture);
  // The stored blend always reaches the new material.
  const BlendFunc blend = _blend;
  // Setting DISABLE first makes setBlendFunc see a change, so its early return for an equal pair
  // is skipped, for example for the default non-premultiplied blend.
  _blend = BlendFunc::DISABLE;
  setBlendFunc(blend);
  bindMeshCommand();
}

GLProgramState* Mesh::getGLProgramState() const {
  const Vector<Pass*>* passes = currentPasses(_material);
  // The first pass's state stands for the whole mesh; the result is null with no material, no
  // technique or no passes.
  return passes && !passes->empty() ? passes->at(0)->getGLProgramState() : nullptr;
}

void Mesh::setBlendFunc(const BlendFunc& blendFunc) {
  // Compares only src and dst; an equal pair changes nothing and skips the rebind.
  if (_blend.src == blendFunc.src && _blend.dst == blendFunc.dst) return;
  _blend = blendFunc;
  // Without a material the blend is only stored, and setGLProgramState applies it later.
  if (_material) {
    _material->getStateBlock()->setBlendFunc(blendFunc);
    bindMeshCommand();
  }
}

void Mesh::setSkin(MeshSkin* skin) {
  if (_skin == skin) return;
  KT_SAFE_RETAIN(skin);
  KT_SAFE_RELEASE(_skin);
  _skin = skin;
  // The box depends on the skin's root bone, so it is recomputed.
  calculateAABB();
}

void Mesh::setMeshIndexData(MeshIndexData* indexdata) {
  if (_meshIndexData == indexdata) return;
  KT_SAFE_RETAIN(indexdata);
  KT_SAFE_RELEASE(_meshIndexData);
  _meshIndexData = indexdata;
  calculateAABB();
  bindMeshCommand();
}

// Starts from the part's bind-pose box. With a skin, it finds the topmost ancestor of bone 0 that
// still belongs to the skin and moves the box by that bone's world matrix times its inverse bind
// pose. For example, with bone 0 under bone 1 under bone 2, and bone 2 outside the skin, the walk
// stops at bone 1.
void Mesh::calculateAABB() {
  if (!_meshIndexData) return;
  _aabb = _meshIndexData->getAABB();
  // No skin, or a skin with no bones, leaves the unskinned box.
  if (!_skin || _skin->getSkinBoneCount() == 0) return;
  Bone3D* root = _skin->getBoneByIndex(0);
  while (root->getParentBone() && _skin->getBoneIndex(root->getParentBone()) >= 0) {
    root = root->getParentBone();
  }
  _aabb.transform(root->getWorldMat() * _skin->getInvBindPose(root));
}

// The ID is built from the first pass's texture name (0 when there is none), its program state and
// both buffer handles, with the premultiplied blend constant. The method also switches on culling
// and depth test in the material's state block.
void Mesh::bindMeshCommand() {
  if (!_material || !_meshIndexData) return;
  const Vector<Pass*>* passes = currentPasses(_material);
  Pass* first = passes && !passes->empty() ? passes->at(0) : nullptr;
  const uint32_t texture = first && first->getTexture() ? first->getTexture()->getName() : 0;
  VertexBuffer* vb = _meshIndexData->getVertexBuffer();
  IndexBuffer* ib = _meshIndexData->getIndexBuffer();
  _meshCommand.genMaterialID(texture, first ? first->getGLProgramState() : nullptr,
                             vb ? vb->getVBO() : 0, ib ? ib->getVBO() : 0,
                             BlendFunc::ALPHA_PREMULTIPLIED);
  _material->getStateBlock()->setCullFace(true);
  _material->getStateBlock()->setDepthTest(true);
}

void Mesh::draw(Renderer* renderer, float globalZ, const Mat4& transform, uint32_t flags,
                unsigned int lightMask, const Vec4& color, bool /*forceDepthWrite*/) {
  // Skips hidden meshes and those missing a material, part data or renderer.
  if (!_visible || !_material || !_meshIndexData || !renderer) return;
  // A colour alpha below 1, for example 0.5, makes an otherwise opaque mesh transparent for this
  // draw.
  const bool transparent = _isTransparent || color.w < 1.0f;
  VertexBuffer* vb = _meshIndexData->getVertexBuffer();
  IndexBuffer* ib = _meshIndexData->getIndexBuffer();
  if (!vb || !ib) return;  // a part without vertices cannot be drawn
  // Transparent draws use depth 0 instead of globalZ and have the 3D render flag added.
  _meshCommand.init(transparent ? 0.0f : globalZ, _material, vb->getVBO(), ib->getVBO(),
                    _meshIndexData->getPrimitiveType(), GL_UNSIGNED_SHORT, ib->getIndexNumber(),
                    transform, transparent ? flags | RenderCommand::FLAGS_RENDER_AS_3D : flags);
  RenderState::StateBlock* block = _material->getStateBlock();
  // Depth writes are switched on for every draw, transparent ones included.
  block->setDepthWrite(true);
  _meshCommand.setSkipBatching(transparent);
  _meshCommand.setTransparent(transparent);
  _meshCommand.set3D(!_force2DQueue);
  // Blending is on for transparent or 2D-queued meshes and off otherwise; the blend function
  // itself sits in the state block.
  block->setBlend(_force2DQueue || transparent);

  Scene* scene = Director::getInstance()->getRunningScene();
  if (const Vector<Pass*>* passes = currentPasses(_material)) {
    for (Pass* pass : *passes) {
      GLProgramState* state = pass->getGLProgramState();
      if (!state) continue;
      // u_color is set for each pass before the lights, because the no-normals path of
      // setLightUniforms may overwrite it with an ambient-tinted colour.
      state->setUniformVec4("u_color", color);
      if (_skin) {
        state->setUniformVec4v("u_matrixPalette", _skin->getMatrixPaletteSize(),
                               _skin->getMatrixPalette());
      }
      if (scene && !scene->getLights().empty()) setLightUniforms(pass, scene, color, lightMask);
    }
  }
  renderer->addCommand(&_meshCommand);
}

void Mesh::setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, unsigned int lightmask) {
  GLProgramState* state = pass->getGLProgramState();
  const auto& lights = scene->getLights();
  // A light takes part only when it is enabled and shares at least one bit with lightmask.
  auto takes = [lightmask](const BaseLight* light) {
    return light->isEnabled() && (light->getLightFlag() & lightmask) != 0;
  };
  VertexAttribBinding* binding = pass->getVertexAttributeBinding();
  // Normals decide the path: when the pass's binding has no normal attribute, only ambient light
  // tints u_color; with normals, the full light arrays are uploaded.
  const bool hasNormals = binding && (binding->getVertexAttribsFlags() &
                                      (1u << GLProgram::VERTEX_ATTRIB_NORMAL));
  if (!hasNormals) {
    Vec3 ambient;
    bool found = false;
    for (BaseLight* light : lights) {
      if (!takes(light) || light->getLightType() != LightType::AMBIENT) continue;
      const Color3B& c = light->getDisplayedColor();
      const float i = light->getIntensity();
      // Sums in 0–255 units and divides once afterwards: ambient lights (255, 255, 255) at 0.5 and
      // (0, 0, 255) at 1 give (0.5, 0.5, 1.5).
      ambient += Vec3(c.r * i, c.g * i, c.b * i);
      found = true;
    }
    // With no ambient light, u_color keeps the plain colour that draw set.
    if (found) {
      ambient = ambient / 255.0f;
      state->setUniformVec4("u_color", Vec4(color.x * ambient.x, color.y * ambient.y,
                                            color.z * ambient.z, color.w));
    }
    return;
  }

  Configuration* conf = Configuration::getInstance();
  // Shader limits come from the configuration; a negative limit counts as 0 and leaves out that
  // light type's uniforms.
  const size_t d = static_cast<size_t>(std::max(0, conf->getMaxSupportDirLightInShader()));
  const size_t p = static_cast<size_t>(std::max(0, conf->getMaxSupportPointLightInShader()));
  const size_t s = static_cast<size_t>(std::max(0, conf->getMaxSupportSpotLightInShader()));
  LightArrays& a = lightArrays();
  // Slots beyond the lights found stay zero, so unused shader slots carry no colour.
  a.dirColor.assign(d, Vec3::ZERO);
  a.dirDirection.assign(d, Vec3::ZERO);
  a.pointColor.assign(p, Vec3::ZERO);
  a.pointPosition.assign(p, Vec3::ZERO);
  a.pointRangeInverse.assign(p, 0.0f);
  a.spotColor.assign(s, Vec3::ZERO);
  a.spotPosition.assign(s, Vec3::ZERO);
  a.spotDirection.assign(s, Vec3::ZERO);
  a.spotInnerCos.assign(s, 0.0f);
  a.spotOuterCos.assign(s, 0.0f);
  a.spotRangeInverse.assign(s, 0.0f);
  Vec3 ambient;
  size_t di = 0, pi = 0, si = 0;
  for (BaseLight* light : lights) {
    if (!takes(light)) continue;
    switch (light->getLightType()) {
      case LightType::DIRECTIONAL:
        // Lights past the limit are left out, in scene order.
        if (di < d) {
          auto* dir = static_cast<DirectionLight*>(light);
          a.dirColor[di] = lightColor(light);
          a.dirDirection[di] = dir->getDirectionInWorld().getNormalized();
          ++di;
        }
        break;
      case LightType::POINT:
        if (pi < p) {
          auto* point = static_cast<PointLight*>(light);
          a.pointColor[pi] = lightColor(light);
          a.pointPosition[pi] = worldPosition(light);
          // The range is stored inverted: a range of 10 gives 0.1.
          a.pointRangeInverse[pi] = 1.0f / point->getRange();
          ++pi;
        }
        break;
      case LightType::SPOT:
        if (si < s) {
          auto* spot = static_cast<SpotLight*>(light);
          a.spotColor[si] = lightColor(light);
          a.spotPosition[si] = worldPosition(light);
          a.spotDirection[si] = spot->getDirectionInWorld().getNormalized();
          a.spotInnerCos[si] = spot->getCosInnerAngle();
          a.spotOuterCos[si] = spot->getCosOuterAngle();
          a.spotRangeInverse[si] = 1.0f / spot->getRange();
          ++si;
        }
        break;
      // Ambient lights have no cap and simply add up, here already scaled to 0–1 by lightColor.
      case LightType::AMBIENT:
        ambient += lightColor(light);
        break;
    }
  }
  const auto n = [](size_t count) { return static_cast<ssize_t>(count); };
  // Each group is uploaded at its full limit count, zero padding included, and only when the
  // shader has slots for that type.
  if (d > 0) {
    state->setUniformVec3v("u_DirLightSourceColor", n(d), a.dirColor.data());
    state->setUniformVec3v("u_DirLightSourceDirection", n(d), a.dirDirection.data());
  }
  if (p > 0) {
    state->setUniformVec3v("u_PointLightSourceColor", n(p), a.pointColor.data());
    state->setUniformVec3v("u_PointLightSourcePosition", n(p), a.pointPosition.data());
    state->setUniformFloatv("u_PointLightSourceRangeInverse", n(p), a.pointRangeInverse.data());
  }
  if (s > 0) {
    state->setUniformVec3v("u_SpotLightSourceColor", n(s), a.spotColor.data());
    state->setUniformVec3v("u_SpotLightSourcePosition", n(s), a.spotPosition.data());
    state->setUniformVec3v("u_SpotLightSourceDirection", n(s), a.spotDirection.data());
    state->setUniformFloatv("u_SpotLightSourceInnerAngleCos", n(s), a.spotInnerCos.data());
    state->setUniformFloatv("u_SpotLightSourceOuterAngleCos", n(s), a.spotOuterCos.data());
    state->setUniformFloatv("u_SpotLightSourceRangeInverse", n(s), a.spotRangeInverse.data());
  }
  // Ambient is always written, as (0, 0, 0) when there is none.
  state->setUniformVec3("u_AmbientLightSourceColor", ambient);
}

}  // namespace kite
