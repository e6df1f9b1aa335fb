// A Lua engine with the socket message classes registered, the service's
// three handlers and the message handler recording into the Lua table
// `events`, and fixed-step frames through the director's scheduler.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "support/TcpPeer.h"

struct lua_State;
class SocketMsgService;

namespace kite {
class LuaEngine;
class LuaStack;
}  // namespace kite

namespace kite::test {

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs code; fails the test on a Lua error.
  void run(const char* code);
  // The Lua error text of code, empty when it ran.
  std::string error(const char* code);
  std::string eval(const char* expr);
  int refFunction(const char* expr);
  // The recorded events joined by "; ", then forgotten.
  std::string events();

  // One fixed-step frame of the director's scheduler.
  void frame(float dt = 1.0f / 30.0f);
  // Waits (on the worker, not on time) until the connect has ended.
  void waitConnectEnd();
  // Connects the service to peer and accepts on the peer side.
  void connect(TcpPeer& peer);
  // A frame after the client's socket has something to read.
  void frameWhenReadable();

  LuaEngine* engine = nullptr;
  LuaStack* stack = nullptr;
  lua_State* L = nullptr;
  SocketMsgService* service = nullptr;
  LogCapture logs;
};

}  // namespace kite::test
