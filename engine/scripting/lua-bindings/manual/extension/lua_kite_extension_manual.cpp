// Hand-written extension entries: control event handlers, the scroll and
// table views' script delegates and data source, the package updater's
// script delegate and the manifest updater's listener. Handlers are recorded
// with ScriptHandlerMgr and called on the engine's stack when the event
// comes, keeping whatever the caller had on it.
#include "scripting/lua-bindings/manual/extension/lua_kite_extension_manual.h"

#include <cmath>
#include <string>

#include "extensions/AssetsManager.h"
#include "extensions/AssetsManagerEx.h"
#include "extensions/Control.h"
#include "extensions/EventAssetsManagerEx.h"
#include "extensions/EventListenerAssetsManagerEx.h"
#include "extensions/ScrollView.h"
#include "extensions/TableView.h"
#include "foundation/LegacyDictionary.h"
#include "foundation/Log.h"
#include "foundation/Map.h"
#include "foundation/Utils.h"
#include "nodes/Component.h"
#include "particles-3d/ParticleSystem3D.h"
#include "scripting/lua-bindings/classes/lua_kite_extension.h"
#include "scripting/lua-bindings/classes/lua_kite_extension_particles3d.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

namespace {

LuaEngine* extensionScriptEngine() {
  if (!ScriptEngineManager::hasInstance()) return nullptr;
  return dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
}

// A kind offset from base, saturated to the kinds' range.
ScriptHandlerMgr::HandlerType extensionKind(ScriptHandlerMgr::HandlerType base, long long offset) {
  const double kind = static_cast<double>(static_cast<int>(base)) + static_cast<double>(offset);
  return static_cast<ScriptHandlerMgr::HandlerType>(utils::truncateToInt32(kind));
}

// The argument at lo as an integer (0 for what is no number).
long long extensionInteger(lua_State* L, int lo) {
  const double v = tolua_tonumber(L, lo, 0);
  if (!std::isfinite(v) || std::fabs(v) > 9007199254740992.0) return 0;
  return static_cast<long long>(v);
}

// Keeps a view's script delegates alive as long as the view, whatever a
// script does with its user object. Removed while its view lives, it first
// takes the view's pointers off the objects it held.
class LuaScriptDelegateKeeper : public Component {
 public:
  static constexpr const char* KT_NAME = "__kt_script_delegates";

  static LuaScriptDelegateKeeper* of(Node* view) {
    if (auto* keeper = dynamic_cast<LuaScriptDelegateKeeper*>(view->getComponent(KT_NAME))) return keeper;
    auto* keeper = new (std::nothrow) LuaScriptDelegateKeeper();
    if (!keeper) return nullptr;
    keeper->setName(KT_NAME);
    const bool added = view->addComponent(keeper);
    keeper->release();
    return added ? keeper : nullptr;
  }

  void keep(const std::string& key, Ref* object) { _objects.insert(key, object); }

  void onRemove() override;

 private:
  Map<std::string, Ref*> _objects;
};

// The table view's user object: its delegate and data source by key.
class LuaTableViewHooks : public __Dictionary {};

constexpr const char* KT_EXT_TABLE_DELEGATE = "TableViewDelegate";
constexpr const char* KT_EXT_TABLE_DATA_SOURCE = "TableViewDataSource";
constexpr const char* KT_EXT_SCROLL_DELEGATE = "ScrollViewDelegate";
constexpr const char* KT_EXT_UPDATER_DELEGATE = "AssetsManagerDelegate";

}  // namespace

// ---- the delegate objects ----

