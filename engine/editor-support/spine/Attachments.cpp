/*
 * Builds and frees the attachment kinds, maps their atlas UVs and transforms their vertices into
 * world space through bones. Each create function registers its type's dispose function with
 * _spAttachment_init. A region attachment gets its UVs when it is made and needs updateOffset
 * before computeWorldVertices. Meshes copy region data first and get their UVs from updateUVs. The
 * atlas loader dispatches through a small vtable: newAttachment clears the error strings, then
 * asks the loader's function to find the region by path and fill in the new attachment.
 */
#include "editor-support/spine/Attachments.h"

#include <cmath>
#include <cstdio>

#include "editor-support/spine/Atlas.h"
#include "editor-support/spine/Extension.h"
#include "editor-support/spine/Skeleton.h"

namespace {

// Each dispose helper runs the shared deinit, then frees only the arrays its own type owns before
// freeing the object.
void disposeRegion(spAttachment* attachment) {
  auto* self = reinterpret_cast<spRegionAttachment*>(attachment);
  _spAttachment_deinit(attachment);
  SP_FREE(self->path);
  SP_FREE(self);
}

void disposeMesh(spAttachment* attachment) {
  auto* self = reinterpret_cast<spMeshAttachment*>(attachment);
  _spAttachment_deinit(attachment);
  SP_FREE(self->path);
  SP_FREE(self->vertices);
  SP_FREE(self->regionUVs);
  SP_FREE(self->uvs);
  SP_FREE(self->triangles);
  SP_FREE(self->edges);
  SP_FREE(self);
}

void disposeSkinnedMesh(spAttachment* attachment) {
  auto* self = reinterpret_cast<spSkinnedMeshAttachment*>(attachment);
  _spAttachment_deinit(attachment);
  SP_FREE(self->path);
  SP_FREE(self->bones);
  SP_FREE(self->weights);
  SP_FREE(self->regionUVs);
  SP_FREE(self->uvs);
  SP_FREE(self->triangles);
  SP_FREE(self->edges);
  SP_FREE(self);
}

void disposeBoundingBox(spAttachment* attachment) {
  auto* self = reinterpret_cast<spBoundingBoxAttachment*>(attachment);
  _spAttachment_deinit(attachment);
  SP_FREE(self->vertices);
  SP_FREE(self);
}

// Page coordinates of region UVs (count floats).
float* mapUVs(const float* regionUVs, int32_t count, float u, float v, float u2, float v2, int32_t rotate) {
  // Allocates at least one float, so a zero count still gives a buffer. Only full pairs are
  // written. Example: u = 0.5, v = 0, u2 = 1, v2 = 0.25 with region UV (0.5, 1) unrotated gives
  // (0.75, 0.25).
  float* uvs = SP_MALLOC(float, count > 0 ? count : 1);
  if (!uvs) return nullptr;
  const float width = u2 - u, height = v2 - v;
  for (int32_t i = 0; i + 1 < count; i += 2) {
    if (rotate) {
      uvs[i] = u + regionUVs[i + 1] * width;
      uvs[i + 1] = v + height - regionUVs[i] * height;
    } else {
      uvs[i] = u + regionUVs[i] * width;
      uvs[i + 1] = v + regionUVs[i + 1] * height;
    }
  }
  return uvs;
}

void transformPairs(const float* in, int32_t count, const spBone* bone, float* out) {
  // The bone's 2x2 matrix is applied, then the bone's world position and the skeleton position are
  // added. With an identity matrix, world (10, 0) and skeleton x = 5, the point (1, 2) becomes
  // (16, 2).
  const float x = bone->skeleton->x + bone->worldX, y = bone->skeleton->y + bone->worldY;
  for (int32_t i = 0; i + 1 < count; i += 2) {
    const float vx = in[i], vy = in[i + 1];
    out[i] = vx * bone->m00 + vy * bone->m01 + x;
    out[i + 1] = vx * bone->m10 + vy * bone->m11 + y;
  }
}

}  // namespace

spRegionAttachment* spRegionAttachment_create(const char* name) {
  auto* self = SP_NEW(spRegionAttachment);
  if (!self) return nullptr;
  // Unit scale and all color channels at 1 are the defaults until loaded data replaces them.
  self->scaleX = self->scaleY = 1;
  self->r = self->g = self->b = self->a = 1;
  _spAttachment_init(&self->super, name, SP_ATTACHMENT_REGION, disposeRegion);
  return self;
}

