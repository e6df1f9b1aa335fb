/*
 * Builds the Lua class tables for BaseMessage and SocketMsgService, and registers three
 * SocketMsgService handler setters by hand. Each table is built once, on the first call, into a
 * function-local static; the register functions then hand that same table to
 * kite::luaRegisterClass. Every writer bound on BaseMessage goes through checkedWrite, so a write
 * the message refuses raises a Lua error instead of returning false. Readers and getters are bound
 * directly. tolua_SocketMsgService_open declares the class again under Ref and adds the setters,
 * each of which keeps a Lua function as an integer id on the service.
 */
#include "classes/net/lua_game_net.h"

#include <algorithm>
#include <string>

#include "classes/GameLuaSupport.h"
#include "classes/net/BaseMessage.h"
#include "classes/net/SocketMsgService.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using kite::LuaClass;
using kite::LuaClassBuilder;

namespace {

// The script's length is clamped to its string's length.
BaseMessage* createReceiveMessageFromScript(const std::string& data, int length) {
  // The clamped count travels with the string's own bytes, so the message is never told to read
  // past the end of data.
  return BaseMessage::createReceiveMessage(data.data(), BaseMessage::clampToData(data, length));
}

// A writer whose field does not fit raises a Lua error naming it.
template <auto Write, class... A>
void checkedWrite(lua_State* L, BaseMessage* message, A... args) {
  // The cursor is read before the attempt, so the error reports where the refused field would have
  // started.
  const int at = message->getSendMsgCurIndex();
  // Write is a pointer to member called on message with the script's arguments; its false result
  // is the only failure signal looked at here.
  if (!(message->*Write)(args...))
    luaL_error(L, "BaseMessage:%s: the field does not fit the message (cursor %d, %d bytes); it will not be sent",
               message->refusedWrite(), at, BaseMessage::KT_MESSAGE_BUFFER_SIZE);
}

// Deduces A from the writer's pointer-to-member type, so checkedWrite is instantiated with exactly
// that writer's parameter list.
template <auto Write, class... A>
auto checkedWriterOf(bool (BaseMessage::*)(A...)) {
  // The instantiated checkedWrite is handed to kite::luaWithSelf, which turns it into the member
  // binding the table stores.
  return kite::luaWithSelf(&checkedWrite<Write, A...>);
}

// Takes the writer once as a template argument and passes it again as a value, so the call site
// names it only once.
template <auto Write>
auto checkedWriter() {
  // Passing Write as an argument is only for deduction; the pointer actually called is the
  // template argument.
  return checkedWriterOf<Write>(Write);
}

}  // namespace

// The table is built on the first call and returned by reference on every later call, with the Ref
// class table as its base.
const LuaClass& luaClassBaseMessage() {
  using B = LuaClassBuilder<BaseMessage>;
  using M = BaseMessage;
  // Script-side init maps to initFromScript, and createReceiveMessage maps to the clamping wrapper
  // rather than to the member of that name.
  static const LuaClass table = B(GAME_LUA_UNIT, "BaseMessage", &kite::luaClassRef())
                                    .member("getSendMsgDataSize", &M::getSendMsgDataSize)
                                    .member("readShort", &M::readShort)
                                    .member("writeString", checkedWriter<&M::writeString>())
                                    .noResult()
                                    .member("writeShort", checkedWriter<&M::writeShort>())
                                    .noResult()
                                    .member("readInt", &M::readInt)
                                    .member("writeMutableInt", checkedWriter<&M::writeMutableInt>())
                                    .noResult()
                                    .member("writeLong", checkedWriter<&M::writeLong>())
                                    .noResult()
                                    .member("readBoolean", &M::readBoolean)
                                    .member("readByte", &M::readByte)
                                    .member("readLong", &M::readLong)
                                    .member("readString", &M::readString)
                                    .member("writeShortByIndex", checkedWriter<&M::writeShortByIndex>())
                                    .noResult()
                                    .member("writeInt", checkedWriter<&M::writeInt>())
                                    .noResult()
                                    .member("init", &M::initFromScript)
                                    .member("writeBoolean", checkedWriter<&M::writeBoolean>())
                                    .noResult()
                                    .member("writeFloat", checkedWriter<&M::writeFloat>())
                                    .noResult()
                                    .member("writeByte", checkedWriter<&M::writeByte>())
                                    .noResult()
                                    .member("getSendMsgCurIndex", &M::getSendMsgCurIndex)
                                    .member("readMutableInt", &M::readMutableInt)
                                    .member("getSendMsgData", &M::getSendMsgData)
                                    .member("readFloat", &M::readFloat)
                                    .statics("createSendMessage", &M::createSendMessage)
                                    .statics("createReceiveMessage", &createReceiveMessageFromScript)
                                    .statics("createReceiveMessageByMsg", &M::createReceiveMessageByMsg)
                                    .notNull(0)
                                    .build();
  return table;
}

