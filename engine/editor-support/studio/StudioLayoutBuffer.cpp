/*
 * Verifies a layout buffer in two passes with one flatbuffers verifier. The schema pass checks the
 * whole buffer, then a walk over the node tree checks each node's options against the table its
 * class name selects. verifiedLayout is the entry point and returns the root only when both passes
 * hold, while readLayoutFile supplies bytes from disk under the same size limit. currentClassName
 * maps older editor class names to their current ones.
 */
#include "editor-support/studio/StudioLayoutBuffer.h"

#include <string_view>
#include <unordered_map>

#include "editor-support/studio/StudioLayout_generated.h"

#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kitestudio {

namespace {

using OptionsCheck = bool (*)(flatbuffers::Verifier&, const schema::OptionsData*);

// Reinterprets the untyped options as table T and runs that table's own Verify, so the fields of T
// are bounds-checked.
template <class T>
bool layoutOptionsCheck(flatbuffers::Verifier& verifier, const schema::OptionsData* data) {
  return reinterpret_cast<const T*>(data)->Verify(verifier);
}

// The options table of every class the loaders know, older names included;
// other classes keep the bare table the schema already checked.
const std::unordered_map<std::string_view, OptionsCheck>& layoutOptionsChecks() {
  // Built once on first call. The keys are string literals, so the string_view keys stay valid for
  // the program's life.
  static const std::unordered_map<std::string_view, OptionsCheck> checks = {
      {"Node", &layoutOptionsCheck<schema::WidgetOptions>},
      {"Widget", &layoutOptionsCheck<schema::WidgetOptions>},
      {"SingleNode", &layoutOptionsCheck<schema::SingleNodeOptions>},
      {"ProjectNode", &layoutOptionsCheck<schema::ProjectNodeOptions>},
      {"SimpleAudio", &layoutOptionsCheck<schema::ComAudioOptions>},
      {"Button", &layoutOptionsCheck<schema::ButtonOptions>},
      {"CheckBox", &layoutOptionsCheck<schema::CheckBoxOptions>},
      {"ImageView", &layoutOptionsCheck<schema::ImageViewOptions>},
      {"LoadingBar", &layoutOptionsCheck<schema::LoadingBarOptions>},
      {"Slider", &layoutOptionsCheck<schema::SliderOptions>},
      {"Text", &layoutOptionsCheck<schema::TextOptions>},
      {"TextAtlas", &layoutOptionsCheck<schema::TextAtlasOptions>},
      {"Layout", &layoutOptionsCheck<schema::PanelOptions>},
      {"ScrollView", &layoutOptionsCheck<schema::ScrollViewOptions>},
      {"ListView", &layoutOptionsCheck<schema::ListViewOptions>},
      {"PageView", &layoutOptionsCheck<schema::PageViewOptions>},
      {"TextBMFont", &layoutOptionsCheck<schema::TextBMFontOptions>},
      {"TextField", &layoutOptionsCheck<schema::TextFieldOptions>},
      {"Sprite", &layoutOptionsCheck<schema::SpriteOptions>},
      {"Particle", &layoutOptionsCheck<schema::ParticleOptions>},
      {"GameMap", &layoutOptionsCheck<schema::GameMapOptions>},
      {"ArmatureNode", &layoutOptionsCheck<schema::ArmatureNodeOptions>},
      {"BoneNode", &layoutOptionsCheck<schema::BoneNodeOptions>},
      {"SkeletonNode", &layoutOptionsCheck<schema::BoneNodeOptions>},
      {"Node3D", &layoutOptionsCheck<schema::Node3DOption>},
      {"Sprite3D", &layoutOptionsCheck<schema::Sprite3DOptions>},
      {"Particle3D", &layoutOptionsCheck<schema::Particle3DOptions>},
      {"UserCamera", &layoutOptionsCheck<schema::UserCameraOptions>},
      {"GameNode3D", &layoutOptionsCheck<schema::GameNode3DOptions>},
      {"Panel", &layoutOptionsCheck<schema::PanelOptions>},
      {"TextArea", &layoutOptionsCheck<schema::TextOptions>},
      {"TextButton", &layoutOptionsCheck<schema::ButtonOptions>},
      {"Label", &layoutOptionsCheck<schema::TextOptions>},
      {"LabelAtlas", &layoutOptionsCheck<schema::TextAtlasOptions>},
      {"LabelBMFont", &layoutOptionsCheck<schema::TextBMFontOptions>},
  };
  return checks;
}

bool layoutOptionsAs(flatbuffers::Verifier& verifier, const flatbuffers::String* className,
                     const schema::OptionsData* data) {
  // A missing or empty class name selects no table and passes, and so does a name not in the map,
  // such as "MyWidget".
  if (!className || className->size() == 0) return true;
  const auto& checks = layoutOptionsChecks();
  auto it = checks.find(std::string_view(className->c_str(), className->size()));
  return it == checks.end() || it->second(verifier, data);
}

// A node may be built by the reader of its class name or of its custom class
// name, so its options must hold as both tables. The schema pass has bounded
// the depth and the number of visits already; the same verifier counts on.
bool layoutNodeOptions(flatbuffers::Verifier& verifier, const schema::NodeTree* node) {
  if (!node) return true;
  const schema::Options* options = node->options();
  if (options && options->data()) {
    // Both names are checked against the same bytes, and if either table's check fails the whole
    // buffer is refused.
    if (!layoutOptionsAs(verifier, node->classname(), options->data())) return false;
    if (!layoutOptionsAs(verifier, node->customClassName(), options->data())) return false;
  }
  if (const auto* children = node->children()) {
    // Recurses into every child; a null child entry passes.
    for (const schema::NodeTree* child : *children)
      if (!layoutNodeOptions(verifier, child)) return false;
  }
  return true;
}

}  // namespace

