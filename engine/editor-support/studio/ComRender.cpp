/*
 * Builds one render node from a scene entry's class name, resource type and file: a sprite (from a
 * file or a cached frame), tile map, particles, armature or GUI widget. The node is held with a
 * retain and becomes the owner's child on add or enter. An armature's name comes from the first
 * armature_data entry of its JSON or binary file. The destructor releases the held node through
 * `setNode(nullptr)`.
 */
#include "editor-support/studio/ComRender.h"

#include <rapidjson/document.h>

#include <new>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/SceneEntry.h"
#include "foundation/Data.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrameCache.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "ui/Widget.h"

namespace kitestudio {

namespace {

// This is a substring test, not a suffix test, so a name like "a.png.bak" also matches ".png".
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The name inside the first entry of "armature_data" of a binary armature
// file; "" when there is none.
std::string binaryArmatureName(const std::string& file) {
  kite::Data data = kite::FileUtils::getInstance()->getDataFromFile(file);
  if (data.isNull()) return "";
  KiteLoader loader;
  // An unreadable or unparsable buffer gives "".
  if (!loader.ReadKiteBinBuff(reinterpret_cast<char*>(data.getBytes()), static_cast<size_t>(data.getSize()))) return "";
  stExpKiteNode* root = loader.GetRootNode();
  if (root->GetType(&loader) != 3) return "";
  for (int i = 0; i < binaryChildCount(&loader, root); ++i) {
    stExpKiteNode* member = binaryChild(&loader, root, i);
    if (std::string(binaryName(&loader, member)) != "armature_data") continue;
    // Only the first entry of each "armature_data" member is searched. A "name" field with an
    // empty value is skipped and the scan goes on.
    stExpKiteNode* first = binaryChild(&loader, member, 0);
    for (int j = 0; j < binaryChildCount(&loader, first); ++j) {
      stExpKiteNode* field = binaryChild(&loader, first, j);
      const char* value = binaryValue(&loader, field);
      if (std::string(binaryName(&loader, field)) == "name" && *value) return value;
    }
  }
  return "";
}

}  // namespace

kite::ObjectFactory::TInfo ComRender::Type("ComRender", &ComRender::createInstance);

ComRender::ComRender() { _name = "KTComRender"; }

// Clearing the node releases the one this component retained.
ComRender::~ComRender() { setNode(nullptr); }

ComRender* ComRender::create(kite::Node* node, const char* comName) {
  ComRender* component = create();
  if (!component) return nullptr;
  component->setNode(node);
  // A null comName becomes an empty name.
  component->setName(comName ? comName : "");
  return component;
}

kite::Ref* ComRender::createInstance() { return create(); }

void ComRender::setNode(kite::Node* node) {
  // The new node is retained before the old one is released, so setting the node already held
  // never drops its count to zero.
  if (node) node->retain();
  if (_render) _render->release();
  _render = node;
}

void ComRender::onEnter() { attachToOwner(); }

void ComRender::onAdd() { attachToOwner(); }

void ComRender::attachToOwner() {
  // Only a node without a parent is added. A second enter does not add it twice, and a node
  // already placed elsewhere stays there.
  if (_owner && _render && !_render->getParent()) _owner->addChild(_render);
}

bool ComRender::readJson(const std::string& fileName, rapidjson::Document& doc) {
  return parseJson(kite::FileUtils::getInstance()->getStringFromFile(fileName), doc, fileName);
}

bool ComRender::serialize(void* r) {
  SceneEntry entry;
  if (!readSceneEntry(r, 4, entry)) return false;
  // The entry needs a class name, file data, and at least one of path or plist.
  if (!entry.hasClassName || !entry.hasFileData || (!entry.hasPath && !entry.hasPlist)) {
    kite::log("ComRender: scene entry without class name, file data or file");
    return false;
  }
  setName(entry.componentName());
  kite::FileUtils* files = kite::FileUtils::getInstance();
  // When there is no path, the file is "". The raw path is also passed to `makeNode` for
  // frame-name lookups.
  const std::string file = entry.hasPath ? files->fullPathForFilename(entry.path) : "";
  const std::string plist = entry.hasPlist ? files->fullPathForFilename(entry.plistFile) : "";
  kite::Node* node = makeNode(entry.className, entry.resourceType, entry.path, file, plist);
  if (!node) {
    kite::log("ComRender: no %s made from [%s]", entry.className.c_str(),
              entry.hasPath ? entry.path.c_str() : entry.plistFile.c_str());
    return false;
  }
  if (auto* armature = dynamic_cast<Armature*>(node)) {
    // The entry's movement starts only when it names one and the armature has an animation.
    if (!entry.movement.empty() && armature->getAnimation()) armature->getAnimation()->play(entry.movement, -1, -1);
  }
  // Every failure returns before this line, so the held node is replaced only when a new node was
  // made.
  setNode(node);
  return true;
}

kite::Node* ComRender::makeNode(const std::string& className, int resourceType, const std::string& path,
                                const std::string& file, const std::string& plist) {
  // Resource type 1 is a frame from a plist atlas, supported only for KTSprite. The texture name
  // is derived from the plist, e.g. "ui/atlas.plist" gives "ui/atlas.png".
  if (resourceType == 1) {
    const size_t at = plist.find(".plist");
    if (className != "KTSprite" || at == std::string::npos) return nullptr;
    kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, plist.substr(0, at) + ".png");
    // A frame name that is not also a file resolves to nothing: ask for it as written.
    return kite::Sprite::createWithSpriteFrameName(file.empty() ? path : file);
  }
  // Any resource type other than 0 or 1 makes no node.
  if (resourceType != 0) return nullptr;
  if (className == "KTSprite") {
    // The extension checks use the substring test, so the names are not checked to end with these
    // extensions.
    return contains(file, ".png") || contains(file, ".pvr.ktz") ? kite::Sprite::create(file) : nullptr;
  }
  if (className == "KTTMXTiledMap") return contains(file, ".tmx") ? kite::TMXTiledMap::create(file) : nullptr;
  if (className == "KTParticleSystemQuad") {
    kite::ParticleSystemQuad* particles = contains(file, ".plist") ? kite::ParticleSystemQuad::create(file) : nullptr;
    // Particles are placed at the origin of the node they are added to.
    if (particles) particles->setPosition(kite::Vec2(0, 0));
    return particles;
  }
  if (className == "KTArmature") return makeArmature(file);
  if (className == "GUIComponent") return makeWidget(file);
  return nullptr;
}