// Table view delegate calls, kinds 21 to 26: (view) or (view, cell).
class LUA_TableViewDelegate : public Ref, public extension::TableViewDelegate {
 public:
  void scrollViewDidScroll(extension::ScrollView* view) override {
    send(view, nullptr, ScriptHandlerMgr::HandlerType::SCROLLVIEW_SCROLL);
  }
  void scrollViewDidZoom(extension::ScrollView* view) override {
    send(view, nullptr, ScriptHandlerMgr::HandlerType::SCROLLVIEW_ZOOM);
  }
  void tableCellTouched(extension::TableView* view, extension::TableViewCell* cell) override {
    if (cell) send(view, cell, ScriptHandlerMgr::HandlerType::TABLECELL_TOUCHED);
  }
  void tableCellHighlight(extension::TableView* view, extension::TableViewCell* cell) override {
    if (cell) send(view, cell, ScriptHandlerMgr::HandlerType::TABLECELL_HIGHLIGHT);
  }
  void tableCellUnhighlight(extension::TableView* view, extension::TableViewCell* cell) override {
    if (cell) send(view, cell, ScriptHandlerMgr::HandlerType::TABLECELL_UNHIGHLIGHT);
  }
  void tableCellWillRecycle(extension::TableView* view, extension::TableViewCell* cell) override {
    if (cell) send(view, cell, ScriptHandlerMgr::HandlerType::TABLECELL_WILL_RECYCLE);
  }

 private:
  static void send(extension::ScrollView* view, extension::TableViewCell* cell, ScriptHandlerMgr::HandlerType kind) {
    LuaEngine* engine = extensionScriptEngine();
    if (!view || !engine || !ScriptHandlerMgr::getInstance()->getObjectHandler(view, kind)) return;
    int zero = 0;
    LuaTableViewEventData value{cell ? static_cast<void*>(cell) : static_cast<void*>(&zero)};
    ScriptPairData data(static_cast<Ref*>(view), &value);
    engine->handleEvent(kind, &data);
  }
};

// The table view's script data source, kinds 27 to 29.
class LUA_TableViewDataSource : public Ref, public extension::TableViewDataSource {
 public:
  Size tableCellSizeForIndex(extension::TableView* view, ssize_t idx) override {
    Size size = Size::ZERO;
    ask(view, idx, ScriptHandlerMgr::HandlerType::TABLECELL_SIZE_FOR_INDEX, 2, [&size](lua_State* L, int) {
      size.height = static_cast<float>(tolua_tonumber(L, -1, 0));
      lua_pop(L, 1);
      size.width = static_cast<float>(tolua_tonumber(L, -1, 0));
      lua_pop(L, 1);
    });
    return size;
  }
  // Only a kt.TableViewCell (or a derived type) is taken as a cell.
  extension::TableViewCell* tableCellAtIndex(extension::TableView* view, ssize_t idx) override {
    extension::TableViewCell* cell = nullptr;
    ask(view, idx, ScriptHandlerMgr::HandlerType::TABLECELL_AT_INDEX, 1, [&cell, idx](lua_State* L, int) {
      if (!lua_isnil(L, -1) && !luaval_to_object(L, lua_gettop(L), "kt.TableViewCell", &cell)) {
        cell = nullptr;
        log("kt.TableView: the cell for index %lld is not a kt.TableViewCell; no cell", static_cast<long long>(idx));
      }
      lua_pop(L, 1);
    });
    return cell;
  }
  ssize_t numberOfCellsInTableView(extension::TableView* view) override {
    long long count = 0;
    ask(view, 0, ScriptHandlerMgr::HandlerType::TABLEVIEW_NUMS_OF_CELLS, 1, [&count](lua_State* L, int) {
      count = extensionInteger(L, -1);
      lua_pop(L, 1);
    });
    return static_cast<ssize_t>(count);
  }

 private:
  static void ask(extension::TableView* view, ssize_t idx, ScriptHandlerMgr::HandlerType kind, int results,
                  const std::function<void(lua_State*, int)>& reader) {
    LuaEngine* engine = extensionScriptEngine();
    if (!view || !engine || !ScriptHandlerMgr::getInstance()->getObjectHandler(view, kind)) return;
    int64_t index = idx;
    LuaTableViewEventData value{&index};
    ScriptPairData data(static_cast<Ref*>(view), &value);
    engine->handleEvent(kind, &data, results, reader);
  }
};