void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, int32_t rotate) {
  // Rotated, each corner takes the UV that unrotated corner k - 1 would get, with corner 1 taking
  // corner 4's, which turns the texture a quarter turn.
  if (rotate) {
    self->uvs[SP_VERTEX_X1] = u2; self->uvs[SP_VERTEX_Y1] = v2;
    self->uvs[SP_VERTEX_X2] = u;  self->uvs[SP_VERTEX_Y2] = v2;
    self->uvs[SP_VERTEX_X3] = u;  self->uvs[SP_VERTEX_Y3] = v;
    self->uvs[SP_VERTEX_X4] = u2; self->uvs[SP_VERTEX_Y4] = v;
  } else {
    self->uvs[SP_VERTEX_X1] = u;  self->uvs[SP_VERTEX_Y1] = v2;
    self->uvs[SP_VERTEX_X2] = u;  self->uvs[SP_VERTEX_Y2] = v;
    self->uvs[SP_VERTEX_X3] = u2; self->uvs[SP_VERTEX_Y3] = v;
    self->uvs[SP_VERTEX_X4] = u2; self->uvs[SP_VERTEX_Y4] = v2;
  }
}

void spRegionAttachment_updateOffset(spRegionAttachment* self) {
  // An untrimmed size of 0 (a broken atlas) would divide by zero: such a region has no extent.
  const float originalWidth = static_cast<float>(self->regionOriginalWidth);
  const float originalHeight = static_cast<float>(self->regionOriginalHeight);
  // Example: width 100 with an original width of 200 at scale 1 gives 0.5, so the trimmed offsets
  // and size are halved.
  const float regionScaleX = originalWidth != 0 ? self->width / originalWidth * self->scaleX : 0.0f;
  const float regionScaleY = originalHeight != 0 ? self->height / originalHeight * self->scaleY : 0.0f;
  const float localX = -self->width / 2 * self->scaleX + self->regionOffsetX * regionScaleX;
  const float localY = -self->height / 2 * self->scaleY + self->regionOffsetY * regionScaleY;
  const float localX2 = localX + self->regionWidth * regionScaleX;
  const float localY2 = localY + self->regionHeight * regionScaleY;
  const float radians = self->rotation * SP_DEG_RAD;
  const float c = std::cos(radians), s = std::sin(radians);
  // The corners follow the same order as setUVs, so offset pair i goes with uvs pair i. They are
  // rotated, then moved by x and y.
  const float corners[4][2] = {{localX, localY}, {localX, localY2}, {localX2, localY2}, {localX2, localY}};
  for (int i = 0; i < 4; ++i) {
    const float p = corners[i][0], q = corners[i][1];
    self->offset[2 * i] = p * c - q * s + self->x;
    self->offset[2 * i + 1] = p * s + q * c + self->y;
  }
}

void spRegionAttachment_computeWorldVertices(const spRegionAttachment* self, const spBone* bone, float* out) {
  // offset must already be filled by updateOffset. out receives 8 floats.
  transformPairs(self->offset, 8, bone, out);
}

spMeshAttachment* spMeshAttachment_create(const char* name) {
  auto* self = SP_NEW(spMeshAttachment);
  if (!self) return nullptr;
  self->r = self->g = self->b = self->a = 1;
  _spAttachment_init(&self->super, name, SP_ATTACHMENT_MESH, disposeMesh);
  return self;
}

void spMeshAttachment_updateUVs(spMeshAttachment* self) {
  // A null regionUVs maps nothing and yields a one-float buffer. The old uvs are freed only after
  // the new ones exist.
  float* uvs = mapUVs(self->regionUVs, self->regionUVs ? self->verticesCount : 0, self->regionU, self->regionV,
                      self->regionU2, self->regionV2, self->regionRotate);
  SP_FREE(self->uvs);
  self->uvs = uvs;
}

void spMeshAttachment_computeWorldVertices(const spMeshAttachment* self, const spSlot* slot, float* out) {
  // Slot deform vertices replace the setup vertices only when their count matches exactly.
  const float* vertices = slot->attachmentVerticesCount == self->verticesCount && slot->attachmentVertices
                              ? slot->attachmentVertices
                              : self->vertices;
  transformPairs(vertices, self->verticesCount, slot->bone, out);
}