kite::Node* ComRender::makeArmature(const std::string& file) {
  const std::string extension = kite::FileUtils::getInstance()->getFileExtension(file);
  std::string name;
  if (extension == ".json" || extension == ".exportjson") {
    rapidjson::Document doc;
    if (!readJson(file, doc)) {
      kite::log("read json file[%s] error!\n", file.c_str());
      return nullptr;
    }
    DictionaryHelper* dict = DictionaryHelper::getInstance();
    // A missing armature_data entry or name gives "", which stops the build at the empty-name
    // check.
    const char* found = dict->getStringValue_json(dict->getSubDictionary_json(doc, "armature_data", 0), "name", "");
    name = found;
  } else if (extension == ".ksb") {
    // A binary file is resolved to a full path before its bytes are read.
    name = binaryArmatureName(kite::FileUtils::getInstance()->fullPathForFilename(file));
  } else {
    return nullptr;
  }
  if (name.empty()) return nullptr;
  // The file's armature data is registered before the armature is created by that name.
  ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
  return Armature::create(name);
}

kite::Node* ComRender::makeWidget(const std::string& file) {
  const std::string extension = kite::FileUtils::getInstance()->getFileExtension(file);
  // A JSON or binary widget file gives a widget tree. Any other extension gives null.
  if (extension == ".json" || extension == ".exportjson") return GUIReader::getInstance()->widgetFromJsonFile(file);
  if (extension == ".ksb") return GUIReader::getInstance()->widgetFromBinaryFile(file);
  return nullptr;
}

}  // namespace kitestudio
