/*
 * Bridges network callbacks to scripts. luaNotifyHandler fires the script handler registered for
 * an object, luaPushByteArray turns received bytes into a Lua array under a shared size cap, and
 * luaIsTextMessage decides whether a payload counts as text.
 */
#include "scripting/lua-bindings/manual/network/LuaNetworkEvents.h"

#include <atomic>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/StringUtils.h"

extern "C" {
#include "lua.h"
}

namespace kite {

namespace {
// The default cap is 16 << 20, that is 16,777,216 bytes; the value is atomic, so it is set and
// read without a lock.
std::atomic<size_t> s_networkMaxByteArraySize{16u << 20};
}  // namespace

void luaNotifyHandler(void* object, ScriptHandlerMgr::HandlerType kind) {
  const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(object, kind);
  // A handler id of 0 means none is registered, and without an engine manager nothing is sent.
  if (!handler || !ScriptEngineManager::hasInstance()) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  ScriptNamedEventData data(handler, "", nullptr);
  ScriptEvent event(kCommonEvent, &data);
  engine->sendEvent(&event);
}

void luaSetMaxByteArraySize(size_t bytes) { s_networkMaxByteArraySize = bytes; }
size_t luaGetMaxByteArraySize() { return s_networkMaxByteArraySize; }

bool luaPushByteArray(lua_State* L, const char* bytes, size_t length) {
  // Over the cap, nothing is pushed and false is returned, so the stack is unchanged.
  if (length > s_networkMaxByteArraySize) {
    log("Lua: %zu bytes are too many for a byte array (at most %zu)", length, size_t(s_networkMaxByteArraySize));
    return false;
  }
  // Reading through unsigned char gives each element a value from 0 to 255: "AB" becomes {65, 66},
  // and a 0xFF byte becomes 255, not -1.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  lua_createtable(L, static_cast<int>(length), 0);
  for (size_t i = 0; i < length; ++i) {
    lua_pushinteger(L, p[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return true;
}

bool luaIsTextMessage(const char* bytes, size_t length) {
  // An embedded NUL makes the payload binary; memchr is skipped for length 0.
  if (length && std::memchr(bytes, '\0', length)) return false;
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* cursor = begin;
  return isLegalUTF8String(&cursor, begin + length);
}

}  // namespace kite
