/*
 * Draws a Spine skeleton as an engine node. initWithFile loads the atlas and the skeleton file,
 * initialize sets up a shared world-vertex buffer, a polygon batch and a premultiplied-alpha
 * shader, and update advances the skeleton by scaled time. draw only queues a custom command. When
 * the renderer runs it, drawSkeleton walks the slots in draw order, fills the shared buffer
 * through computeWorldVertices, gets each attachment's texture from the virtual getTexture
 * overloads and feeds triangles to the batch, flushing whenever additive blending toggles.
 * getBoundingBox writes into the same buffer, and drawDebug overlays slot outlines and bones when
 * they are enabled.
 */
#include "editor-support/spine/SkeletonRenderer.h"

#include <cfloat>
#include <new>

#include "app/Director.h"
#include "editor-support/spine/Atlas.h"
#include "editor-support/spine/Attachments.h"
#include "editor-support/spine/Extension.h"
#include "editor-support/spine/PolygonBatch.h"
#include "editor-support/spine/Skeleton.h"
#include "editor-support/spine/SkeletonJson.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace spine {

namespace {

// Capacity of the shared world-vertex buffer in floats, two per vertex, so 500 vertices at most
// per attachment; computeWorldVertices skips any mesh larger than that.
constexpr int32_t kWorldVerticesFloats = 1000;
constexpr int32_t kBatchCapacity = 2000;
// Splits a region's four corners into two triangles, 0-1-2 and 2-3-0.
const int32_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

// Attachments keep an atlas region as their renderer object, and its page's renderer object holds
// the texture. A missing region or page yields null, and drawSkeleton then skips the slot.
kite::Texture2D* textureOf(void* rendererObject) {
  auto* region = static_cast<spAtlasRegion*>(rendererObject);
  if (!region || !region->page) return nullptr;
  return static_cast<kite::Texture2D*>(region->page->rendererObject);
}

// What both mesh kinds hand the batch.
template <typename Mesh>
void meshParts(const Mesh* mesh, const float** uvs, const int32_t** triangles, int32_t* trianglesCount, float* r,
               float* g, float* b, float* a) {
  *uvs = mesh->uvs;
  *triangles = mesh->triangles;
  *trianglesCount = mesh->trianglesCount;
  *r = mesh->r, *g = mesh->g, *b = mesh->b, *a = mesh->a;
}

// Colour values from files may fall outside 0..255: clamp before narrowing.
uint8_t toByte(float value) {
  // The negated test also sends NaN to 0. Examples: -3 gives 0, 300 gives 255, and 127.9 truncates
  // to 127.
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint8_t>(value);
}

}  // namespace

// The node is not autoreleased until init succeeds, so a failed node is deleted directly; deleting
// the null pointer from a failed allocation does nothing.
SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                   float scale) {
  auto* node = new (std::nothrow) SkeletonRenderer();
  if (node && node->initWithFile(skeletonDataFile, atlasFile, scale)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

SkeletonRenderer::SkeletonRenderer() = default;

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
  initWithFile(skeletonDataFile, atlasFile, scale);
}

SkeletonRenderer::~SkeletonRenderer() {
  // Skeleton data is disposed only when initWithFile created it, which is what _ownsSkeletonData
  // records.
  if (_ownsSkeletonData && _skeleton) spSkeletonData_dispose(_skeleton->data);
  if (_atlas) spAtlas_dispose(_atlas);
  if (_skeleton) spSkeleton_dispose(_skeleton);
  KT_SAFE_RELEASE(_batch);
  SP_FREE(_worldVertices);
}

bool SkeletonRenderer::initWithFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
  // A node that already has a skeleton is not reloaded; false is returned and the old skeleton is
  // kept.
  if (_skeleton) return false;
  // The atlas is stored before anything else can fail, so it stays with the node and the
  // destructor disposes it even when the skeleton does not load.
  _atlas = spAtlas_createFromFile(atlasFile.c_str(), nullptr);
  if (!_atlas) {
    kite::log("Spine: atlas not loaded: %s", atlasFile.c_str());
    return false;
  }
  spSkeletonJson* json = spSkeletonJson_create(_atlas);
  if (!json) return false;
  // The scale has to be set on the reader before the file is read.
  json->scale = scale;
  spSkeletonData* data = spSkeletonJson_readSkeletonDataFile(json, skeletonDataFile.c_str());
  // Null data means the file failed to load; data together with an error text is still usable and
  // only logged.
  if (!data)
    kite::log("Spine: skeleton not loaded: %s", json->error ? json->error : skeletonDataFile.c_str());
  else if (json->error)
    kite::log("Spine: %s: %s", skeletonDataFile.c_str(), json->error);  // an animation was left out
  // The reader is disposed on both paths, after its error text has been logged and before the
  // early return.
  spSkeletonJson_dispose(json);
  if (!data) return false;
  _skeleton = spSkeleton_create(data);
  if (!_skeleton) {
    spSkeletonData_dispose(data);
    return false;
  }
  // From here on the destructor disposes the data along with the skeleton.
  _ownsSkeletonData = true;
  initialize();
  return true;
}