// The extension scroll view's script delegate: kinds 21 and 22 with "".
class LuaScrollViewDelegate : public Ref, public extension::ScrollViewDelegate {
 public:
  void scrollViewDidScroll(extension::ScrollView* view) override {
    send(view, ScriptHandlerMgr::HandlerType::SCROLLVIEW_SCROLL);
  }
  void scrollViewDidZoom(extension::ScrollView* view) override {
    send(view, ScriptHandlerMgr::HandlerType::SCROLLVIEW_ZOOM);
  }

 private:
  static void send(extension::ScrollView* view, ScriptHandlerMgr::HandlerType kind) {
    const int handler = view ? ScriptHandlerMgr::getInstance()->getObjectHandler(view, kind) : 0;
    LuaStack* stack = handler ? luaCurrentStack() : nullptr;
    if (!stack) return;
    stack->pushString("");
    luaCallHandlerInPlace(stack, handler, 1);
  }
};

// The package updater's script delegate, kinds 31 to 33 recorded on itself;
// its handlers go with it.
class LuaAssetsManagerDelegateProtocol : public Ref, public extension::AssetsManagerDelegateProtocol {
 public:
  ~LuaAssetsManagerDelegateProtocol() override { ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this); }
  void onProgress(int percent) override { send(ScriptHandlerMgr::HandlerType::ASSETSMANAGER_PROGRESS, percent); }
  void onSuccess() override { send(ScriptHandlerMgr::HandlerType::ASSETSMANAGER_SUCCESS, 0); }
  void onError(extension::AssetsManager::ErrorCode code) override {
    send(ScriptHandlerMgr::HandlerType::ASSETSMANAGER_ERROR, static_cast<int>(code));
  }

 private:
  void send(ScriptHandlerMgr::HandlerType kind, int value) {
    LuaEngine* engine = extensionScriptEngine();
    if (!engine || !ScriptHandlerMgr::getInstance()->getObjectHandler(this, kind)) return;
    ScriptPairData data(this, &value);
    engine->handleEvent(kind, &data);
  }
};

