/*
 * Caches Texture2D objects by resolved file path, with each map entry owning one reference, and
 * loads them either at once on the calling thread or through one worker thread. An async request
 * is queued under _requestMutex and signalled on _sleepCondition. loadImage decodes it into its
 * Image and moves it to the response queue under _responseMutex. addImageAsyncCallBack, scheduled
 * while _asyncRefCount is above zero, turns each response into a cached texture and calls back.
 * _requestList, which the worker never touches, holds the outstanding requests in order so their
 * callbacks can be cleared and leftovers deleted.
 */
#include "renderer/TextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/NinePatchImageParser.h"
#include "foundation/Scheduler.h"
#include "renderer/Texture2D.h"

namespace kite {

// image is allocated without throwing and may be null; addImageAsync drops the request when it is.
TextureCache::AsyncStruct::AsyncStruct(const std::string& fn,
                                       const std::function<void(Texture2D*)>& f)
    : filename(fn), callback(f), image(new (std::nothrow) Image()) {}

TextureCache::AsyncStruct::~AsyncStruct() { KT_SAFE_RELEASE(image); }

TextureCache::TextureCache() = default;

// Unschedules only while the Director still exists, since the scheduler comes from it.
TextureCache::~TextureCache() {
  if (_asyncRefCount > 0 && Director::hasInstance()) {
    Director::getInstance()->getScheduler()->unschedule(
        KT_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
  }
  // Drops the cache's reference on each texture; textures also held elsewhere survive.
  for (auto& entry : _textures) entry.second->release();
  _textures.clear();
  // The owner has called waitForQuit; join here when it has not.
  if (_loadingThread) {
    // The flag is set under the request mutex so the worker's wait predicate cannot miss it
    // between its check and its sleep.
    if (_loadingThread->joinable()) {
      {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
      }
      _sleepCondition.notify_one();
      _loadingThread->join();
    }
    delete _loadingThread;
  }
  // Requests still listed were never handed back, including those decoded but not yet collected,
  // because the list is popped only in addImageAsyncCallBack.
  for (AsyncStruct* request : _requestList) delete request;
}

std::string TextureCache::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<TextureCache | Number of textures = %d>",
           static_cast<int>(_textures.size()));
  return buffer;
}

