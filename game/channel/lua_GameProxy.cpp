/*
 * Builds Lua class tables for QPUser, GameProxy and three callback classes under the module
 * "tovarn", and registers them between luaBeginModule and luaEndModule. Each table is built on the
 * first call and kept in a function-local static, so registering again reuses the same table.
 * QPUser's methods are bound as members, and its builder also receives kite::luaClassRef().
 * GameProxy's table holds only static functions, and each callback class exposes only its create.
 */
#include "channel/lua_GameProxy.h"

#include "channel/ChannelCallbacks.h"
#include "channel/GameProxy.h"
#include "channel/QPUser.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace {

using kite::LuaClass;
using kite::LuaClassBuilder;

// The module table "tovarn"; Lua types are the class names, call names
// "<Class>:<method>", binding functions lua_GameProxy_<Class>_<method>. A
// call whose native function returns nothing returns its first value.
const kite::LuaUnit CHANNEL_LUA_UNIT = {"tovarn", "", "lua_GameProxy_"};

const LuaClass& qpUserClass() {
  using U = QPUser;
  // setProductId is bound under its own name, although the field it writes is the one
  // getProductCode reads.
  static const LuaClass table = LuaClassBuilder<U>(CHANNEL_LUA_UNIT, "QPUser", &kite::luaClassRef())
                                    .member("getChannelLabel", &U::getChannelLabel)
                                    .member("setUserName", &U::setUserName)
                                    .member("getUserName", &U::getUserName)
                                    .member("setChannelUserId", &U::setChannelUserId)
                                    .member("setChannelId", &U::setChannelId)
                                    .member("getUserId", &U::getUserId)
                                    .member("getProductCode", &U::getProductCode)
                                    .member("getToken", &U::getToken)
                                    .member("setUserId", &U::setUserId)
                                    .member("setProductId", &U::setProductId)
                                    .member("getChannelUserId", &U::getChannelUserId)
                                    .member("getChannelId", &U::getChannelId)
                                    .member("setChannelLabel", &U::setChannelLabel)
                                    .member("setToken", &U::setToken)
                                    .build();
  return table;
}

const LuaClass& gameProxyClass() {
  using G = GameProxy;
  // Init is not bound, so scripts cannot reach it through this table; only start-up calls it,
  // through setChannelInitFunction.
  static const LuaClass table = LuaClassBuilder<G>(CHANNEL_LUA_UNIT, "GameProxy")
                                    .statics("releaseResource", &G::releaseResource)
                                    .statics("SetUserListener", &G::SetUserListener)
                                    .statics("Pay", &G::Pay)
                                    .statics("Charge", &G::Charge)
                                    .statics("Logout", &G::Logout)
                                    .statics("Exit", &G::Exit)
                                    .statics("Login", &G::Login)
                                    .statics("SetExtRoleData", &G::SetExtRoleData)
                                    .build();
  return table;
}

// There is one static per instantiation: each callback type C gets its own table, built on the
// first call with that call's name, and later calls' names are ignored.
template <class C>
const LuaClass& channelCallbackClass(const char* name) {
  static const LuaClass table = LuaClassBuilder<C>(CHANNEL_LUA_UNIT, name).statics("create", &C::create).build();
  return table;
}

}  // namespace

int lua_register_GameProxy_QPUser(lua_State* L) { return kite::luaRegisterClass(L, qpUserClass()); }

int lua_register_GameProxy_GameProxy(lua_State* L) { return kite::luaRegisterClass(L, gameProxyClass()); }

int lua_register_GameProxy_ExitCallBack(lua_State* L) {
  return kite::luaRegisterClass(L, channelCallbackClass<ExitCallBack>("ExitCallBack"));
}

int lua_register_GameProxy_PayCallBack(lua_State* L) {
  return kite::luaRegisterClass(L, channelCallbackClass<PayCallBack>("PayCallBack"));
}

int lua_register_GameProxy_QPUserListener(lua_State* L) {
  return kite::luaRegisterClass(L, channelCallbackClass<QPUserListener>("QPUserListener"));
}

int register_all_GameProxy(lua_State* L) {
  // All five registrations sit between the beginning and the end of the single module that
  // CHANNEL_LUA_UNIT names.
  kite::luaBeginModule(L, CHANNEL_LUA_UNIT);
  lua_register_GameProxy_QPUser(L);
  lua_register_GameProxy_GameProxy(L);
  lua_register_GameProxy_ExitCallBack(L);
  lua_register_GameProxy_PayCallBack(L);
  lua_register_GameProxy_QPUserListener(L);
  kite::luaEndModule(L, CHANNEL_LUA_UNIT);
  // Returns 1 whatever the registrations returned; their results are discarded.
  return 1;
}