namespace {

void LuaScriptDelegateKeeper::onRemove() {
  Node* owner = getOwner();
  // A view being destroyed (no reference left) points at nothing any more.
  if (owner && owner->getReferenceCount() > 0) {
    for (const auto& entry : _objects) {
      Ref* object = entry.second;
      if (auto* table = dynamic_cast<extension::TableView*>(owner)) {
        if (table->getDelegate() == dynamic_cast<extension::TableViewDelegate*>(object)) table->setDelegate(nullptr);
        if (table->getDataSource() == dynamic_cast<extension::TableViewDataSource*>(object))
          table->setDataSource(nullptr);
      } else if (auto* scroll = dynamic_cast<extension::ScrollView*>(owner)) {
        if (scroll->getDelegate() == dynamic_cast<extension::ScrollViewDelegate*>(object)) scroll->setDelegate(nullptr);
      } else if (auto* updater = dynamic_cast<extension::AssetsManager*>(owner)) {
        if (updater->getDelegate() == dynamic_cast<extension::AssetsManagerDelegateProtocol*>(object))
          updater->setDelegate(nullptr);
      }
    }
  }
  _objects.clear();
}

// ---- kt.Control ----

// lua-form kt.Control:registerControlEventHandler (function (control, mask), int mask): one kind per bit set, see Control events
int extControlRegisterHandler(lua_State* L) {
  auto* control =
      luaHookSelf<extension::Control>(L, "kt.Control", "tolua_kite_extension_Control_registerControlEventHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 2)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Control:registerControlEventHandler function of Control", argc, 2);
  const int handler = toluafix_ref_function(L, 2, 0);
  const long long events = extensionInteger(L, 3);
  // One id under every selected kind; the registry keeps it while any names it.
  for (int i = 0; i < extension::Control::kEventCount; ++i)
    if (events & (1LL << i))
      ScriptHandlerMgr::getInstance()->addObjectHandler(
          control, handler, extensionKind(ScriptHandlerMgr::HandlerType::CONTROL_EVENT_BEGIN, i));
  return 0;
}

// lua-form kt.Control:unregisterControlEventHandler (int mask): only the lowest bit set is unregistered
int extControlUnregisterHandler(lua_State* L) {
  auto* control =
      luaHookSelf<extension::Control>(L, "kt.Control", "tolua_kite_extension_Control_unregisterControlEventHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 1)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Control:unregisterControlEventHandler function of Control ", argc,
                         1);
  const long long events = extensionInteger(L, 2);
  // The lowest selected kind only.
  for (int i = 0; i < extension::Control::kEventCount; ++i) {
    if (!(events & (1LL << i))) continue;
    ScriptHandlerMgr::getInstance()->removeObjectHandler(
        control, extensionKind(ScriptHandlerMgr::HandlerType::CONTROL_EVENT_BEGIN, i));
    break;
  }
  return 0;
}

// ---- script handlers of the views, kinds 21 on ----

struct ExtViewHandlerTexts {
  const char* luaType;
  const char* registerName;    // "kt.ScrollView:registerScriptHandler"
  const char* unregisterName;  // "kt.ScrollView:unregisterScriptHandler"
  const char* registerCountName;    // what a wrong count names
  const char* unregisterCountName;
  const char* registerFunction;
  const char* unregisterFunction;
};

const ExtViewHandlerTexts kExtViewHandlerTexts[] = {
    {"kt.ScrollView", "kt.ScrollView:registerScriptHandler", "kt.ScrollView:unregisterScriptHandler",
     "kt.ScrollView:registerScriptHandler function of ScrollView",
     "kt.ScrollView:unregisterScriptHandler function of ScrollView ",
     "tolua_kite_extension_ScrollView_registerScriptHandler",
     "tolua_kite_extension_ScrollView_unregisterScriptHandler"},
    {"kt.TableView", "kt.TableView:registerScriptHandler", "kt.TableView:unregisterScriptHandler",
     "kt.TableView:registerScriptHandler", "kt.TableView:unregisterScriptHandler",
     "tolua_kite_extension_TableView_registerScriptHandler",
     "tolua_kite_extension_TableView_unregisterScriptHandler"},
};

// Kinds are the Lua value plus 21, saturated, with no further range test.
template <int I>
// lua-form kt.ScrollView:registerScriptHandler (function (view), int n): n = kind − 21, see Socket, HTTP and updater hooks
// lua-form kt.TableView:registerScriptHandler (function (view, ...), int n): n = kind − 21; the cell kinds return the size, the cell or the count
int extViewRegisterHandler(lua_State* L) {
  const ExtViewHandlerTexts& t = kExtViewHandlerTexts[I];
  auto* view = luaHookSelf<extension::ScrollView>(L, t.luaType, t.registerFunction);
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL, t.registerCountName, argc, 2);
  const int handler = toluafix_ref_function(L, 2, 0);
  const long long kind = extensionInteger(L, 3);
  ScriptHandlerMgr::getInstance()->addObjectHandler(
      view, handler, extensionKind(ScriptHandlerMgr::HandlerType::SCROLLVIEW_SCROLL, kind));
  return 0;
}

template <int I>
// lua-form kt.ScrollView:unregisterScriptHandler (int n)
// lua-form kt.TableView:unregisterScriptHandler (int n)
int extViewUnregisterHandler(lua_State* L) {
  const ExtViewHandlerTexts& t = kExtViewHandlerTexts[I];
  auto* view = luaHookSelf<extension::ScrollView>(L, t.luaType, t.unregisterFunction);
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, t.unregisterCountName, argc, 1);
  const long long kind = extensionInteger(L, 2);
  ScriptHandlerMgr::getInstance()->removeObjectHandler(
      view, extensionKind(ScriptHandlerMgr::HandlerType::SCROLLVIEW_SCROLL, kind));
  return 0;
}

