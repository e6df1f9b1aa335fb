// kt.WebSocket: the engine's WebSocket client as its own delegate, turning
// open, message, close and error notifications into calls of the Lua
// handlers recorded under kinds 16 to 19. Owned by its Lua value: the
// collector closes and deletes a socket no script refers to, silently.
#pragma once

#include "network/WebSocket.h"

struct lua_State;

namespace kite {

class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate {
 public:
  ~LuaWebSocket() override;
  void onOpen(network::WebSocket* ws) override;
  void onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) override;
  void onClose(network::WebSocket* ws) override;
  void onError(network::WebSocket* ws, const network::WebSocket::ErrorCode& error) override;
};

}  // namespace kite

// The class kt.WebSocket and its functions; returns 1.
int tolua_web_socket_open(lua_State* L);
// registerScriptHandler and unregisterScriptHandler; returns 1 (0 for a null state).
int register_web_socket_manual(lua_State* L);
// With the global table on top: the socket library's modules, kt.WebSocket
// and kt.XMLHttpRequest; returns 1.
int register_network_module(lua_State* L);
