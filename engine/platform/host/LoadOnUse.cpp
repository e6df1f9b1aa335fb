/*
 * Resolves a function from a shared library that is opened only on the first request for it. One
 * handle per soname is kept for the whole process, and the process ends if either the open or the
 * lookup fails.
 */
#include "platform/host/LoadOnUse.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "foundation/Log.h"

namespace kite {

void* loadOnUse(const char* soname, const char* name) {
  static std::mutex mutex;
  static std::map<std::string, void*> handles;
  void* handle;
  {
    std::lock_guard<std::mutex> lock(mutex);
    void*& loaded = handles[soname];
    // A failed open leaves the map slot null, so a later call tries to open the library again.
    if (!loaded) loaded = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    handle = loaded;
  }
  void* address = handle ? dlsym(handle, name) : nullptr;
  if (!address) {
    const char* why = dlerror();
    log("LoadOnUse: cannot load %s from %s: %s", name, soname, why ? why : "unknown error");
    std::abort();
  }
  return address;
}

}  // namespace kite
