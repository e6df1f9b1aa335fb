/*
 * Keeps a map from class names found in builder documents to the node loaders that build those
 * classes. getInstance creates one shared library on its first call and fills it with the default
 * loaders. Registration keeps the first loader given for a name and retains it. purge can release
 * every held loader before emptying the map.
 */
#include "editor-support/builder/NodeLoaderLibrary.h"

#include "editor-support/builder/NodeLoader.h"
#include "editor-support/builder/NodeLoaders.h"

namespace kitebuilder {

// Null until the first getInstance call; the header declares it extern, so it is reachable from
// outside this file.
NodeLoaderLibrary* sSharedNodeLoaderLibrary = nullptr;

NodeLoaderLibrary* NodeLoaderLibrary::getInstance() {
  if (!sSharedNodeLoaderLibrary) {
    sSharedNodeLoaderLibrary = new NodeLoaderLibrary();
    sSharedNodeLoaderLibrary->registerDefaultNodeLoaders();
  }
  return sSharedNodeLoaderLibrary;
}

// Releases each loader that registerNodeLoader retained, balancing those retains.
NodeLoaderLibrary::~NodeLoaderLibrary() { purge(true); }

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
  registerNodeLoader("KTNode", NodeLoader::loader());
  registerNodeLoader("KTLayer", LayerLoader::loader());
  registerNodeLoader("KTLayerColor", LayerColorLoader::loader());
  registerNodeLoader("KTLayerGradient", LayerGradientLoader::loader());
  registerNodeLoader("KTSprite", SpriteLoader::loader());
  registerNodeLoader("KTLabelBMFont", LabelBMFontLoader::loader());
  registerNodeLoader("KTLabelTTF", LabelTTFLoader::loader());
  registerNodeLoader("KTScale9Sprite", Scale9SpriteLoader::loader());
  registerNodeLoader("KTScrollView", ScrollViewLoader::loader());
  registerNodeLoader("KTBFile", KTBFileLoader::loader());
  registerNodeLoader("KTMenu", MenuLoader::loader());
  registerNodeLoader("KTMenuItemImage", MenuItemImageLoader::loader());
  registerNodeLoader("KTControlButton", ControlButtonLoader::loader());
  registerNodeLoader("KTParticleSystemQuad", ParticleSystemQuadLoader::loader());
}

void NodeLoaderLibrary::registerNodeLoader(const char* className, NodeLoader* nodeLoader) {
  if (!className || !nodeLoader) return;
  // A name already present keeps its first loader; the new one is neither retained nor stored.
  if (_nodeLoaders.count(className)) return;
  nodeLoader->retain();
  _nodeLoaders.emplace(className, nodeLoader);
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const char* className) const {
  if (!className) return nullptr;
  auto it = _nodeLoaders.find(className);
  return it == _nodeLoaders.end() ? nullptr : it->second;
}

// Passing false only clears the map, so balancing the retains taken at registration is left to the
// caller.
void NodeLoaderLibrary::purge(bool releaseNodeLoaders) {
  if (releaseNodeLoaders)
    for (auto& entry : _nodeLoaders) entry.second->release();
  _nodeLoaders.clear();
}

}  // namespace kitebuilder
