/*
 * Keeps a single cache of sprite frames by name, read from sprite-sheet dictionaries in formats 0
 * to 3, together with alias names from format 3 and the set of sheet files already read. The file
 * loaders resolve the sheet, skip loaded ones, check for a "frames" map and find the texture. They
 * then hand off to addSpriteFramesWithDictionary, which builds the frames and stores nine-slice
 * insets on the texture. Removal works by name, alias, sheet, texture or reference count, and some
 * paths forget loaded sheets so they can be read again.
 */
#include "nodes/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Geometry.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/NinePatchImageParser.h"
#include "nodes/SpriteFrame.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// Anything but a map reads as ValueMapNull, so a lookup chained on a missing entry sees every key
// as missing.
const ValueMap& mapEntry(const ValueMap& map, const char* key) {
  const Value& v = valueForKey(map, key);
  return v.getType() == Value::Type::MAP ? v.asValueMap() : ValueMapNull;
}

// Reads a missing key as 0, false or "" without complaint.
float number(const ValueMap& map, const char* key) {
  const Value& v = valueForKey(map, key);
  return v.getType() == Value::Type::NONE ? 0.f : v.asFloat();
}
int integer(const ValueMap& map, const char* key) {
  const Value& v = valueForKey(map, key);
  return v.getType() == Value::Type::NONE ? 0 : v.asInt();
}
bool flag(const ValueMap& map, const char* key) {
  const Value& v = valueForKey(map, key);
  return v.getType() == Value::Type::NONE ? false : v.asBool();
}
std::string text(const ValueMap& map, const char* key) {
  const Value& v = valueForKey(map, key);
  return v.getType() == Value::Type::NONE ? std::string() : v.asString();
}

int sheetFormat(const ValueMap& dictionary) {
  // A sheet without metadata or a format counts as format 0.
  return integer(mapEntry(dictionary, "metadata"), "format");
}

// A texture named by a sheet lies in the sheet's folder or below it.
bool staysInFolder(const std::string& name) { return FileUtils::isContainedRelativePath(name); }

bool hasFrames(const ValueMap& dictionary, const std::string& source) {
  if (dictionary.empty()) {
    log("SpriteFrameCache: %s could not be read or is empty", source.c_str());
    return false;
  }
  if (valueForKey(dictionary, "frames").getType() == Value::Type::MAP) return true;
  log("SpriteFrameCache: %s has no \"frames\" dictionary", source.c_str());
  return false;
}

ValueMap parseContent(const std::string& content) {
  return FileUtils::getInstance()->getValueMapFromData(content.data(),
                                                       static_cast<int>(content.size()));
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  // Created and initialised on first use. destroyInstance releases it and resets the pointer, so
  // the next call builds a fresh cache.
  if (!s_sharedSpriteFrameCache) {
    s_sharedSpriteFrameCache = new SpriteFrameCache();
    s_sharedSpriteFrameCache->init();
  }
  return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance() { KT_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache); }

SpriteFrameCache::~SpriteFrameCache() { delete _loadedFileNames; }

