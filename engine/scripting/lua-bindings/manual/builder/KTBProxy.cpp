/*
 * A Layer subclass for scripts. It builds readers on the shared NodeLoaderLibrary, loads node
 * graphs with itself as owner, names a node's Lua type by trying dynamic casts in table order, and
 * attaches Lua handler ids to menu items and controls through ScriptHandlerMgr.
 */
#include "scripting/lua-bindings/manual/builder/KTBProxy.h"

#include <new>

#include "editor-support/builder/KTBReader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "extensions/ControlButton.h"
#include "foundation/LegacyString.h"
#include "nodes/Menu.h"
#include "nodes/MenuItem.h"
#include "nodes/Sprite.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "text/Label.h"
#include "text/MenuItemFont.h"
#include "ui/Scale9Sprite.h"

using namespace kite;

namespace {

template <class T>
bool isA(Node* node) {
  // A null cast result means the node is not a T.
  return dynamic_cast<T*>(node) != nullptr;
}

// Subclasses before their bases: the first match names the node.
struct NodeTypeName {
  bool (*test)(Node*);
  const char* name;
};
const NodeTypeName kNodeTypeNames[] = {
    {isA<Label>, "kt.Label"},
    {isA<Sprite>, "kt.Sprite"},
    {isA<extension::ControlButton>, "kt.ControlButton"},
    {isA<LayerGradient>, "kt.LayerGradient"},
    {isA<LayerColor>, "kt.LayerColor"},
    {isA<ui::Scale9Sprite>, "ktui.Scale9Sprite"},
    {isA<Menu>, "kt.Menu"},
    {isA<MenuItemAtlasFont>, "kt.MenuItemAtlasFont"},
    {isA<MenuItemFont>, "kt.MenuItemFont"},
    {isA<MenuItemLabel>, "kt.MenuItemLabel"},
    {isA<MenuItemImage>, "kt.MenuItemImage"},
    {isA<MenuItemToggle>, "kt.MenuItemToggle"},
    {isA<MenuItemSprite>, "kt.MenuItemSprite"},
    {isA<MenuItem>, "kt.MenuItem"},
    {isA<Layer>, "kt.Layer"},
    {isA<__String>, "kt.String"},
    {isA<ParticleSystemQuad>, "kt.ParticleSystemQuad"},
};

}  // namespace

KTBProxy* KTBProxy::create() {
  // Using nothrow new lets an allocation failure fall through to the null return.
  auto* proxy = new (std::nothrow) KTBProxy();
  if (proxy && proxy->init()) {
    proxy->autorelease();
    return proxy;
  }
  // A failed init deletes the proxy directly because it has not yet been autoreleased; delete on
  // null does nothing.
  delete proxy;
  return nullptr;
}

KTBProxy::~KTBProxy() = default;

kitebuilder::KTBReader* KTBProxy::createKTBReader() {
  auto* reader = new kitebuilder::KTBReader(kitebuilder::NodeLoaderLibrary::getInstance());
  // The reader is autoreleased, so a caller that keeps it past the current frame must retain it.
  reader->autorelease();
  return reader;
}

Node* KTBProxy::readKTBFromFile(const char* file, kitebuilder::KTBReader* reader, bool setOwner) {
  if (!reader || !file || !*file) return nullptr;
  // With setOwner the proxy is passed as owner, so the document's owner-bound members and
  // callbacks bind to it.
  return setOwner ? reader->readNodeGraphFromFile(file, this) : reader->readNodeGraphFromFile(file);
}

const char* KTBProxy::getNodeTypeName(Node* node) {
  if (!node) return nullptr;
  for (const auto& entry : kNodeTypeNames)
    if (entry.test(node)) return entry.name;
  return "No Support";
}

bool KTBProxy::setCallback(Node* node, int handler, int controlEvents) {
  if (!node) return false;
  using Kind = ScriptHandlerMgr::HandlerType;
  auto* handlers = ScriptHandlerMgr::getInstance();
  // Menu items are tested before controls and take only MENU_CLICKED; controlEvents is ignored for
  // them.
  if (auto* item = dynamic_cast<MenuItem*>(node)) {
    handlers->addObjectHandler(item, handler, Kind::MENU_CLICKED);
    return true;
  }
  auto* control = dynamic_cast<extension::Control*>(node);
  if (!control) return false;
  bool recorded = false;
  // Only the low nine bits count, and bit b maps to kind 7 + b. For example, controlEvents 5 (bits
  // 0 and 2) records the one id under kinds 7 and 9, while 512 records nothing and returns false.
  for (int bit = 0; bit < 9; ++bit) {
    if (!(controlEvents & (1 << bit))) continue;
    handlers->addObjectHandler(control, handler, static_cast<Kind>(static_cast<int>(Kind::CONTROL_EVENT_BEGIN) + bit));
    recorded = true;
  }
  return recorded;
}