// ---- kt.ScrollView ----

// lua-form kt.ScrollView:setDelegate (): the view then calls its registered scroll and zoom functions
int extScrollSetDelegate(lua_State* L) {
  auto* view = luaHookSelf<extension::ScrollView>(L, "kt.ScrollView", "tolua_kite_extension_ScrollView_setDelegate");
  const int argc = luaMethodArgCount(L);
  if (argc != 0)
    return luaL_error(L, "'setDelegate' function of ScrollView wrong number of arguments: %d, was expecting %d\n", argc,
                      0);
  auto* delegate = new (std::nothrow) LuaScrollViewDelegate();
  LuaScriptDelegateKeeper* keeper = delegate ? LuaScriptDelegateKeeper::of(view) : nullptr;
  if (keeper) {
    keeper->keep(KT_EXT_SCROLL_DELEGATE, delegate);
    view->setUserObject(delegate);
    view->setDelegate(delegate);
  }
  KT_SAFE_RELEASE(delegate);
  return 0;
}

// ---- kt.TableView ----

// The view's hooks dictionary: made when the view has no user object; a user
// object of another kind is an error.
LuaTableViewHooks* extTableHooks(lua_State* L, extension::TableView* view, const char* function) {
  Ref* user = view->getUserObject();
  if (!user) {
    auto* hooks = new (std::nothrow) LuaTableViewHooks();
    if (!hooks) return nullptr;
    view->setUserObject(hooks);
    hooks->release();
    return hooks;
  }
  auto* hooks = dynamic_cast<LuaTableViewHooks*>(user);
  if (!hooks) luaL_error(L, "%s: the table view's user object is not its script hooks", function);
  return hooks;
}

// Stores object under key in the view's dictionary and keeper; false when
// either could not be made.
bool extTableKeep(lua_State* L, extension::TableView* view, const char* key, Ref* object, const char* function) {
  LuaTableViewHooks* hooks = extTableHooks(L, view, function);
  LuaScriptDelegateKeeper* keeper = hooks ? LuaScriptDelegateKeeper::of(view) : nullptr;
  if (!keeper) return false;
  hooks->setObject(object, key);
  keeper->keep(key, object);
  return true;
}

// lua-form kt.TableView:setDelegate (): the view then calls its registered cell functions
int extTableSetDelegate(lua_State* L) {
  auto* view = luaHookSelf<extension::TableView>(L, "kt.TableView", "tolua_kite_extension_TableView_setDelegate");
  const int argc = luaMethodArgCount(L);
  if (argc != 0)
    return luaL_error(L, "'setDelegate' function of TableView wrong number of arguments: %d, was expecting %d\n", argc,
                      0);
  // A foreign user object raises before anything is made.
  if (!extTableHooks(L, view, "kt.TableView:setDelegate")) return 0;
  auto* delegate = new (std::nothrow) LUA_TableViewDelegate();
  if (!delegate) return 0;
  if (extTableKeep(L, view, KT_EXT_TABLE_DELEGATE, delegate, "kt.TableView:setDelegate")) view->setDelegate(delegate);
  delegate->release();
  return 0;
}

// lua-form kt.TableView:setDataSource (): the view then asks its registered size, cell and count functions
int extTableSetDataSource(lua_State* L) {
  auto* view = luaHookSelf<extension::TableView>(L, "kt.TableView", "tolua_kite_extension_TableView_setDataSource");
  const int argc = luaMethodArgCount(L);
  if (argc != 0)
    return luaL_error(L, "'setDataSource' function of TableView wrong number of arguments: %d, was expecting %d\n",
                      argc, 0);
  // A foreign user object raises before anything is made.
  if (!extTableHooks(L, view, "kt.TableView:setDataSource")) return 0;
  auto* source = new (std::nothrow) LUA_TableViewDataSource();
  if (!source) return 0;
  if (extTableKeep(L, view, KT_EXT_TABLE_DATA_SOURCE, source, "kt.TableView:setDataSource"))
    view->setDataSource(source);
  source->release();
  return 0;
}

