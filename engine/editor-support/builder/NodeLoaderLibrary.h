// Class names of builder documents → the node loaders that build them.
#pragma once

#include <map>
#include <string>

#include "foundation/Ref.h"

namespace kitebuilder {

class NodeLoader;

class NodeLoaderLibrary : public kite::Ref {
 public:
  // The shared library with the default loaders, made on first use.
  static NodeLoaderLibrary* getInstance();

  NodeLoaderLibrary() = default;
  ~NodeLoaderLibrary() override;

  void registerDefaultNodeLoaders();
  // Keeps the loader unless the name is registered already.
  void registerNodeLoader(const char* className, NodeLoader* nodeLoader);
  NodeLoader* getNodeLoader(const char* className) const;
  // Empties the library, releasing the loaders when asked to.
  void purge(bool releaseNodeLoaders);

 private:
  std::map<std::string, NodeLoader*> _nodeLoaders;
};

extern NodeLoaderLibrary* sSharedNodeLoaderLibrary;

}  // namespace kitebuilder
