// Hand-written ktui entries. A listener hook keeps the Lua function under a
// handler id recorded for the widget (released when the widget dies) and
// installs a callback that calls it on the engine's stack when the event
// comes, whatever state the registering call ran in.
#include "scripting/lua-bindings/manual/ui/lua_kite_ui_manual.h"

#include <string>

#include "foundation/EventListenerFocus.h"
#include "foundation/Log.h"
#include "scripting/lua-bindings/classes/lua_kite_experimental_views.h"
#include "scripting/lua-bindings/classes/lua_kite_ui.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/ui/lua_kite_experimental_views_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "ui/CheckBox.h"
#include "ui/EditBox.h"
#include "ui/LayoutParameter.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/RadioButton.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/TextField.h"

namespace kite {

namespace {

// The object as its own Lua type (declared as type), nil for none.
void pushObjectOrNil(LuaStack* stack, Ref* object, const char* type) {
  if (object)
    stack->pushObject(object, type);
  else
    lua_pushnil(stack->getState());
}

// Pushes the sender and the codes and calls handler; a handler without a
// function calls nothing.
void handleUIEvent(int handler, Ref* sender, std::initializer_list<int> codes, const char* type = "kt.Ref") {
  LuaStack* stack = luaCurrentStack();
  if (!stack) return;
  pushObjectOrNil(stack, sender, type);
  for (int code : codes) stack->pushInt(code);
  luaCallHandlerInPlace(stack, handler, 1 + static_cast<int>(codes.size()));
}

// One listener entry: the class it serves and how the callback is installed.
struct ListenerRow {
  const char* luaType;    // "ktui.Slider"
  const char* luaName;    // "addEventListener"
  const char* className;  // in the wrong-count message
  const char* function;   // in the invalid-self message
  void (*install)(Ref* self, int handler);
};

template <class W>
W* as(Ref* self) {
  return static_cast<W*>(self);
}

const ListenerRow kListeners[] = {
    // lua-form ktui.Widget:addTouchEventListener (function (widget, touchType)): touchType 0 began, 1 moved, 2 ended, 3 cancelled
    {"ktui.Widget", "addTouchEventListener", "Widget", "tolua_kite_ui_Widget_addTouchEventListener",
     [](Ref* self, int h) {
       as<ui::Widget>(self)->addTouchEventListener(
           [h](Ref* s, ui::Widget::TouchEventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
    // lua-form ktui.Widget:addClickEventListener (function (widget)): a tap that ended inside the widget
    {"ktui.Widget", "addClickEventListener", "Widget", "tolua_kite_ui_Widget_addClickEventListener",
     [](Ref* self, int h) { as<ui::Widget>(self)->addClickEventListener([h](Ref* s) { handleUIEvent(h, s, {}); }); }},
    // lua-form ktui.CheckBox:addEventListener (function (checkBox, eventType)): 0 selected, 1 unselected
    {"ktui.CheckBox", "addEventListener", "CheckBox", "tolua_kite_ui_CheckBox_addEventListener",
     [](Ref* self, int h) {
       as<ui::CheckBox>(self)->addEventListener(
           [h](Ref* s, ui::CheckBox::EventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
    // lua-form ktui.RadioButton:addEventListener (function (button, eventType)): 0 selected, 1 unselected
    {"ktui.RadioButton", "addEventListener", "RadioButton", "tolua_kite_ui_RadioButton_addEventListener",
     [](Ref* self, int h) {
       as<ui::RadioButton>(self)->addEventListener([h](ui::RadioButton* s, ui::RadioButton::EventType e) {
         handleUIEvent(h, s, {static_cast<int>(e)}, "ktui.RadioButton");
       });
     }},
    // lua-form ktui.RadioButtonGroup:addEventListener (function (button, index, eventType)): 0 the selection changed
    {"ktui.RadioButtonGroup", "addEventListener", "RadioButtonGroup",
     "tolua_kite_ui_RadioButtonGroup_addEventListener",
     [](Ref* self, int h) {
       as<ui::RadioButtonGroup>(self)->addEventListener(
           [h](ui::RadioButton* s, int index, ui::RadioButtonGroup::EventType e) {
             handleUIEvent(h, s, {index, static_cast<int>(e)}, "ktui.RadioButton");
           });
     }},
    // lua-form ktui.Slider:addEventListener (function (slider, eventType)): see Slider events
    {"ktui.Slider", "addEventListener", "Slider", "tolua_kite_ui_Slider_addEventListener",
     [](Ref* self, int h) {
       as<ui::Slider>(self)->addEventListener(
           [h](Ref* s, ui::Slider::EventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
    // lua-form ktui.TextField:addEventListener (function (field, eventType)): see Text field events
    {"ktui.TextField", "addEventListener", "TextField", "tolua_kite_ui_TextField_addEventListener",
     [](Ref* self, int h) {
       as<ui::TextField>(self)->addEventListener(
           [h](Ref* s, ui::TextField::EventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
    // lua-form ktui.PageView:addEventListener (function (view, eventType)): see Page view events
    {"ktui.PageView", "addEventListener", "PageView", "tolua_kite_ui_PageView_addEventListener",
     [](Ref* self, int h) {
       as<ui::PageView>(self)->addEventListener(
           [h](Ref* s, ui::PageView::EventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
    // lua-form ktui.ScrollView:addEventListener (function (view, eventType)): see Scroll view events
    {"ktui.ScrollView", "addEventListener", "ScrollView", "tolua_kite_ui_ScrollView_addEventListener",
     [](Ref* self, int h) {
       as<ui::ScrollView>(self)->addEventListener(
           [h](Ref* s, ui::ScrollView::EventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
    // lua-form ktui.ListView:addEventListener (function (view, eventType)): see List view events
    {"ktui.ListView", "addEventListener", "ListView", "tolua_kite_ui_ListView_addEventListener",
     [](Ref* self, int h) {
       as<ui::ListView>(self)->addEventListener(
           [h](Ref* s, ui::ListView::EventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
    // The scroll events of a list view, through the scroll view's own setter.
    // lua-form ktui.ListView:addScrollViewEventListener (function (view, eventType)): see Scroll view events
    {"ktui.ListView", "addScrollViewEventListener", "ListView", "tolua_kite_ui_ListView_addScrollViewEventListener",
     [](Ref* self, int h) {
       static_cast<ui::ScrollView*>(as<ui::ListView>(self))
           ->addEventListener(
               [h](Ref* s, ui::ScrollView::EventType e) { handleUIEvent(h, s, {static_cast<int>(e)}); });
     }},
};

template <int I>
int addListener(lua_State* L) {
  const ListenerRow& row = kListeners[I];
  Ref* self = luaHookSelf<Ref>(L, row.luaType, row.function);
  const int argc = luaMethodArgCount(L);
  if (argc != 1) {
    return luaWrongCount(L, KT_LUA_COUNT_NL, lua_pushfstring(L, "'%s' function of %s", row.luaName, row.className),
                         argc, 1);
  }
  const int handler = toluafix_ref_function(L, 2, 0);
  row.install(self, handler);
  ScriptHandlerMgr::getInstance()->addCustomHandler(self, handler);
  return 0;
}

constexpr const char* kMarginKeys[] = {"left", "top", "right", "bottom"};

// lua-form ktui.LayoutParameter:setMargin ({left, top, right, bottom}): missing sides are 0
int setMargin(lua_State* L) {
  auto* param = luaHookSelf<ui::LayoutParameter>(L, "ktui.LayoutParameter", "tolua_kite_ui_LayoutParameter_setMargin");
  const int argc = luaMethodArgCount(L);
  if (argc != 1)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "'setMargin' function of LayoutParameter", argc, 1);
  float sides[4] = {};
  for (int i = 0; i < 4; ++i) {
    lua_pushstring(L, kMarginKeys[i]);
    lua_gettable(L, 2);
    sides[i] = lua_isnil(L, -1) ? 0.0f : static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  param->setMargin(ui::Margin(sides[0], sides[1], sides[2], sides[3]));
  return 0;
}

// lua-form ktui.LayoutParameter:getMargin () → {left, top, right, bottom}
int getMargin(lua_State* L) {
  auto* param = luaHookSelf<ui::LayoutParameter>(L, "ktui.LayoutParameter", "tolua_kite_ui_LayoutParameter_getMargin");
  const int argc = luaMethodArgCount(L);
  if (argc != 0)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "'getMargin' function of LayoutParameter", argc, 0);
  const ui::Margin& m = param->getMargin();
  const float sides[4] = {m.left, m.top, m.right, m.bottom};
  lua_createtable(L, 0, 0);
  for (int i = 0; i < 4; ++i) {
    lua_pushstring(L, kMarginKeys[i]);
    lua_pushnumber(L, sides[i]);
    lua_rawset(L, -3);
  }
  return 1;
}

// ---- ktui.EditBox ----

// The box holds the handler itself and releases the one it held before.

// lua-form ktui.EditBox:registerScriptEditBoxHandler (function (eventName, sender)): see Edit box events
int editBoxRegisterHandler(lua_State* L) {
  auto* box = luaHookSelf<ui::EditBox>(L, "ktui.EditBox", "tolua_kite_ui_EditBox_registerScriptEditBoxHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "ktui.EditBox:registerScriptEditBoxHandler function of EditBox ", argc, 1);
  box->registerScriptEditBoxHandler(toluafix_ref_function(L, 2, 0));
  return 0;
}

int editBoxUnregisterHandler(lua_State* L) {
  auto* box = luaHookSelf<ui::EditBox>(L, "ktui.EditBox", "tolua_kite_ui_EditBox_unregisterScriptEditBoxHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "ktui.EditBox:unregisterScriptEditBoxHandler function of EditBox ", argc, 0);
  box->unregisterScriptEditBoxHandler();
  return 0;
}

// ---- kt.EventListenerFocus ----


// The focus callback calls handler with (widget losing, widget getting focus)
// on the engine's stack when focus moves, not on the registering state.
void installFocusCallback(EventListenerFocus* listener, int handler) {
  listener->onFocusChanged = [handler](ui::Widget* lost, ui::Widget* got) {
    LuaStack* stack = luaCurrentStack();
    if (!stack) return;
    for (ui::Widget* w : {lost, got}) pushObjectOrNil(stack, w, "ktui.Widget");
    luaCallHandlerInPlace(stack, handler, 2);
  };
}

int pushFocusListener(lua_State* L, EventListenerFocus* listener) {
  if (!listener) return 0;
  object_to_luaval(L, "kt.EventListenerFocus", listener);
  return 1;
}

// lua-form kt.EventListenerFocus:create () → kt.EventListenerFocus
int focusCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.EventListenerFocus:create", argc, 0);
  return pushFocusListener(L, EventListenerFocus::create());
}

// lua-form kt.EventListenerFocus:registerScriptHandler (function (lost, got)): the widgets losing and getting focus, or nil
int focusRegisterScriptHandler(lua_State* L) {
  auto* listener = luaHookSelf<EventListenerFocus>(L, "kt.EventListenerFocus",
                                                   "tolua_kite_EventListenerFocus_registerScriptHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.EventListenerFocus:registerScriptHandler", argc, 1);
  const int handler = toluafix_ref_function(L, 2, 0);
  ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, ScriptHandlerMgr::HandlerType::EVENT_FOCUS);
  installFocusCallback(listener, handler);
  return 0;
}

// The clone holds its own id of the same function, so it outlives its source.
// lua-form kt.EventListenerFocus:clone () → kt.EventListenerFocus, with the same function
int focusClone(lua_State* L) {
  auto* listener = luaHookSelf<EventListenerFocus>(L, "kt.EventListenerFocus", "tolua_kite_EventListenerFocus_clone");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.EventListenerFocus:clone", argc, 0);
  EventListenerFocus* clone = EventListenerFocus::create();
  if (!clone) return 0;
  auto* mgr = ScriptHandlerMgr::getInstance();
  const int handler = mgr->getObjectHandler(listener, ScriptHandlerMgr::HandlerType::EVENT_FOCUS);
  LuaStack* stack = luaCurrentStack();
  if (handler && stack) {
    // The stack's reallocation leaves its lookups behind.
    lua_State* S = stack->getState();
    const int top = lua_gettop(S);
    const int copy = stack->reallocateScriptHandler(handler);
    lua_settop(S, top);
    mgr->addObjectHandler(clone, copy, ScriptHandlerMgr::HandlerType::EVENT_FOCUS);
    installFocusCallback(clone, copy);
  }
  return pushFocusListener(L, clone);
}

template <int... I>
void addListenerEntries(lua_State* L, std::integer_sequence<int, I...>) {
  (luaAddEntries(L, kListeners[I].luaType, {{kListeners[I].luaName, luaGuarded<addListener<I>>}}), ...);
}

}  // namespace

}  // namespace kite

int register_all_kite_ui_manual(lua_State* L) {
  if (!L) return 0;
  constexpr int rows = sizeof(kite::kListeners) / sizeof(kite::kListeners[0]);
  kite::addListenerEntries(L, std::make_integer_sequence<int, rows>{});
  kite::luaAddEntries(L, "ktui.LayoutParameter",
                      {{"setMargin", kite::luaGuarded<kite::setMargin>}, {"getMargin", kite::luaGuarded<kite::getMargin>}});
  kite::luaAddEntries(L, "ktui.EditBox",
                      {{"registerScriptEditBoxHandler", kite::luaGuarded<kite::editBoxRegisterHandler>},
                       {"unregisterScriptEditBoxHandler", kite::luaGuarded<kite::editBoxUnregisterHandler>}});
  return 0;
}

int register_ui_moudle(lua_State* L) {
  lua_getglobal(L, "_G");
  if (lua_istable(L, -1)) {
    register_all_kite_ui(L);
    register_all_kite_ui_manual(L);
    register_all_kite_experimental_video(L);
    register_all_kite_experimental_video_manual(L);
    register_all_kite_experimental_webview(L);
    register_all_kite_experimental_webview_manual(L);
    kite::luaAddEntries(L, "kt.EventListenerFocus",
                        {{"create", kite::luaGuarded<kite::focusCreate>},
                         {"registerScriptHandler", kite::luaGuarded<kite::focusRegisterScriptHandler>},
                         {"clone", kite::luaGuarded<kite::focusClone>}});
  } else {
    KTLOG("register_ui_moudle: the global table _G is not a table; nothing registered");
  }
  lua_pop(L, 1);
  return 1;
}