// kt.TableView:create(size[, container]): a view over a script data source,
// reloaded once (it has no handlers yet, so no cells).
// lua-form kt.TableView:create (Size, [kt.Node container]) → kt.TableView
int extTableCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1 && argc != 2)
    return luaL_error(L, "'create' function of TableView wrong number of arguments: %d, was expecting %d\n", argc, 1);
  Size size = Size::ZERO;
  if (!luaval_to_size(L, 2, &size, "kt.TableView:create")) size = Size::ZERO;
  Node* container = argc == 2 ? luaHookObject<Node>(L, 3, "kt.Node") : nullptr;
  auto* source = new (std::nothrow) LUA_TableViewDataSource();
  if (!source) return 0;
  extension::TableView* view =
      argc == 2 ? extension::TableView::create(source, size, container) : extension::TableView::create(source, size);
  if (!view || !extTableKeep(L, view, KT_EXT_TABLE_DATA_SOURCE, source, "kt.TableView:create")) {
    if (view) view->setDataSource(nullptr);
    source->release();
    return 0;
  }
  source->release();
  view->reloadData();
  object_to_luaval(L, "kt.TableView", view);
  return 1;
}

// ---- kt.AssetsManager ----

// lua-form kt.AssetsManager:setDelegate (function ([code]), int n): n 0 progress (percent), 1 success, 2 error (see Updater error codes)
int extUpdaterSetDelegate(lua_State* L) {
  auto* updater =
      luaHookSelf<extension::AssetsManager>(L, "kt.AssetsManager", "tolua_kite_extension_AssetsManager_setDelegate");
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.AssetsManager:setDelegate", argc, 2);
  auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(updater->getDelegate());
  if (!delegate) {
    delegate = new (std::nothrow) LuaAssetsManagerDelegateProtocol();
    LuaScriptDelegateKeeper* keeper = delegate ? LuaScriptDelegateKeeper::of(updater) : nullptr;
    if (!keeper) {
      KT_SAFE_RELEASE(delegate);
      return 0;
    }
    keeper->keep(KT_EXT_UPDATER_DELEGATE, delegate);
    updater->setUserObject(delegate);
    updater->setDelegate(delegate);
    delegate->release();
  }
  const int handler = toluafix_ref_function(L, 2, 0);
  const long long kind = extensionInteger(L, 3);
  ScriptHandlerMgr::getInstance()->addObjectHandler(
      delegate, handler, extensionKind(ScriptHandlerMgr::HandlerType::ASSETSMANAGER_PROGRESS, kind));
  return 0;
}

// ---- kt.EventListenerAssetsManagerEx ----

// create(manager, fn): the function is kept for the listener and released with it.
// lua-form kt.EventListenerAssetsManagerEx:create (kt.AssetsManagerEx, function (event)) → kt.EventListenerAssetsManagerEx: see Downloader events
int extUpdaterListenerCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_SP, "create", argc, 2);
  auto* manager = luaHookObject<extension::AssetsManagerEx>(L, 2, "kt.AssetsManagerEx");
  if (!manager) return luaInvalidArguments(L, "lua_kite_extension_EventListenerAssetsManagerEx_create");
  const int handler = toluafix_ref_function(L, 3, 0);
  auto* listener =
      extension::EventListenerAssetsManagerEx::create(manager, [handler](extension::EventAssetsManagerEx* event) {
        LuaStack* stack = luaCurrentStack();
        if (!stack) return;
        if (event)
          stack->pushObject(event, "kt.EventAssetsManagerEx");
        else
          stack->pushNil();
        luaCallHandlerInPlace(stack, handler, 1);
      });
  if (!listener) {
    if (handler)
      if (LuaEngine* engine = extensionScriptEngine()) engine->removeScriptHandler(handler);
    lua_pushnil(L);
    return 1;
  }
  object_to_luaval(L, "kt.EventListenerAssetsManagerEx", listener);
  ScriptHandlerMgr::getInstance()->addCustomHandler(listener, handler);
  return 1;
}

