// The attachment kinds a slot shows, and the loaders that make them.
#pragma once

#include <cstdint>

#include "editor-support/spine/SkeletonData.h"

struct spAtlas;
struct spBone;
struct spSlot;

// Corner order: bottom left, top left, top right, bottom right (x, y each).
enum { SP_VERTEX_X1 = 0, SP_VERTEX_Y1, SP_VERTEX_X2, SP_VERTEX_Y2, SP_VERTEX_X3, SP_VERTEX_Y3, SP_VERTEX_X4, SP_VERTEX_Y4 };

// Rectangle attachment. Its spAttachment comes first, so a pointer to this struct and one to its
// embedded spAttachment share an address and can be cast either way. The other attachment and
// loader structs below are laid out by the same rule.
struct spRegionAttachment {
  spAttachment super;
  char* path;
  float x, y, scaleX, scaleY, rotation, width, height;
  float r, g, b, a;
  // Opaque pointer for the renderer; its type is not fixed here.
  void* rendererObject;
  int32_t regionOffsetX, regionOffsetY;
  int32_t regionWidth, regionHeight;
  int32_t regionOriginalWidth, regionOriginalHeight;
  // Eight floats, room for one x and y for each of the four corners that the enum above names; uvs
  // has the same size.
  float offset[8];
  float uvs[8];
};

// The region attachment computes its world vertices from one bone, while this mesh and the skinned
// mesh compute theirs from a slot, per the declarations below.
struct spMeshAttachment {
  spAttachment super;
  char* path;
  int32_t verticesCount;
  float* vertices;
  int32_t hullLength;
  float* regionUVs;
  float* uvs;
  int32_t trianglesCount;
  int32_t* triangles;
  float r, g, b, a;
  void* rendererObject;
  int32_t regionOffsetX, regionOffsetY;
  int32_t regionWidth, regionHeight;
  int32_t regionOriginalWidth, regionOriginalHeight;
  float regionU, regionV, regionU2, regionV2;
  int32_t regionRotate;
  int32_t edgesCount;
  int32_t* edges;
  float width, height;
};

// Holds bones and weights arrays, each with its own count, in place of the plain vertices array of
// spMeshAttachment; its texture, color and edge fields match that struct.
struct spSkinnedMeshAttachment {
  spAttachment super;
  char* path;
  int32_t bonesCount;
  int32_t* bones;
  int32_t weightsCount;
  float* weights;
  int32_t trianglesCount;
  int32_t* triangles;
  int32_t uvsCount;
  float* regionUVs;
  float* uvs;
  int32_t hullLength;
  float r, g, b, a;
  void* rendererObject;
  int32_t regionOffsetX, regionOffsetY;
  int32_t regionWidth, regionHeight;
  int32_t regionOriginalWidth, regionOriginalHeight;
  float regionU, regionV, regionU2, regionV2;
  int32_t regionRotate;
  int32_t edgesCount;
  int32_t* edges;
  float width, height;
};

// Holds only a vertex list, with no texture, color or UV fields.
struct spBoundingBoxAttachment {
  spAttachment super;
  int32_t verticesCount;
  float* vertices;
};

spRegionAttachment* spRegionAttachment_create(const char* name);
void spRegionAttachment_setUVs(spRegionAttachment* region, float u, float v, float u2, float v2, int32_t rotate);
void spRegionAttachment_updateOffset(spRegionAttachment* region);
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* region, const spBone* bone, float* out);

spMeshAttachment* spMeshAttachment_create(const char* name);
void spMeshAttachment_updateUVs(spMeshAttachment* mesh);
void spMeshAttachment_computeWorldVertices(const spMeshAttachment* mesh, const spSlot* slot, float* out);

spSkinnedMeshAttachment* spSkinnedMeshAttachment_create(const char* name);
void spSkinnedMeshAttachment_updateUVs(spSkinnedMeshAttachment* mesh);
void spSkinnedMeshAttachment_computeWorldVertices(const spSkinnedMeshAttachment* mesh, const spSlot* slot,
                                                  float* out);

spBoundingBoxAttachment* spBoundingBoxAttachment_create(const char* name);

struct spAttachmentLoader;
// Table of the two functions a loader reaches through its vtable pointer; _spAttachmentLoader_init
// takes function pointers of the same two signatures.
struct _spAttachmentLoaderDispatch {
  spAttachment* (*newAttachment)(spAttachmentLoader* loader, spSkin* skin, spAttachmentType type, const char* name,
                                 const char* path);
  void (*dispose)(spAttachmentLoader* loader);
};

struct spAttachmentLoader {
  // Two parts of the last error text, matching the two text arguments of
  // _spAttachmentLoader_setError.
  char* error1;
  char* error2;
  _spAttachmentLoaderDispatch* vtable;
};

// The base loader is its first member, so the result of spAtlasAttachmentLoader_create can be used
// through super wherever an spAttachmentLoader* is expected.
struct spAtlasAttachmentLoader {
  spAttachmentLoader super;
  spAtlas* atlas;
};

void _spAttachmentLoader_init(spAttachmentLoader* loader, void (*dispose)(spAttachmentLoader* loader),
                              spAttachment* (*newAttachment)(spAttachmentLoader* loader, spSkin* skin,
                                                             spAttachmentType type, const char* name,
                                                             const char* path));
void _spAttachmentLoader_deinit(spAttachmentLoader* loader);
void spAttachmentLoader_dispose(spAttachmentLoader* loader);
spAttachment* spAttachmentLoader_newAttachment(spAttachmentLoader* loader, spSkin* skin, spAttachmentType type,
                                               const char* name, const char* path);
void _spAttachmentLoader_setError(spAttachmentLoader* loader, const char* error1, const char* error2);
void _spAttachmentLoader_setUnknownTypeError(spAttachmentLoader* loader, spAttachmentType type);

spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas);