// Same one-time static build as the BaseMessage table; the three handler setters are not in it,
// they come from tolua_SocketMsgService_open.
const LuaClass& luaClassSocketMsgService() {
  using B = LuaClassBuilder<SocketMsgService>;
  using S = SocketMsgService;
  static const LuaClass table = B(GAME_LUA_UNIT, "SocketMsgService", &kite::luaClassRef())
                                    .member("connectServerDomain", &S::connectServerDomain)
                                    .noResult()
                                    .member("update", &S::update)
                                    .noResult()
                                    .member("getBaseMessage", &S::getBaseMessage)
                                    .member("sendMessage", &S::sendMessage)
                                    .notNull(0)
                                    .noResult()
                                    .member("connectServerIPAddr", &S::connectServerIPAddr)
                                    .noResult()
                                    .member("disconnectServer", &S::disconnectServer)
                                    .noResult()
                                    .statics("destroyInstance", &S::destroyInstance)
                                    .noResult()
                                    .statics("getInstance", &S::getInstance)
                                    .build();
  return table;
}

// Calling this again registers the same static table; it is not rebuilt.
int lua_register_braskclasses_SocketMsgService(lua_State* L) {
  return kite::luaRegisterClass(L, luaClassSocketMsgService());
}

int lua_register_braskclasses_BaseMessage(lua_State* L) { return kite::luaRegisterClass(L, luaClassBaseMessage()); }

namespace {

// (SocketMsgService object, Lua function): the function kept as a handler id.
int registerHandler(lua_State* L, const char* name, void (SocketMsgService::*store)(int)) {
  // The "f" pattern checks that the argument after self is a function; when the check fails,
  // nothing is stored and no results are returned.
  if (!gameLuaCheckCall(L, "SocketMsgService", false, "f", name)) return 0;
  // Self is read as kite::Ref, the base the type is declared under, and only then cast down to the
  // service.
  auto* service = static_cast<SocketMsgService*>(static_cast<kite::Ref*>(tolua_tousertype(L, 1, nullptr)));
  if (!service) {
    gameLuaInvalidSelf(L, name);
    return 0;
  }
  // toluafix_ref_function keeps the function at stack index 2 and yields an integer id, which the
  // service receives through the member pointer store.
  const int handler = toluafix_ref_function(L, 2, 0);
  (service->*store)(handler);
  return 0;
}

// lua-form SocketMsgService:registerReloginScriptHandler (function ()): a message is about to go while the service is not connected
int registerRelogin(lua_State* L) {
  return registerHandler(L, "registerReloginScriptHandler", &SocketMsgService::registerReloginScriptHandler);
}
// lua-form SocketMsgService:registerNetBrokenScriptHandler (function (reason)): reason 4 the connection broke, 5 no reply came in time
int registerNetBroken(lua_State* L) {
  return registerHandler(L, "registerNetBrokenScriptHandler", &SocketMsgService::registerNetBrokenScriptHandler);
}
// lua-form SocketMsgService:registerMsgTipsScriptHandler (function (shown)): true while a request waits for its reply, false once it came
int registerMsgTips(lua_State* L) {
  return registerHandler(L, "registerMsgTipsScriptHandler", &SocketMsgService::registerMsgTipsScriptHandler);
}

}  // namespace

// Registers the userdata types, then opens the global module and the class module. The setters go
// into the class module, and the two endmodule calls close these in reverse order.
int tolua_SocketMsgService_open(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "Ref");
  tolua_usertype(L, "SocketMsgService");
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_cclass(L, "SocketMsgService", "SocketMsgService", "Ref", nullptr);
  tolua_beginmodule(L, "SocketMsgService");
  tolua_function(L, "registerReloginScriptHandler", kite::luaGuarded<registerRelogin>);
  tolua_function(L, "registerNetBrokenScriptHandler", kite::luaGuarded<registerNetBroken>);
  tolua_function(L, "registerMsgTipsScriptHandler", kite::luaGuarded<registerMsgTips>);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}
