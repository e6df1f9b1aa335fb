// Small builders shared by the skeletal animation tests.
#pragma once

#include <memory>
#include <string>

#include "editor-support/spine/Animation.h"
#include "editor-support/spine/AnimationState.h"
#include "editor-support/spine/Atlas.h"
#include "editor-support/spine/Attachments.h"
#include "editor-support/spine/Extension.h"
#include "editor-support/spine/Skeleton.h"
#include "editor-support/spine/SkeletonData.h"
#include "editor-support/spine/SkeletonJson.h"
#include "editor-support/spine/Json.h"

namespace spine::test {

struct AtlasDeleter {
  void operator()(spAtlas* atlas) const { spAtlas_dispose(atlas); }
};
struct DataDeleter {
  void operator()(spSkeletonData* data) const { spSkeletonData_dispose(data); }
};
struct SkeletonDeleter {
  void operator()(spSkeleton* skeleton) const { spSkeleton_dispose(skeleton); }
};
using AtlasPtr = std::unique_ptr<spAtlas, AtlasDeleter>;
using DataPtr = std::unique_ptr<spSkeletonData, DataDeleter>;
using SkeletonPtr = std::unique_ptr<spSkeleton, SkeletonDeleter>;

inline AtlasPtr atlasFromText(const std::string& text, const char* folder = "") {
  return AtlasPtr(spAtlas_create(text.c_str(), static_cast<int32_t>(text.size()), folder, nullptr));
}

// A page (without an image on disk) of 100 x 100 with the named regions of 10 x 20.
inline std::string simpleAtlas(std::initializer_list<const char*> regions) {
  std::string text = "missing-page.png\nsize: 100,100\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  for (const char* name : regions)
    text += std::string(name) + "\n rotate: false\n xy: 0, 0\n size: 10, 20\n orig: 10, 20\n offset: 0, 0\n index: -1\n";
  return text;
}

// Reads a skeleton; the reader's error text goes to error.
inline DataPtr readSkeleton(spAtlas* atlas, const std::string& text, std::string* error = nullptr, float scale = 1) {
  spSkeletonJson* json = spSkeletonJson_create(atlas);
  json->scale = scale;
  spSkeletonData* data = spSkeletonJson_readSkeletonData(json, text.c_str());
  if (error) *error = json->error ? json->error : "";
  spSkeletonJson_dispose(json);
  return DataPtr(data);
}

}  // namespace spine::test

#include <fstream>
#include <sstream>

#include "support/LogCapture.h"

namespace spine::test {

inline std::string fixtureText(const std::string& name) {
  std::ifstream in(kite::test::fixturePath("spine/" + name), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The hero atlas read from its text, without loading the page image.
inline AtlasPtr heroAtlas() { return atlasFromText(fixtureText("hero.atlas"), "no-such-folder"); }

}  // namespace spine::test