// Called when a key containing ".png" names no file. base is the key up to the first ".png", so
// "ui/bg.png" tries "ui/bg.pvr.ktz", then "ui/bg.jpg" with an optional "ui/bg_alpha_mask". The
// returned image carries one reference, which the caller releases.
Image* TextureCache::loadFallbackImage(const std::string& key, size_t pngPos) const {
  FileUtils* files = FileUtils::getInstance();
  const std::string base = key.substr(0, pngPos);
  const std::string pvr = base + ".pvr.ktz";
  if (files->isFileExist(pvr)) {
    Image* image = new (std::nothrow) Image();
    if (image && !image->initWithImageFile(pvr)) KT_SAFE_RELEASE_NULL(image);
    return image;
  }
  const std::string colourFile = base + ".jpg";
  const std::string maskFile = base + "_alpha_mask";
  if (!files->isFileExist(colourFile)) return nullptr;
  Image* colour = new (std::nothrow) Image();
  if (!colour || !colour->initWithImageFile(colourFile)) {
    KT_SAFE_RELEASE(colour);
    return nullptr;
  }
  // Without a mask file, the colour image is returned alone.
  if (!files->isFileExist(maskFile)) return colour;

  Image* mask = new (std::nothrow) Image();
  if (!mask || !mask->initWithImageFile(maskFile)) {
    KT_SAFE_RELEASE(mask);
    colour->release();
    return nullptr;
  }
  Image* merged = nullptr;
  // pixels is derived from the byte length: a 100 × 50 RGB image has 15000 bytes, which gives 5000
  // pixels and a 20000-byte RGBA buffer.
  const int bytesPerPixel = colour->hasAlpha() ? 4 : 3;
  const ssize_t pixels = colour->getDataLen() / bytesPerPixel;
  const int colourBits = colour->getBitPerPixel();
  // The merge needs raw colour data of 3 or 4 bytes per pixel and at least one mask byte per
  // pixel. Otherwise the result is null, not the colour image.
  if (colour->isCompressed() || colourBits != bytesPerPixel * 8 || mask->getDataLen() < pixels) {
    log("TextureCache: alpha mask %s does not cover %s", maskFile.c_str(), colourFile.c_str());
  } else {
    std::vector<unsigned char> rgba(static_cast<size_t>(pixels) * 4);
    const unsigned char* in = colour->getData();
    const unsigned char* alpha = mask->getData();
    // Each pixel takes its first three colour bytes, plus the mask byte at the same index as
    // alpha; a fourth colour byte is dropped.
    for (ssize_t i = 0; i < pixels; ++i) {
      std::memcpy(&rgba[i * 4], in + i * bytesPerPixel, 3);
      rgba[i * 4 + 3] = alpha[i];
    }
    merged = new (std::nothrow) Image();
    if (merged && !merged->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()),
                                           colour->getWidth(), colour->getHeight(), 8, false)) {
      KT_SAFE_RELEASE_NULL(merged);
    }
  }
  // Both inputs are released whatever the outcome; merged, if it was made, belongs to the caller.
  mask->release();
  colour->release();
  return merged;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  FileUtils* files = FileUtils::getInstance();
  // The key is the resolved full path, or the path as given when it cannot be resolved, so two
  // spellings of one file share an entry.
  std::string key = files->fullPathForFilename(path);
  if (key.empty()) key = path;
  auto found = _textures.find(key);
  // A cached texture is returned without an added reference.
  if (found != _textures.end()) return found->second;

  Image* image = nullptr;
  const size_t pngPos = key.find(".png");
  // Only a missing file whose key contains ".png" tries the fallbacks; any other key goes straight
  // to the decoder, where a missing file fails.
  if (pngPos != std::string::npos && !files->isFileExist(key)) {
    image = loadFallbackImage(key, pngPos);
  } else {
    image = new (std::nothrow) Image();
    if (image && !image->initWithImageFile(key)) KT_SAFE_RELEASE_NULL(image);
  }
  if (!image) {
    log("TextureCache: cannot load image %s", path.c_str());
    return nullptr;
  }

  Texture2D* texture = new (std::nothrow) Texture2D();
  if (texture) {
    if (texture->initWithImage(image)) {
      // The reference from new becomes the cache's, and the caller receives a borrowed pointer.
      _textures.emplace(key, texture);
    } else {
      // Too large for the GL: handed out, not kept.
      texture->autorelease();
    }
  }
  // The image only feeds the upload and is released on either outcome.
  image->release();
  return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
  // This key is used as given, with no path resolution, so later lookups must match it exactly or
  // through getTextureForKey's second try.
  auto found = _textures.find(key);
  if (found != _textures.end()) return found->second;
  if (!image) {
    log("TextureCache: no image for key %s", key.c_str());
    return nullptr;
  }
  Texture2D* texture = new (std::nothrow) Texture2D();
  if (!texture) return nullptr;
  texture->initWithImage(image);
  // The cache keeps one reference; the other goes with the pool.
  _textures.emplace(key, texture);
  // The count goes to 1 with new, 2 with retain, and back to 1 when the pool drains.
  texture->retain();
  texture->autorelease();
  return texture;
}

