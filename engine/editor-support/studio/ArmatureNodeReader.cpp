/*
 * Converts an armature node between its editor XML, a flatbuffers options table and a live
 * Armature. createOptionsWithFlatBuffers stores the loop flag, the auto-play flag, the movement
 * name and the FileData path next to the common node options. createNodeWithFlatBuffers makes an
 * Armature, applies the armature options through setPropsWithFlatBuffers, and only afterwards the
 * common node options. Loading makes the data file's folder reachable through the search paths,
 * registers the file with ArmatureDataManager, and names the armature after the file.
 */
#include "editor-support/studio/ArmatureNodeReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace sc = kitestudio::schema;

// Registers this reader with the object factory under its class name, paired with createInstance.
kite::ObjectFactory::TInfo ArmatureNodeReader::__Type("ArmatureNodeReader", &ArmatureNodeReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> ArmatureNodeReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto nodeOptions = kitestudio::NodeReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  bool loop = false, autoPlay = false;
  std::string movement, path;
  // Attribute names must match exactly, and only the value "True" counts as true, so "true" gives
  // false. Missing attributes keep the defaults: false and empty.
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const char* name = a->Name();
    if (std::strcmp(name, "IsLoop") == 0) loop = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(name, "IsAutoPlay") == 0) autoPlay = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(name, "CurrentAnimationName") == 0) movement = a->Value();
  }
  // If several FileData children carry a Path, the last one wins.
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    if (std::strcmp(child->Name(), "FileData") != 0) continue;
    if (const char* value = child->Attribute("Path")) path = value;
  }
  // An empty path is still written, as an empty string.
  auto file = sc::CreateResourceItemData(*builder, 0, builder->CreateString(path));
  auto name = builder->CreateString(movement);
  auto options = sc::CreateArmatureNodeOptions(*builder, flatbuffers::Offset<sc::WidgetOptions>(nodeOptions.o), file,
                                               loop, autoPlay, name);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

// Example: "/game/res/anim/hero.json" gives the folder "/game/res/anim", compared as
// "/game/res/anim/". A path with no slash is taken as the folder itself.
bool ArmatureNodeReader::addDataFolderToSearchPaths(const std::string& fullPath) {
  const size_t slash = fullPath.rfind('/');
  std::string folder = slash == std::string::npos ? fullPath : fullPath.substr(0, slash);
  const std::string listed = folder + "/";
  kite::FileUtils* files = kite::FileUtils::getInstance();
  const std::vector<std::string>& paths = files->getSearchPaths();
  // A folder that is already listed counts as success and is not added again.
  if (std::find(paths.begin(), paths.end(), listed) != paths.end()) return true;
  // A folder reached through "." or ".." segments may lie outside its prefix.
  const bool dotted = listed.find("/./") != std::string::npos || listed.find("/../") != std::string::npos ||
                      listed.rfind("./", 0) == 0 || listed.rfind("../", 0) == 0;
  // Needs a listed path that ends in "/" and is a strict prefix: "/game/res/" accepts
  // "/game/res/anim/", and a listed path without a trailing slash never matches.
  const bool inside = !dotted && std::any_of(paths.begin(), paths.end(), [&listed](const std::string& p) {
    return !p.empty() && p.back() == '/' && listed.size() > p.size() && listed.compare(0, p.size(), p) == 0;
  });
  if (!inside) {
    kite::log("ArmatureNodeReader: folder \"%s\" is outside the search paths and is not added", folder.c_str());
    return false;
  }
  // The folder is added without its trailing slash.
  files->addSearchPath(folder, false);
  return true;
}

void ArmatureNodeReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  auto* armature = dynamic_cast<kitestudio::Armature*>(node);
  const auto* o = reinterpret_cast<const sc::ArmatureNodeOptions*>(options);
  // A node that is not an Armature, or missing options, leaves everything unchanged.
  if (!armature || !o) return;
  const std::string path = kitestudio::field::text(o->fileData() ? o->fileData()->path() : nullptr);
  kite::FileUtils* files = kite::FileUtils::getInstance();
  // Without an existing data file the armature stays uninitialised and no animation plays.
  if (path.empty() || !files->isFileExist(path)) return;
  const std::string full = files->fullPathForFilename(path);
  // The result is not checked; the file is registered even when its folder was refused.
  addDataFolderToSearchPaths(full);
  kitestudio::ArmatureDataManager::getInstance()->addArmatureFileInfo(full);
  // The data must be registered before init, which looks the armature up by the file's base name:
  // "anim/hero.ExportJson" gives "hero".
  if (!armature->init(getArmatureName(path))) return;
  kitestudio::ArmatureAnimation* animation = armature->getAnimation();
  if (!animation) return;
  const std::string movement = kitestudio::field::text(o->currentAnimationName());
  // Without auto-play, the movement is still started and then paused at frame 0, so its first
  // frame shows.
  if (!o->isAutoPlay()) {
    animation->play(movement, -1, -1);
    animation->gotoAndPause(0);
  } else {
    animation->play(movement, -1, o->isLoop() ? 1 : 0);
  }
}

kite::Node* ArmatureNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kitestudio::Armature* armature = kitestudio::Armature::create();
  if (!armature) return nullptr;
  setPropsWithFlatBuffers(armature, options);
  // The common node options are applied after the armature has been built from its file.
  const auto* o = reinterpret_cast<const sc::ArmatureNodeOptions*>(options);
  if (o)
    kitestudio::NodeReader::getInstance()->setPropsWithFlatBuffers(
        armature, reinterpret_cast<const flatbuffers::Table*>(o->nodeOptions()));
  return armature;
}

// Takes the text after the last "/" or "\" and before the last dot: "a/b\hero.json" gives "hero".
std::string ArmatureNodeReader::getArmatureName(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t end = dot == std::string::npos ? path.size() : dot;
  const size_t back = path.rfind('\\');
  const size_t slash = path.rfind('/');
  const size_t start = std::max(back == std::string::npos ? 0 : back + 1, slash == std::string::npos ? 0 : slash + 1);
  // When the last dot lies in a folder name, as in "dir.v/hero", the end falls before the start
  // and the whole base name "hero" is returned.
  if (end < start) return path.substr(start);
  return path.substr(start, end - start);
}