void SkeletonRenderer::initialize() {
  // The buffer and the batch are allocated once and reused on every frame; the null checks keep a
  // second initialize from allocating them again.
  if (!_worldVertices) _worldVertices = SP_MALLOC(float, kWorldVerticesFloats);
  if (!_batch) {
    _batch = PolygonBatch::createWithCapacity(kBatchCapacity);
    KT_SAFE_RETAIN(_batch);
  }
  // One and one-minus-source-alpha blending expects colours already multiplied by alpha, and
  // setOpacityModifyRGB(true) makes drawSkeleton produce such colours.
  _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  setOpacityModifyRGB(true);
  setGLProgram(kite::GLProgramCache::getInstance()->getGLProgram(kite::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
}

void SkeletonRenderer::onEnter() {
  // When the JavaScript binding returns true for the event (code 0 here, 1 in onExit), the base
  // Node::onEnter is not run.
  if (_scriptType == kite::kScriptTypeJavascript && kite::ScriptEngineManager::sendNodeEventToJSExtended(this, 0))
    return;
  Node::onEnter();
}

void SkeletonRenderer::onExit() {
  if (_scriptType == kite::kScriptTypeJavascript && kite::ScriptEngineManager::sendNodeEventToJSExtended(this, 1))
    return;
  Node::onExit();
}

void SkeletonRenderer::update(float deltaTime) {
  // The time scale multiplies the step: at 2, a 0.016 s frame advances the skeleton by 0.032 s,
  // and 0 freezes it.
  if (_skeleton) spSkeleton_update(_skeleton, deltaTime * _timeScale);
}

void SkeletonRenderer::draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t transformFlags) {
  _drawCommand.init(_globalZOrder);
  // The command runs later in this frame with the transform kept here; a lambda holding the
  // matrix itself would allocate every frame.
  _drawTransform = transform;
  _drawTransformFlags = transformFlags;
  // The lambda captures only this, so it is built on the first draw and then reused; it reads the
  // members when it runs and so picks up the latest transform.
  if (!_drawCommand.func) _drawCommand.func = [this]() { drawSkeleton(_drawTransform, _drawTransformFlags); };
  renderer->addCommand(&_drawCommand);
}

int32_t SkeletonRenderer::computeWorldVertices(spSlot* slot) const {
  spAttachment* attachment = slot->attachment;
  // Region attachments always give 8 floats: x and y for each of four corners.
  if (!attachment || !_worldVertices) return 0;
  int32_t floats = 0;
  switch (attachment->type) {
    case SP_ATTACHMENT_REGION:
      spRegionAttachment_computeWorldVertices(reinterpret_cast<spRegionAttachment*>(attachment), slot->bone,
                                              _worldVertices);
      return 8;
    case SP_ATTACHMENT_MESH:
      // For meshes the float count comes from the attachment and is checked against the buffer
      // before anything is written. Example: 1200 floats logs 600 vertices against 500 and returns
      // 0.
      floats = reinterpret_cast<spMeshAttachment*>(attachment)->verticesCount;
      break;
    case SP_ATTACHMENT_SKINNED_MESH:
      floats = reinterpret_cast<spSkinnedMeshAttachment*>(attachment)->uvsCount;
      break;
    default:
      return 0;
  }
  if (floats > kWorldVerticesFloats) {
    if (!_reportedOversize)
      kite::log("Spine: attachment %s has %d vertices, more than the %d drawn; it is skipped", attachment->name,
                static_cast<int>(floats / 2), static_cast<int>(kWorldVerticesFloats / 2));
    // The flag is mutable so this const method can set it; only the first oversized attachment per
    // node is logged.
    _reportedOversize = true;
    return 0;
  }
  if (attachment->type == SP_ATTACHMENT_MESH)
    spMeshAttachment_computeWorldVertices(reinterpret_cast<spMeshAttachment*>(attachment), slot, _worldVertices);
  else
    spSkinnedMeshAttachment_computeWorldVertices(reinterpret_cast<spSkinnedMeshAttachment*>(attachment), slot,
                                                 _worldVertices);
  return floats;
}

void SkeletonRenderer::drawSkeleton(const kite::Mat4& transform, uint32_t /*transformFlags*/) {
  kite::GLProgramState* state = getGLProgramState();
  // Without a skeleton, a batch or shader state nothing is drawn, the debug overlay included.
  if (!_skeleton || !_batch || !state) return;
  state->apply(transform);

  const kite::Color3B& color = getColor();
  // The node's colour and displayed opacity are copied into the skeleton on each frame, converted
  // from 0..255 to 0..1.
  _skeleton->r = color.r / 255.0f;
  _skeleton->g = color.g / 255.0f;
  _skeleton->b = color.b / 255.0f;
  _skeleton->a = getDisplayedOpacity() / 255.0f;

  // -1 matches neither 0 nor 1, so the first drawn slot always flushes and sets the blend
  // function.
  int additive = -1;
  for (int32_t i = 0; i < _skeleton->slotsCount; ++i) {
    // Iterating drawOrder rather than slots means later entries are drawn over earlier ones.
    spSlot* slot = _skeleton->drawOrder[i];
    spAttachment* attachment = slot->attachment;
    if (!attachment) continue;
    kite::Texture2D* texture = nullptr;
    const float* uvs = nullptr;
    const int32_t* triangles = nullptr;
    int32_t trianglesCount = 0;
    float r = 1, g = 1, b = 1, a = 1;
    switch (attachment->type) {
      case SP_ATTACHMENT_REGION: {
        auto* region = reinterpret_cast<spRegionAttachment*>(attachment);
        texture = getTexture(region);
        uvs = region->uvs;
        triangles = kQuadTriangles;
        trianglesCount = 6;
        r = region->r, g = region->g, b = region->b, a = region->a;
        break;
      }
      case SP_ATTACHMENT_MESH: {
        auto* mesh = reinterpret_cast<spMeshAttachment*>(attachment);
        texture = getTexture(mesh);
        meshParts(mesh, &uvs, &triangles, &trianglesCount, &r, &g, &b, &a);
        break;
      }
      case SP_ATTACHMENT_SKINNED_MESH: {
        auto* mesh = reinterpret_cast<spSkinnedMeshAttachment*>(attachment);
        texture = getTexture(mesh);
        meshParts(mesh, &uvs, &triangles, &trianglesCount, &r, &g, &b, &a);
        break;
      }
      default:
        continue;
    }
    // A slot with no texture, no UVs or no computed vertices is skipped without touching the blend
    // state.
    if (!texture || !uvs) continue;
    const int32_t floats = computeWorldVertices(slot);
    if (floats == 0) continue;

    const int slotAdditive = slot->data->additiveBlending ? 1 : 0;
    // Pending triangles have to go out under the old blend function before it changes. Additive
    // slots keep the source factor and use one as the destination factor.
    if (slotAdditive != additive) {
      _batch->flush();
      kite::GL::blendFunc(_blendFunc.src, slotAdditive ? GL_ONE : _blendFunc.dst);
      additive = slotAdditive;
    }
    kite::Color4B vertexColor;
    // Alpha is the product of the skeleton, slot and attachment alphas. With premultiplied alpha
    // each colour channel is scaled by that byte, otherwise by 255. Example: all colours 1 and
    // alphas 1, 0.5 and 1 give alpha 127, with red 127 when premultiplied and 255 when not.
    vertexColor.a = toByte(_skeleton->a * slot->a * a * 255);
    const float multiplier = _premultipliedAlpha ? vertexColor.a : 255;
    vertexColor.r = toByte(multiplier * (r * (_skeleton->r * slot->r)));
    vertexColor.g = toByte(multiplier * (g * (_skeleton->g * slot->g)));
    vertexColor.b = toByte(multiplier * (b * (_skeleton->b * slot->b)));
    // An attachment the batch rejects is dropped for this frame, and the first one is reported.
    if (!_batch->add(texture, _worldVertices, uvs, floats, triangles, trianglesCount, vertexColor)) {
      if (!_reportedOversize) kite::log("Spine: attachment %s is too large to draw", attachment->name);
      _reportedOversize = true;
    }
  }
  // The final flush sends whatever remains, and the debug overlay is drawn after it so it lies on
  // top.
  _batch->flush();

  if (_debugSlots || _debugBones) drawDebug(transform);
}

void SkeletonRenderer::drawDebug(const kite::Mat4& transform) {
  // The overlay draws untextured lines and points in a uniform colour, straight from client-side
  // arrays.
  auto* program = kite::GLProgramCache::getInstance()->getGLProgram(kite::GLProgram::SHADER_NAME_POSITION_U_COLOR);
  if (!program) return;
  program->use();
  program->setUniformsForBuiltins(transform);
  const int32_t colorLocation = program->getUniformLocation("u_color");
  const int32_t sizeLocation = program->getUniformLocation("u_pointSize");
  // With no vertex array object or array buffer bound, the attribute pointer given below is read
  // as a client memory address.
  kite::GL::bindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  kite::GL::enableVertexAttribs(1u << kite::GLProgram::VERTEX_ATTRIB_POSITION);
  kite::GL::blendFunc(_blendFunc.src, _blendFunc.dst);
  // Each call draws one array and adds one batch and its vertex count to the renderer's
  // statistics.
  auto drawArray = [&](GLenum mode, const float* points, int count, float r, float g, float b) {
    program->setUniformLocationWith4f(colorLocation, r, g, b, 1);
    glVertexAttribPointer(kite::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points);
    kite::GL::drawArrays(mode, 0, count);
    if (auto* renderer = kite::Director::getInstance()->getRenderer()) {
      renderer->addDrawnBatches(1);
      renderer->addDrawnVertices(count);
    }
  };
  if (_debugSlots) {
    glLineWidth(1);
    for (int32_t i = 0; i < _skeleton->slotsCount; ++i) {
      spSlot* slot = _skeleton->drawOrder[i];
      // Only region attachments are outlined, in blue, through their four world corners.
      if (!slot->attachment || slot->attachment->type != SP_ATTACHMENT_REGION) continue;
      float corners[8];
      spRegionAttachment_computeWorldVertices(reinterpret_cast<spRegionAttachment*>(slot->attachment), slot->bone,
                                              corners);
      drawArray(GL_LINE_LOOP, corners, 4, 0, 0, 1);
    }
  }
  if (_debugBones) {
    glLineWidth(2);
    for (int32_t i = 0; i < _skeleton->bonesCount; ++i) {
      const spBone* bone = _skeleton->bones[i];
      // Each bone is a red line from its world origin along its length, with the first column of
      // its world matrix (m00, m10) as the direction. Example: length 10, m00 1 and m10 0 at (5,
      // 5) ends at (15, 5).
      const float line[4] = {bone->worldX, bone->worldY, bone->data->length * bone->m00 + bone->worldX,
                             bone->data->length * bone->m10 + bone->worldY};
      drawArray(GL_LINES, line, 2, 1, 0, 0);
    }
    // Next comes a point of size 4 for each bone: the first bone is blue and the rest are green.
    program->setUniformLocationWith1f(sizeLocation, 4);
    for (int32_t i = 0; i < _skeleton->bonesCount; ++i) {
      const spBone* bone = _skeleton->bones[i];
      const float point[2] = {bone->worldX, bone->worldY};
      if (i == 0)
        drawArray(GL_POINTS, point, 1, 0, 0, 1);
      else
        drawArray(GL_POINTS, point, 1, 0, 1, 0);
    }
  }
}

// These are virtual so a subclass can supply another texture; the base version reads it through
// the atlas region.
kite::Texture2D* SkeletonRenderer::getTexture(spRegionAttachment* attachment) const {
  return textureOf(attachment->rendererObject);
}
kite::Texture2D* SkeletonRenderer::getTexture(spMeshAttachment* attachment) const {
  return textureOf(attachment->rendererObject);
}
kite::Texture2D* SkeletonRenderer::getTexture(spSkinnedMeshAttachment* attachment) const {
  return textureOf(attachment->rendererObject);
}

// The box covers every slot's world vertices, scaled by the node's scale and offset by its
// position. Example: x from -10 to 30 at scale 2 and position 100 gives x 80 and width 80.
// Computing it overwrites the shared vertex buffer.
kite::Rect SkeletonRenderer::getBoundingBox() const {
  if (!_skeleton) return kite::Rect(getPositionX(), getPositionY(), 0, 0);
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  const float scaleX = getScaleX(), scaleY = getScaleY();
  for (int32_t i = 0; i < _skeleton->slotsCount; ++i) {
    const int32_t floats = computeWorldVertices(_skeleton->slots[i]);
    // The v + 1 < floats test keeps each x, y pair inside the count even when the count is odd.
    for (int32_t v = 0; v + 1 < floats; v += 2) {
      const float x = _worldVertices[v] * scaleX, y = _worldVertices[v + 1] * scaleY;
      if (x < minX) minX = x;
      if (y < minY) minY = y;
      if (x > maxX) maxX = x;
      if (y > maxY) maxY = y;
    }
  }
  // Nothing drawable: an empty box at the node's position.
  if (minX > maxX) return kite::Rect(getPositionX(), getPositionY(), 0, 0);
  return kite::Rect(minX + getPositionX(), minY + getPositionY(), maxX - minX, maxY - minY);
}

void SkeletonRenderer::setToSetupPose() {
  if (_skeleton) spSkeleton_setToSetupPose(_skeleton);
}
void SkeletonRenderer::setBonesToSetupPose() {
  if (_skeleton) spSkeleton_setBonesToSetupPose(_skeleton);
}
void SkeletonRenderer::setSlotsToSetupPose() {
  if (_skeleton) spSkeleton_setSlotsToSetupPose(_skeleton);
}

bool SkeletonRenderer::setSkin(const std::string& skinName) {
  // An empty name is passed to the skeleton call as a null pointer.
  return setSkin(skinName.empty() ? nullptr : skinName.c_str());
}

bool SkeletonRenderer::setSkin(const char* skinName) {
  // False when there is no skeleton or when the call returns 0.
  return _skeleton ? spSkeleton_setSkinByName(_skeleton, skinName) != 0 : false;
}

void SkeletonRenderer::setBlendFunc(const kite::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
const kite::BlendFunc& SkeletonRenderer::getBlendFunc() const { return _blendFunc; }
// drawSkeleton reads this flag to decide whether the colour channels are multiplied by the vertex
// alpha.
void SkeletonRenderer::setOpacityModifyRGB(bool value) { _premultipliedAlpha = value; }
bool SkeletonRenderer::isOpacityModifyRGB() const { return _premultipliedAlpha; }

}  // namespace spine