void TextureCache::addImageAsync(const std::string& path,
                                 const std::function<void(Texture2D*)>& callback) {
  FileUtils* files = FileUtils::getInstance();
  const std::string fullPath = files->fullPathForFilename(path);
  // The lookup uses the resolved path even when it is empty; an empty path then fails the check
  // below.
  auto found = _textures.find(fullPath);
  if (found != _textures.end() && found->second) {
    // Cache hits and missing files call back before returning, on the caller's thread, without
    // queuing anything.
    if (callback) callback(found->second);
    return;
  }
  if (fullPath.empty() || !files->isFileExist(fullPath)) {
    log("TextureCache: cannot find image %s", path.c_str());
    if (callback) callback(nullptr);
    return;
  }
  auto* request = new (std::nothrow) AsyncStruct(fullPath, callback);
  if (!request || !request->image) {
    delete request;
    if (callback) callback(nullptr);
    return;
  }
  // The worker starts lazily. _needQuit is cleared first, so a worker created after waitForQuit
  // does not exit at once.
  if (!_loadingThread) {
    {
      std::lock_guard<std::mutex> lock(_requestMutex);
      _needQuit = false;
    }
    _loadingThread = new std::thread(&TextureCache::loadImage, this);
  }
  // The polling callback is scheduled with the first outstanding request and unschedules itself
  // when the count returns to zero.
  if (_asyncRefCount == 0) {
    Director::getInstance()->getScheduler()->schedule(
        KT_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this, 0, false);
  }
  ++_asyncRefCount;
  // _requestList is pushed outside the lock because the worker never reads it; only _requestQueue
  // is shared.
  _requestList.push_back(request);
  {
    std::lock_guard<std::mutex> lock(_requestMutex);
    _requestQueue.push_back(request);
  }
  // The notify comes after the lock is released, so the woken worker can take the mutex at once.
  _sleepCondition.notify_one();
}

void TextureCache::unbindImageAsync(const std::string& path) {
  // Matching requests still produce cached textures; only their callbacks are cleared, for every
  // request with that path.
  if (_asyncRefCount == 0) return;
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  for (AsyncStruct* request : _requestList) {
    if (request->filename == fullPath) request->callback = nullptr;
  }
}

void TextureCache::unbindAllImageAsync() {
  for (AsyncStruct* request : _requestList) request->callback = nullptr;
}

void TextureCache::loadImage() {
  for (;;) {
    AsyncStruct* request = nullptr;
    {
      std::unique_lock<std::mutex> lock(_requestMutex);
      // Quit is checked before the queue, so on quit any requests left queued are abandoned rather
      // than decoded.
      _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
      if (_needQuit) break;
      request = _requestQueue.front();
      _requestQueue.pop_front();
    }
    // Decoding runs outside both locks, so addImageAsync and the polling callback are not held up
    // by it.
    request->loadSuccess = request->image->initWithImageFileThreadSafe(request->filename);
    std::lock_guard<std::mutex> lock(_responseMutex);
    _responseQueue.push_back(request);
  }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
  // Drains every response available in one tick, holding the mutex only long enough to pop each
  // one.
  for (;;) {
    AsyncStruct* request = nullptr;
    {
      std::lock_guard<std::mutex> lock(_responseMutex);
      if (_responseQueue.empty()) break;
      request = _responseQueue.front();
      _responseQueue.pop_front();
    }
    // One worker, first in first out: responses come back in request order.
    if (!_requestList.empty()) _requestList.pop_front();

    Texture2D* texture = nullptr;
    auto found = _textures.find(request->filename);
    // A texture cached in the meantime, for instance by a synchronous addImage of the same path,
    // is reused and the decoded image discarded.
    if (found != _textures.end()) {
      texture = found->second;
    } else if (request->loadSuccess) {
      texture = new (std::nothrow) Texture2D();
      if (texture) {
        texture->initWithImage(request->image);
        parseNinePatchImage(request->image, texture, request->filename);
        _textures.emplace(request->filename, texture);
        // The count goes to 1 with new, 2 with retain, and settles at 1, the cache's, once the
        // pool drains.
        texture->retain();
        texture->autorelease();
      }
    } else {
      log("TextureCache: cannot decode image %s", request->filename.c_str());
    }
    // The callback receives null when decoding failed or the Texture2D could not be allocated.
    if (request->callback) request->callback(texture);
    delete request;
    --_asyncRefCount;
  }
  // Unschedules once the drain leaves no request outstanding; a later addImageAsync schedules
  // again.
  if (_asyncRefCount == 0) {
    Director::getInstance()->getScheduler()->unschedule(
        KT_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
  }
}

bool TextureCache::reloadTexture(const std::string& path) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  if (fullPath.empty()) return false;
  auto found = _textures.find(fullPath);
  // An uncached path is simply loaded. A cached one is decoded again into the same Texture2D, so
  // holders of that pointer see the new pixels.
  if (found == _textures.end()) return addImage(fullPath) != nullptr;
  Image* image = new (std::nothrow) Image();
  if (!image) return false;
  bool result = false;
  if (image->initWithImageFile(fullPath)) result = found->second->initWithImage(image);
  image->release();
  return result;
}