bool SpriteFrameCache::init() {
  _spriteFrames.reserve(20);
  _spriteFramesAliases.reserve(20);
  // The set is allocated once; later init calls only empty it.
  if (!_loadedFileNames) _loadedFileNames = new std::set<std::string>();
  _loadedFileNames->clear();
  return true;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  FileUtils* files = FileUtils::getInstance();
  std::string fullPath = files->fullPathForFilename(plist);
  if (fullPath.empty()) {
    log("SpriteFrameCache: sprite sheet %s not found", plist.c_str());
    return;
  }
  // Loaded sheets are recognised by the name as given, not by the full path.
  if (isSpriteFramesWithFileLoaded(plist)) return;

  ValueMap dictionary = files->getValueMapFromFile(fullPath);
  if (!hasFrames(dictionary, plist)) return;

  std::string texturePath = text(mapEntry(dictionary, "metadata"), "textureFileName");
  if (!texturePath.empty()) {
    // A texture path leaving the sheet's folder stops the whole sheet.
    if (!staysInFolder(texturePath)) {
      log("SpriteFrameCache: texture \"%s\" of %s refused: it is not inside the sheet's folder",
          texturePath.c_str(), plist.c_str());
      return;
    }
    texturePath = files->fullPathFromRelativeFile(texturePath, plist);
  } else {
    // The sheet's own name with ".png" in place of its extension.
    texturePath = plist;
    // A dot counts only after the last slash: "ui/hero.plist" gives "ui/hero.png", while
    // "ui.v2/hero" keeps its name and gives "ui.v2/hero.png".
    size_t dot = texturePath.rfind('.');
    size_t slash = texturePath.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      texturePath.erase(dot);
    texturePath += ".png";
  }

  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
  if (!texture) {
    log("SpriteFrameCache: texture %s of %s could not be loaded", texturePath.c_str(),
        plist.c_str());
    return;
  }
  addSpriteFramesWithDictionary(dictionary, texture);
  // Recorded only after success, so a sheet that failed can be tried again.
  _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFileName) {
  // The texture is loaded before the next overload checks whether the sheet was already read.
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFileName);
  if (!texture) {
    log("SpriteFrameCache: texture %s of %s could not be loaded", textureFileName.c_str(),
        plist.c_str());
    return;
  }
  addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  if (isSpriteFramesWithFileLoaded(plist)) return;
  FileUtils* files = FileUtils::getInstance();
  std::string fullPath = files->fullPathForFilename(plist);
  if (fullPath.empty()) {
    log("SpriteFrameCache: sprite sheet %s not found", plist.c_str());
    return;
  }
  ValueMap dictionary = files->getValueMapFromFile(fullPath);
  if (!hasFrames(dictionary, plist)) return;
  addSpriteFramesWithDictionary(dictionary, texture);
  _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent,
                                                      Texture2D* texture) {
  ValueMap dictionary = parseContent(plistContent);
  // Text content is not recorded as loaded, so it can be added again; names already held are
  // skipped anyway.
  if (!hasFrames(dictionary, "sprite sheet text")) return;
  addSpriteFramesWithDictionary(dictionary, texture);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
  if (!texture) {
    log("SpriteFrameCache: no texture for the sprite sheet");
    return;
  }
  const Value& framesValue = valueForKey(dictionary, "frames");
  if (framesValue.getType() != Value::Type::MAP) {
    log("SpriteFrameCache: sprite sheet has no \"frames\" dictionary");
    return;
  }
  const ValueMap& frames = framesValue.asValueMap();
  int format = sheetFormat(dictionary);
  // A format outside 0 to 3 stops the whole sheet before any frame is added.
  if (format < 0 || format > 3) {
    log("SpriteFrameCache: sprite sheet format %d is not known", format);
    return;
  }

  // The texture's image, decoded when the first nine-slice frame needs it.
  Image* image = nullptr;
  // Set after the first attempt, so a failed decode is not repeated for later nine-slice frames in
  // this sheet.
  bool imageTried = false;

  for (const auto& item : frames) {
    const std::string& name = item.first;
    // A name already in the cache keeps its frame, so the first sheet to supply a name wins.
    if (_spriteFrames.at(name)) continue;
    if (item.second.getType() != Value::Type::MAP) {
      log("SpriteFrameCache: frame %s is not a dictionary", name.c_str());
      continue;
    }
    const ValueMap& f = item.second.asValueMap();
    SpriteFrame* frame = nullptr;
    switch (format) {
      case 0: {
        Rect rect(number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height"));
        Vec2 offset(number(f, "offsetX"), number(f, "offsetY"));
        // Negative original sizes are taken as their absolute value. Every value of this format is
        // passed as pixels.
        Size original(static_cast<float>(std::abs(integer(f, "originalWidth"))),
                      static_cast<float>(std::abs(integer(f, "originalHeight"))));
        frame = SpriteFrame::createWithTexture(texture, rect, false, offset, original);
        break;
      }
      case 1:
      case 2: {
        Rect rect = RectFromString(text(f, "frame"));
        // Format 1 never marks a frame rotated, even when the entry has a rotated key.
        bool rotated = format == 2 && flag(f, "rotated");
        Vec2 offset = PointFromString(text(f, "offset"));
        Size original = SizeFromString(text(f, "sourceSize"));
        frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        break;
      }
      case 3: {
        Size spriteSize = SizeFromString(text(f, "spriteSize"));
        Vec2 offset = PointFromString(text(f, "spriteOffset"));
        Size original = SizeFromString(text(f, "spriteSourceSize"));
        Rect textureRect = RectFromString(text(f, "textureRect"));
        bool rotated = flag(f, "textureRotated");
        const Value& aliases = valueForKey(f, "aliases");
        if (aliases.getType() == Value::Type::VECTOR) {
          for (const Value& alias : aliases.asValueVector()) {
            std::string aliasName = alias.asString();
            // Each non-empty alias maps to this frame's name, and an alias repeated later points
            // at the later frame.
            if (!aliasName.empty()) _spriteFramesAliases[aliasName] = Value(name);
          }
        }
        frame = SpriteFrame::createWithTexture(
            texture,
            Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height),
            rotated, offset, original);
        break;
      }
    }
    if (!frame) continue;

    if (NinePatchImageParser::isNinePatchImage(name)) {
      if (!imageTried) {
        imageTried = true;
        // The image is read from the texture's source file, which the texture cache locates.
        std::string path = Director::getInstance()->getTextureCache()->getTextureFilePath(texture);
        image = new Image();
        if (path.empty() || !image->initWithImageFile(path)) {
          log("SpriteFrameCache: image of %s could not be read for nine-slice frames",
              path.c_str());
          image->release();
          image = nullptr;
        }
      }
      // The parser checks the image and the frame itself.
      if (image) {
        NinePatchImageParser parser(image, frame->getRectInPixels(), frame->isRotated());
        // The parsed cap insets are stored on the texture, keyed by the frame.
        texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
      }
    }
    _spriteFrames.insert(name, frame);
  }
  // Releases the decoded image once all frames are done.
  if (image) image->release();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return _loadedFileNames && _loadedFileNames->count(plist) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
  _spriteFrames.insert(frameName, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
  SpriteFrame* frame = _spriteFrames.at(name);
  if (frame) return frame;
  auto alias = _spriteFramesAliases.find(name);
  if (alias == _spriteFramesAliases.end()) return nullptr;
  // An alias whose frame was removed gives null.
  return _spriteFrames.at(alias->second.asString());
}

void SpriteFrameCache::removeSpriteFrames() {
  _spriteFrames.clear();
  _spriteFramesAliases.clear();
  _loadedFileNames->clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  std::vector<std::string> unused;
  for (auto& item : _spriteFrames) {
    SpriteFrame* frame = item.second;
    // A count of 1 is taken to mean only the cache still holds the frame.
    if (frame->getReferenceCount() != 1) continue;
    unused.push_back(item.first);
    // The texture's inset entry for the frame goes with it.
    if (Texture2D* texture = frame->getTexture()) texture->removeSpriteFrameCapInset(frame);
  }
  // Names are gathered first and erased after the walk, so the map is not changed while it is
  // iterated.
  _spriteFrames.erase(unused);
  // Any removal forgets every loaded sheet, so a later load of any sheet reads it again and fills
  // the gaps.
  if (!unused.empty()) _loadedFileNames->clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  if (name.empty()) return;
  auto alias = _spriteFramesAliases.find(name);
  if (alias != _spriteFramesAliases.end()) {
    // An alias removes the frame it names and that alias only. Other aliases of the frame remain
    // and then find nothing.
    _spriteFrames.erase(alias->second.asString());
    _spriteFramesAliases.erase(alias);
  } else {
    // A direct name leaves its aliases in place.
    _spriteFrames.erase(name);
  }
  // Forgets every loaded sheet, not only the one that supplied this frame.
  _loadedFileNames->clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  FileUtils* files = FileUtils::getInstance();
  std::string fullPath = files->fullPathForFilename(plist);
  // A missing file and an unreadable one are reported alike.
  ValueMap dictionary = fullPath.empty() ? ValueMap() : files->getValueMapFromFile(fullPath);
  if (dictionary.empty()) {
    log("SpriteFrameCache: sprite sheet %s could not be read", plist.c_str());
    return;
  }
  removeSpriteFramesFromDictionary(dictionary);
  // Only this sheet's name is forgotten; aliases its frames added remain.
  _loadedFileNames->erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
  ValueMap dictionary = parseContent(plistContent);
  if (dictionary.empty()) {
    log("SpriteFrameCache: sprite sheet text could not be read");
    return;
  }
  removeSpriteFramesFromDictionary(dictionary);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(ValueMap& dictionary) {
  // Only names the sheet lists are removed, whichever sheet supplied the frames held under them.
  const ValueMap& frames = mapEntry(dictionary, "frames");
  std::vector<std::string> held;
  for (const auto& item : frames)
    if (_spriteFrames.at(item.first)) held.push_back(item.first);
  _spriteFrames.erase(held);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
  std::vector<std::string> onTexture;
  // Frames are matched by texture pointer. Aliases and the loaded-file record are left as they
  // are.
  for (auto& item : _spriteFrames)
    if (item.second->getTexture() == texture) onTexture.push_back(item.first);
  _spriteFrames.erase(onTexture);
}

}  // namespace kite