spSkinnedMeshAttachment* spSkinnedMeshAttachment_create(const char* name) {
  auto* self = SP_NEW(spSkinnedMeshAttachment);
  if (!self) return nullptr;
  self->r = self->g = self->b = self->a = 1;
  _spAttachment_init(&self->super, name, SP_ATTACHMENT_SKINNED_MESH, disposeSkinnedMesh);
  return self;
}

void spSkinnedMeshAttachment_updateUVs(spSkinnedMeshAttachment* self) {
  float* uvs = mapUVs(self->regionUVs, self->regionUVs ? self->uvsCount : 0, self->regionU, self->regionV,
                      self->regionU2, self->regionV2, self->regionRotate);
  SP_FREE(self->uvs);
  self->uvs = uvs;
}

void spSkinnedMeshAttachment_computeWorldVertices(const spSkinnedMeshAttachment* self, const spSlot* slot,
                                                  float* out) {
  const spSkeleton* skeleton = slot->bone->skeleton;
  // Deform offsets are used only when they cover every influence.
  const float* ffd = slot->attachmentVerticesCount != 0 && slot->attachmentVerticesCount == self->weightsCount / 3 * 2
                         ? slot->attachmentVertices
                         : nullptr;
  int32_t w = 0, f = 0, o = 0;
  // bones is laid out as runs: an influence count followed by that many bone indexes. For example,
  // {2, 0, 3} is one vertex weighted between bones 0 and 3, reading weights[0..5] as two (x, y,
  // weight) triples and ffd as two pairs.
  for (int32_t v = 0; v < self->bonesCount;) {
    float wx = 0, wy = 0;
    const int32_t nn = self->bones[v] + v + 1;
    for (++v; v < nn; ++v, w += 3, f += 2) {
      const spBone* bone = skeleton->bones[self->bones[v]];
      float vx = self->weights[w], vy = self->weights[w + 1];
      const float weight = self->weights[w + 2];
      if (ffd) {
        vx += ffd[f];
        vy += ffd[f + 1];
      }
      wx += (vx * bone->m00 + vy * bone->m01 + bone->worldX) * weight;
      wy += (vx * bone->m10 + vy * bone->m11 + bone->worldY) * weight;
    }
    // The skeleton position is added once per vertex, after the weighted sum.
    out[o++] = wx + skeleton->x;
    out[o++] = wy + skeleton->y;
  }
}

spBoundingBoxAttachment* spBoundingBoxAttachment_create(const char* name) {
  auto* self = SP_NEW(spBoundingBoxAttachment);
  if (!self) return nullptr;
  // Bounding boxes carry no color or region data.
  _spAttachment_init(&self->super, name, SP_ATTACHMENT_BOUNDING_BOX, disposeBoundingBox);
  return self;
}

void _spAttachmentLoader_init(spAttachmentLoader* self, void (*dispose)(spAttachmentLoader* loader),
                              spAttachment* (*newAttachment)(spAttachmentLoader* loader, spSkin* skin,
                                                             spAttachmentType type, const char* name,
                                                             const char* path)) {
  // If allocation fails, vtable stays null. newAttachment then returns null, and dispose falls
  // back to deinit.
  self->vtable = SP_NEW(_spAttachmentLoaderDispatch);
  if (!self->vtable) return;
  self->vtable->dispose = dispose;
  self->vtable->newAttachment = newAttachment;
}

void _spAttachmentLoader_deinit(spAttachmentLoader* self) {
  SP_FREE(self->vtable);
  self->vtable = nullptr;
  // The error strings are reset to null so a later set or free starts clean.
  SP_FREE(self->error1);
  SP_FREE(self->error2);
  self->error1 = self->error2 = nullptr;
}

void spAttachmentLoader_dispose(spAttachmentLoader* self) {
  if (!self) return;
  // The loader's own dispose is expected to deinit it, and self is freed here afterwards in either
  // case.
  if (self->vtable && self->vtable->dispose)
    self->vtable->dispose(self);
  else
    _spAttachmentLoader_deinit(self);
  SP_FREE(self);
}

