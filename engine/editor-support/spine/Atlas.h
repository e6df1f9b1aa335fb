// Atlas files: page images and the named regions packed into them.
#pragma once

#include <cstdint>

struct spAtlas;

// Numbered to match the order of kFormatNames in Atlas.cpp. UNKNOWN is the -1 returned for a name
// not in that table.
enum spAtlasFormat : int32_t {
  SP_ATLAS_UNKNOWN_FORMAT = -1,
  SP_ATLAS_ALPHA = 0,
  SP_ATLAS_INTENSITY,
  SP_ATLAS_LUMINANCE_ALPHA,
  SP_ATLAS_RGB565,
  SP_ATLAS_RGBA4444,
  SP_ATLAS_RGB888,
  SP_ATLAS_RGBA8888,
};

enum spAtlasFilter : int32_t {
  SP_ATLAS_UNKNOWN_FILTER = -1,
  SP_ATLAS_NEAREST = 0,
  SP_ATLAS_LINEAR,
  SP_ATLAS_MIPMAP,
  SP_ATLAS_MIPMAP_NEAREST_NEAREST,
  SP_ATLAS_MIPMAP_LINEAR_NEAREST,
  SP_ATLAS_MIPMAP_NEAREST_LINEAR,
  SP_ATLAS_MIPMAP_LINEAR_LINEAR,
};

// Set from a page's repeat line: "none" gives NO_REPEAT on both axes.
enum spAtlasWrap : int32_t {
  SP_ATLAS_NO_REPEAT = 0,
  SP_ATLAS_CLAMP_TO_EDGE = 1,
  SP_ATLAS_REPEAT = 2,
};

struct spAtlasPage {
  const spAtlas* atlas;
  char* name;
  int32_t format;
  int32_t minFilter, magFilter;
  int32_t uWrap, vWrap;
  void* rendererObject;
  int32_t width, height;
  spAtlasPage* next;
};

// u, v, u2 and v2 are fractions of the page size, and they use swapped spans when rotate is
// nonzero. splits and pads stay null unless four-value lines were present.
struct spAtlasRegion {
  char* name;
  int32_t x, y, width, height;
  float u, v, u2, v2;
  int32_t offsetX, offsetY;
  int32_t originalWidth, originalHeight;
  int32_t index;
  int32_t rotate;
  int32_t* splits;
  int32_t* pads;
  spAtlasPage* page;
  spAtlasRegion* next;
};

// Pages and regions are separate singly linked lists in file order, tied together through each
// region's page.
struct spAtlas {
  spAtlasPage* pages;
  spAtlasRegion* regions;
  void* rendererObject;
};

spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject);
spAtlas* spAtlas_create(const char* text, int32_t length, const char* folder, void* rendererObject);
void spAtlas_dispose(spAtlas* atlas);
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name);

spAtlasPage* spAtlasPage_create(spAtlas* atlas, const char* name);
void spAtlasRegion_dispose(spAtlasRegion* region);