// ---- 3D particle systems --------------------------------------------------

// The pool belongs to its system: its values read as no object once the
// system is gone.
// lua-form kt.ParticleSystem3D:getParticlePool () → kt.ParticlePool
int extParticleGetPool(lua_State* L) {
  auto* system = luaHookSelf<ParticleSystem3D>(L, "kt.ParticleSystem3D",
                                               "lua_kite_extension_ParticleSystem3D_getParticlePool");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.ParticleSystem3D:getParticlePool", argc, 0);
  tolua_pushusertype(L, &system->getParticlePool(), "kt.ParticlePool");
  return 1;
}

// lua-form kt.ParticlePool:getActiveDataList () → array of kt.Particle3D
int extPoolGetActiveDataList(lua_State* L) {
  auto* pool = luaHookSelf<ParticlePool>(L, "kt.ParticlePool", "lua_kite_extension_ParticlePool_getActiveDataList");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.ParticlePool:getActiveParticleList", argc, 0);
  lua_newtable(L);
  int index = 1;
  for (Particle3D* particle : pool->getActiveDataList()) {
    if (!particle) continue;
    lua_pushnumber(L, index++);
    tolua_pushusertype(L, particle, "kt.Particle3D");
    lua_rawset(L, -3);
  }
  return 1;
}

}  // namespace

}  // namespace kite

int register_all_kite_extension_manual(lua_State* L) {
  if (!L) return 0;
  using namespace kite;
  // The pool and its particles have no place in the module's order.
  lua_register_kite_extension_ParticlePool(L);
  lua_register_kite_extension_Particle3D(L);
  luaAddEntries(L, "kt.Control",
                {{"registerControlEventHandler", luaGuarded<extControlRegisterHandler>},
                 {"unregisterControlEventHandler", luaGuarded<extControlUnregisterHandler>}});
  luaAddEntries(L, "kt.AssetsManager", {{"setDelegate", luaGuarded<extUpdaterSetDelegate>}});
  luaAddEntries(L, "kt.ScrollView",
                {{"setDelegate", luaGuarded<extScrollSetDelegate>},
                 {"registerScriptHandler", luaGuarded<extViewRegisterHandler<0>>},
                 {"unregisterScriptHandler", luaGuarded<extViewUnregisterHandler<0>>}});
  luaAddEntries(L, "kt.TableView",
                {{"setDelegate", luaGuarded<extTableSetDelegate>},
                 {"setDataSource", luaGuarded<extTableSetDataSource>},
                 {"create", luaGuarded<extTableCreate>},
                 {"registerScriptHandler", luaGuarded<extViewRegisterHandler<1>>},
                 {"unregisterScriptHandler", luaGuarded<extViewUnregisterHandler<1>>}});
  luaAddEntries(L, "kt.EventListenerAssetsManagerEx", {{"create", luaGuarded<extUpdaterListenerCreate>}});
  luaAddEntries(L, "kt.ParticleSystem3D", {{"getParticlePool", luaGuarded<extParticleGetPool>}});
  luaAddEntries(L, "kt.ParticlePool", {{"getActiveDataList", luaGuarded<extPoolGetActiveDataList>}});
  return 0;
}

int register_extension_module(lua_State* L) {
  lua_getglobal(L, "_G");
  if (lua_istable(L, -1)) {
    register_all_kite_extension(L);
    register_all_kite_extension_manual(L);
  }
  lua_pop(L, 1);
  return 1;
}