spAttachment* spAttachmentLoader_newAttachment(spAttachmentLoader* self, spSkin* skin, spAttachmentType type,
                                               const char* name, const char* path) {
  // Errors are cleared before each call, so error1 and error2 describe only this request.
  SP_FREE(self->error1);
  SP_FREE(self->error2);
  self->error1 = self->error2 = nullptr;
  if (!self->vtable || !self->vtable->newAttachment) return nullptr;
  return self->vtable->newAttachment(self, skin, type, name, path);
}

void _spAttachmentLoader_setError(spAttachmentLoader* self, const char* error1, const char* error2) {
  _spSetString(&self->error1, error1);
  _spSetString(&self->error2, error2);
}

void _spAttachmentLoader_setUnknownTypeError(spAttachmentLoader* self, spAttachmentType type) {
  // Sixteen bytes hold any int's digits and sign.
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(type));
  _spAttachmentLoader_setError(self, "Unknown attachment type: ", buffer);
}

namespace {

// Works for both mesh types because they share these field names. rendererObject points at the
// atlas region without owning it.
template <typename Mesh>
void copyRegion(Mesh* mesh, const spAtlasRegion* region) {
  mesh->rendererObject = const_cast<spAtlasRegion*>(region);
  mesh->regionU = region->u;
  mesh->regionV = region->v;
  mesh->regionU2 = region->u2;
  mesh->regionV2 = region->v2;
  mesh->regionRotate = region->rotate;
  mesh->regionOffsetX = region->offsetX;
  mesh->regionOffsetY = region->offsetY;
  mesh->regionWidth = region->width;
  mesh->regionHeight = region->height;
  mesh->regionOriginalWidth = region->originalWidth;
  mesh->regionOriginalHeight = region->originalHeight;
}

spAttachment* atlasNewAttachment(spAttachmentLoader* loader, spSkin* /*skin*/, spAttachmentType type,
                                 const char* name, const char* path) {
  // path finds the atlas region and name labels the attachment. Allocation failures return null
  // without setting an error.
  auto* self = reinterpret_cast<spAtlasAttachmentLoader*>(loader);
  switch (type) {
    case SP_ATTACHMENT_BOUNDING_BOX:
      return reinterpret_cast<spAttachment*>(spBoundingBoxAttachment_create(name));
    case SP_ATTACHMENT_REGION:
    case SP_ATTACHMENT_MESH:
    case SP_ATTACHMENT_SKINNED_MESH: {
      spAtlasRegion* region = spAtlas_findRegion(self->atlas, path);
      if (!region) {
        _spAttachmentLoader_setError(loader, "Region not found: ", path);
        return nullptr;
      }
      if (type == SP_ATTACHMENT_REGION) {
        spRegionAttachment* attachment = spRegionAttachment_create(name);
        if (!attachment) return nullptr;
        attachment->rendererObject = region;
        // Region attachments get their UVs now. Meshes only copy the region values and build their
        // UVs later in updateUVs.
        spRegionAttachment_setUVs(attachment, region->u, region->v, region->u2, region->v2, region->rotate);
        attachment->regionOffsetX = region->offsetX;
        attachment->regionOffsetY = region->offsetY;
        attachment->regionWidth = region->width;
        attachment->regionHeight = region->height;
        attachment->regionOriginalWidth = region->originalWidth;
        attachment->regionOriginalHeight = region->originalHeight;
        return &attachment->super;
      }
      if (type == SP_ATTACHMENT_MESH) {
        spMeshAttachment* attachment = spMeshAttachment_create(name);
        if (!attachment) return nullptr;
        copyRegion(attachment, region);
        return &attachment->super;
      }
      spSkinnedMeshAttachment* attachment = spSkinnedMeshAttachment_create(name);
      if (!attachment) return nullptr;
      copyRegion(attachment, region);
      return &attachment->super;
    }
    default:
      _spAttachmentLoader_setUnknownTypeError(loader, type);
      return nullptr;
  }
}

}  // namespace

spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas) {
  auto* self = SP_NEW(spAtlasAttachmentLoader);
  if (!self) return nullptr;
  // The dispose function is plain deinit, so disposing the loader never frees the atlas, which the
  // caller still owns.
  _spAttachmentLoader_init(&self->super, _spAttachmentLoader_deinit, atlasNewAttachment);
  self->atlas = atlas;
  return self;
}
