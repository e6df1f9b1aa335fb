/*
 * Routes the runtime's allocations through swappable function pointers and connects the runtime to
 * the engine's file and texture services. _malloc uses the debug hook when one is set and
 * otherwise _spMallocFunc. _calloc and the string helpers build on _malloc, and _free releases
 * through _spFreeFunc, so memory from these functions has to be released with _free or SP_FREE.
 * File reads go through the engine's FileUtils. Each atlas page holds a retained Texture2D in
 * rendererObject until _spAtlasPage_disposeTexture releases it.
 */
#include "editor-support/spine/Extension.h"

#include <cstdlib>
#include <cstring>

#include "app/Director.h"
#include "editor-support/spine/Atlas.h"
#include "foundation/Data.h"
#include "foundation/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

void* (*_spDebugMallocFunc)(size_t, const char*, int) = nullptr;
void* (*_spMallocFunc)(size_t) = std::malloc;
void (*_spFreeFunc)(void*) = std::free;

void* _malloc(size_t size, const char* file, int line) {
  if (_spDebugMallocFunc) return _spDebugMallocFunc(size, file, line);
  return _spMallocFunc(size);
}

void* _calloc(size_t count, size_t size, const char* file, int line) {
  // Refuses a product that would wrap size_t; with size 8, any count above SIZE_MAX / 8 returns
  // null. A zero size skips the division and allocates zero bytes.
  if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
  void* memory = _malloc(count * size, file, line);
  if (memory) std::memset(memory, 0, count * size);
  return memory;
}

void _free(void* pointer) { _spFreeFunc(pointer); }

char* _spCopyString(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = SP_MALLOC(char, length + 1);
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

void _spSetString(char** field, const char* text) {
  // The copy is made before the old string is freed, so passing the field's own text still works.
  char* copy = _spCopyString(text);
  SP_FREE(*field);
  *field = copy;
}

char* _spUtil_readFile(const char* path, int* length) {
  if (length) *length = 0;
  if (!path) return nullptr;
  auto* files = kite::FileUtils::getInstance();
  const kite::Data data = files->getDataFromFile(files->fullPathForFilename(path));
  const ssize_t size = data.getSize();
  // The upper bound keeps size + 1 and the int length within int range: 0x7ffffffe plus the zero
  // byte is INT_MAX.
  if (data.isNull() || size <= 0 || size > 0x7ffffffe) return nullptr;
  char* bytes = SP_MALLOC(char, size + 1);
  if (!bytes) return nullptr;
  std::memcpy(bytes, data.getBytes(), static_cast<size_t>(size));
  bytes[size] = 0;
  if (length) *length = static_cast<int>(size);
  return bytes;
}

void _spAtlasPage_createTexture(spAtlasPage* page, const char* path) {
  auto* cache = kite::Director::getInstance()->getTextureCache();
  kite::Texture2D* texture = cache ? cache->addImage(path) : nullptr;
  if (!texture) return;  // the cache has logged why
  // The page keeps its own reference until _spAtlasPage_disposeTexture releases it.
  texture->retain();
  page->rendererObject = texture;
  // A texture without pixels (its upload failed) leaves the size line's values.
  if (texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0) {
    page->width = texture->getPixelsWide();
    page->height = texture->getPixelsHigh();
  }
}

void _spAtlasPage_disposeTexture(spAtlasPage* page) {
  if (page->rendererObject) static_cast<kite::Texture2D*>(page->rendererObject)->release();
  page->rendererObject = nullptr;
}
