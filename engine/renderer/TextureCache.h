// Textures made from image files, kept by full path. Files load on the
// calling thread or on one loading thread whose decoded images become
// textures in a per-frame function on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "foundation/Ref.h"

namespace kite {

class Image;
class Texture2D;

class TextureCache : public Ref {
 public:
  TextureCache();
  ~TextureCache() override;

  virtual std::string getDescription() const;

  // Null when the file cannot be found or decoded (a missing ".png" tries
  // its ".pvr.ktz" and ".jpg" + "_alpha_mask" replacements first).
  Texture2D* addImage(const std::string& path);
  // The texture cached under key, else one made from the decoded image.
  Texture2D* addImage(Image* image, const std::string& key);
  // The callback runs on the main thread: at once for a cached or missing
  // file, else in a later frame (with null when decoding failed).
  virtual void addImageAsync(const std::string& path,
                             const std::function<void(Texture2D*)>& callback);
  // Pending loads of the file still complete, without calling back.
  virtual void unbindImageAsync(const std::string& path);
  virtual void unbindAllImageAsync();

  bool reloadTexture(const std::string& path);
  Texture2D* getTextureForKey(const std::string& key) const;
  std::string getTextureFilePath(Texture2D* texture) const;

  void removeAllTextures();
  // Drops the textures only the cache holds.
  void removeUnusedTextures();
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& key);

  // Stops the loading thread; the director calls it before releasing the cache.
  void waitForQuit();

  std::string getCachedTextureInfo() const;

  void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

  // Per-frame function while asynchronous loads are pending.
  void addImageAsyncCallBack(float dt);

  struct AsyncStruct {
    AsyncStruct(const std::string& fn, const std::function<void(Texture2D*)>& f);
    ~AsyncStruct();
    std::string filename;
    std::function<void(Texture2D*)> callback;
    Image* image = nullptr;
    bool loadSuccess = false;
  };

 private:
  void loadImage();
  Image* loadFallbackImage(const std::string& key, size_t pngPos) const;

  std::thread* _loadingThread = nullptr;
  std::deque<AsyncStruct*> _requestList;
  std::deque<AsyncStruct*> _requestQueue;
  std::deque<AsyncStruct*> _responseQueue;
  std::mutex _requestMutex;
  std::mutex _responseMutex;
  std::condition_variable _sleepCondition;
  bool _needQuit = false;
  int _asyncRefCount = 0;
  std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace kite
