/*
 * Lets scripts define a widget class for the UI reader. init registers a factory closure for the
 * class and this reader's setCustomProps as its property parser, and createInstance and
 * setCustomProps then call the two Lua functions through the current stack. The closure reaches
 * the reader through a shared pointer cell, which the destructor and each re-init set to null, so
 * an outliving closure creates nothing. The reader owns both Lua function ids, and releaseHandlers
 * gives them back on re-init and on destruction.
 */
#include "scripting/lua-bindings/manual/studio/CustomGUIReader.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <new>

#include "editor-support/studio/GUIReader.h"
#include "foundation/Log.h"
#include "foundation/ObjectFactory.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "ui/Widget.h"

namespace kitestudio {

CustomGUIReader* CustomGUIReader::create(std::string& className, int createFunc, int setPropsFunc) {
  auto* reader = new (std::nothrow) CustomGUIReader();
  // init runs only on a successful allocation; on failure the result is null.
  if (reader) reader->init(className, createFunc, setPropsFunc);
  return reader;
}

CustomGUIReader::~CustomGUIReader() {
  // Clearing the cell first means the factory closure can no longer reach this object.
  if (_handle) *_handle = nullptr;
  if (GUIReader* gui = GUIReader::peekInstance()) gui->removeCustomWidget(_className, this);
  releaseHandlers();
}

void CustomGUIReader::releaseHandlers() {
  kite::LuaStack* stack = kite::luaCurrentStack();
  // Each id is released only when it is non-zero and a stack exists, and it is zeroed in every
  // case.
  for (int* handler : {&_createFunc, &_setPropsFunc}) {
    if (*handler && stack) stack->removeScriptHandler(*handler);
    *handler = 0;
  }
}

void CustomGUIReader::init(std::string& className, int createFunc, int setPropsFunc) {
  // A second init releases the earlier functions and empties the earlier cell, so closures from
  // the first registration return null.
  releaseHandlers();
  if (_handle) *_handle = nullptr;
  _className = className;
  _createFunc = createFunc;
  _setPropsFunc = setPropsFunc;
  _handle = std::make_shared<CustomGUIReader*>(this);
  std::shared_ptr<CustomGUIReader*> handle = _handle;
  // The closure holds its own copy of the shared pointer, so the cell stays valid after the reader
  // is gone.
  auto instance = [handle]() -> kite::Ref* { return *handle ? (*handle)->createInstance() : nullptr; };
  GUIReader::getInstance()->registerCustomWidget(
      className, instance, this, static_cast<SEL_ParseEvent>(&CustomGUIReader::setCustomProps));
}

kite::Ref* CustomGUIReader::createInstance() {
  // With no create function or no current stack, no Lua call is made.
  kite::LuaStack* stack = _createFunc ? kite::luaCurrentStack() : nullptr;
  if (!stack) return nullptr;
  kite::ui::Widget* widget = nullptr;
  // The call takes no arguments and one result; the callback reads that result as a ktui.Widget
  // and pops it.
  stack->executeFunction(_createFunc, 0, 1, [&widget](lua_State* L, int) {
    widget = kite::luaHookObject<kite::ui::Widget>(L, -1, "ktui.Widget");
    lua_pop(L, 1);
  });
  if (!widget) kite::log("CustomGUIReader: the create function of %s gave no widget", _className.c_str());
  return widget;
}

void CustomGUIReader::setCustomProps(const std::string& classType, kite::Ref* widget,
                                     const rapidjson::Value& customOptions) {
  kite::LuaStack* stack = _setPropsFunc ? kite::luaCurrentStack() : nullptr;
  if (!stack) return;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // customOptions is written out as compact JSON text, which becomes the third argument.
  customOptions.Accept(writer);
  lua_State* L = stack->getState();
  lua_pushlstring(L, classType.c_str(), classType.size());
  // A widget that cannot be pushed as kt.Ref is passed as nil, so the function still gets three
  // arguments.
  if (!kite::object_to_luaval(L, "kt.Ref", widget)) lua_pushnil(L);
  lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
  // On the caller's stack, kept: the loaders run inside a script's call.
  kite::luaCallHandlerInPlace(stack, _setPropsFunc, 3);
}

}  // namespace kitestudio