// Tries the key as given first, then its resolved full path, so keys from either addImage overload
// are found.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
  auto found = _textures.find(key);
  if (found == _textures.end()) {
    found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
  }
  return found == _textures.end() ? nullptr : found->second;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
  // The search is linear in the number of cached textures and gives an empty string when the
  // texture is not cached.
  for (const auto& entry : _textures) {
    if (entry.second == texture) return entry.first;
  }
  return std::string();
}

void TextureCache::removeAllTextures() {
  // Only the cache's references are dropped; textures held elsewhere stay alive outside the cache.
  for (auto& entry : _textures) entry.second->release();
  _textures.clear();
}

void TextureCache::removeUnusedTextures() {
  for (auto it = _textures.begin(); it != _textures.end();) {
    // A count of 1 means the cache's reference is the only one left. erase returns the next
    // iterator, so the loop stays valid.
    if (it->second->getReferenceCount() == 1) {
      it->second->release();
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeTexture(Texture2D* texture) {
  if (!texture) return;
  for (auto it = _textures.begin(); it != _textures.end(); ++it) {
    // Only the first entry holding the texture is removed; returning right after erase avoids
    // using the invalidated iterator.
    if (it->second == texture) {
      texture->release();
      _textures.erase(it);
      return;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& key) {
  // Uses the same two-step lookup as getTextureForKey.
  auto found = _textures.find(key);
  if (found == _textures.end()) {
    found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
  }
  if (found == _textures.end()) return;
  found->second->release();
  _textures.erase(found);
}

// Requests still queued stay in _requestQueue, and a worker started by a later addImageAsync
// processes them.
void TextureCache::waitForQuit() {
  {
    std::lock_guard<std::mutex> lock(_requestMutex);
    _needQuit = true;
  }
  _sleepCondition.notify_one();
  if (_loadingThread) {
    if (_loadingThread->joinable()) _loadingThread->join();
    // A later addImageAsync starts a new worker.
    delete _loadingThread;
    _loadingThread = nullptr;
  }
}

std::string TextureCache::getCachedTextureInfo() const {
  std::string info;
  unsigned int totalBytes = 0;
  char line[4096];
  for (const auto& entry : _textures) {
    const Texture2D* texture = entry.second;
    // Counts level 0 only: 32 bits at 1024 × 512 gives 2097152 bytes, reported as 2048 KB.
    const unsigned int bpp = texture->getBitsPerPixelForFormat();
    const auto w = static_cast<unsigned int>(texture->getPixelsWide());
    const auto h = static_cast<unsigned int>(texture->getPixelsHigh());
    const unsigned int bytes = bpp * w * h / 8;
    totalBytes += bytes;
    // snprintf cuts each line at the 4096-byte buffer.
    snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
             entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
             static_cast<unsigned long>(texture->getName()), static_cast<unsigned long>(w),
             static_cast<unsigned long>(h), static_cast<long>(bpp),
             static_cast<unsigned long>(bytes / 1024));
    info += line;
  }
  snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
           static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
           static_cast<float>(totalBytes) / (1024.0f * 1024.0f));
  info += line;
  return info;
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
  // Only images whose path the parser recognises get cap insets.
  if (!image || !texture || !NinePatchImageParser::isNinePatchImage(path)) return;
  NinePatchImageParser parser(
      image,
      Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())),
      false);
  // The insets parsed from the whole image are stored under a null sprite frame key.
  texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

}  // namespace kite