// Names not in the table come back unchanged, so "Button" stays "Button" while "Label" becomes
// "Text".
std::string currentClassName(const std::string& name) {
  static const std::unordered_map<std::string, std::string> renamed = {
      {"Panel", "Layout"}, {"TextArea", "Text"},           {"TextButton", "Button"},
      {"Label", "Text"},   {"LabelAtlas", "TextAtlas"},    {"LabelBMFont", "TextBMFont"}};
  auto it = renamed.find(name);
  return it == renamed.end() ? name : it->second;
}

const schema::StudioParseBinary* verifiedLayout(const uint8_t* bytes, size_t size, const std::string& source) {
  if (!bytes || size == 0) {
    kite::log("layout %s: empty buffer", source.c_str());
    return nullptr;
  }
  // The cast lets the size compare against the signed limit. A 70,000,000-byte buffer exceeds 64 ×
  // 1024 × 1024 = 67,108,864 and is refused before any verifying.
  if (static_cast<int64_t>(size) > KT_MAX_LAYOUT_BYTES) {
    kite::log("layout %s: %zu bytes, above the limit", source.c_str(), size);
    return nullptr;
  }
  flatbuffers::Verifier verifier(bytes, size, KT_MAX_LAYOUT_DEPTH, KT_MAX_LAYOUT_TABLES);
  // The tree walk runs only after the schema pass succeeds, because it reads nodeTree and children
  // through flatbuffers accessors that do no bounds checks of their own.
  if (!schema::VerifyStudioParseBinaryBuffer(verifier) ||
      !layoutNodeOptions(verifier, schema::GetStudioParseBinary(bytes)->nodeTree())) {
    kite::log("layout %s: not a valid layout buffer", source.c_str());
    return nullptr;
  }
  // The root points into the caller's bytes and is valid only while they live.
  return schema::GetStudioParseBinary(bytes);
}

kite::Data readLayoutFile(const std::string& fileName, const char* what, std::string* fullPath) {
  auto* files = kite::FileUtils::getInstance();
  const std::string path = files->fullPathForFilename(fileName);
  // The resolved path is written out even when the file then turns out to be missing or too large.
  if (fullPath) *fullPath = path;
  if (path.empty() || !files->isFileExist(path)) {
    kite::log("%s %s: no such file", what, fileName.c_str());
    return kite::Data();
  }
  // The size is checked before reading, so an oversized file is never loaded into memory.
  if (files->getFileSize(path) > KT_MAX_LAYOUT_BYTES) {
    kite::log("%s %s: file above the size limit", what, fileName.c_str());
    return kite::Data();
  }
  kite::Data data = files->getDataFromFile(path);
  if (data.isNull()) kite::log("%s %s: empty or unreadable file", what, fileName.c_str());
  return data;
}

}  // namespace kitestudio
