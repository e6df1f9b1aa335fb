#include <gtest/gtest.h>

#include <string>

#include "game/classes/net/NetFixture.h"
#include "classes/net/BaseMessage.h"
#include "classes/LuaTools.h"
#include "classes/net/SocketMsgService.h"
#include "foundation/AutoreleasePool.h"

namespace kite::test {
namespace {

using NetLuaTest = NetTest;

// Lua writers cut their integers as the binding reads them: 16 bits for writeShort, 8 for writeByte.
TEST_F(NetLuaTest, WritersNarrowTheirArguments) {
  run("m = BaseMessage:createSendMessage()\n"
      "m:writeShort(70000) m:writeByte(300) m:writeShortByIndex(0x0102, 4)\n"
      "r = BaseMessage:createReceiveMessageByMsg(m)");
  EXPECT_EQ("7", eval("m:getSendMsgDataSize()"));
  EXPECT_EQ("3", eval("r:readInt()"));   // the length prefix
  EXPECT_EQ("4354", eval("r:readShort()"));  // 4464 = 0x1170 with its low byte replaced by 02
  EXPECT_EQ("44", eval("r:readByte()"));
  run("m:release() r:release()");
}

// Readers return Lua values; getSendMsgData is the frame as zero-terminated text (kept as scripts rely on it).
TEST_F(NetLuaTest, ReadersAndFrameText) {
  run("m = BaseMessage:createReceiveMessage('\\1\\255\\254\\255\\255\\255\\2\\0ab\\5\\0', 12)\n"
      "a = {m:readBoolean(), m:readByte(), m:readInt(), m:readString(), m:readMutableInt()}");
  EXPECT_EQ("true -1 -2 ab 5", eval("table.concat({tostring(a[1]), a[2], a[3], a[4], a[5]}, ' ')"));
  EXPECT_EQ("0", eval("m:readShort()"));  // past the data: refused, 0
  EXPECT_TRUE(logs.contains("refused"));

  run("s = BaseMessage:createSendMessage() s:writeString('hi')");
  // Prefix 04 00 00 00: the text ends at the first zero byte, after one byte.
  EXPECT_EQ("1", eval("#s:getSendMsgData()"));
  EXPECT_EQ("8", eval("s:getSendMsgCurIndex()"));
  EXPECT_EQ("4", eval("string.byte(s:getSendMsgData())"));
  run("m:release() s:release()");
}

// init and createReceiveMessage take at most the string's bytes, whatever length the script claims.
TEST_F(NetLuaTest, ScriptLengthsClampToTheString) {
  run("m = BaseMessage:createReceiveMessage('\\7\\0', 5000)");
  EXPECT_EQ("7", eval("m:readShort()"));
  EXPECT_EQ("0", eval("m:readByte()"));
  EXPECT_EQ("2", eval("m:getSendMsgCurIndex()"));
  EXPECT_EQ("true", eval("m:init(false, '\\9\\0\\0', 100000)"));
  EXPECT_EQ("9", eval("m:readShort()"));
  EXPECT_EQ("0", eval("m:readShort()"));
  EXPECT_EQ("2", eval("m:getSendMsgCurIndex()"));
  EXPECT_EQ("true", eval("m:init(false, 'abc', -4)"));
  EXPECT_EQ("0", eval("m:readByte()"));
  EXPECT_EQ("true", eval("m:init(true, '', 0)"));
  EXPECT_EQ("4", eval("m:getSendMsgCurIndex()"));
  run("m:release()");
}

// The class tables' contract: Lua types, no result from void members, the count and argument errors.
TEST_F(NetLuaTest, BindingContract) {
  run("m = BaseMessage:createSendMessage() svc = SocketMsgService:getInstance()");
  EXPECT_EQ("BaseMessage", eval("tolua.type(m)"));
  EXPECT_EQ("SocketMsgService", eval("tolua.type(svc)"));
  EXPECT_EQ("0", eval("select('#', m:writeInt(1))"));
  EXPECT_EQ("0", eval("select('#', svc:disconnectServer())"));
  EXPECT_EQ("0", eval("select('#', SocketMsgService:getInstance():update(0))"));
  run("g = svc:getBaseMessage(3)");
  EXPECT_EQ("BaseMessage", eval("tolua.type(g)"));

  const struct {
    const char* code;
    const char* message;
  } errors[] = {
      {"m:writeInt()", "BaseMessage:writeInt has wrong number of arguments: 0, was expecting 1 \n"},
      {"m:readInt(1)", "BaseMessage:readInt has wrong number of arguments: 1, was expecting 0 \n"},
      {"BaseMessage:createReceiveMessage('x')",
       "BaseMessage:createReceiveMessage has wrong number of arguments: 1, was expecting 2\n "},
      {"BaseMessage.createSendMessage()",
       "BaseMessage:createSendMessage has wrong number of arguments: -1, was expecting 0\n "},
      {"m:writeInt('x')", "invalid arguments in function 'lua_braskclasses_BaseMessage_writeInt'"},
      {"m:writeBoolean(3)", "invalid arguments in function 'lua_braskclasses_BaseMessage_writeBoolean'"},
      {"svc:sendMessage(nil)", "invalid arguments in function 'lua_braskclasses_SocketMsgService_sendMessage'"},
      {"svc:sendMessage(svc)", "invalid arguments in function 'lua_braskclasses_SocketMsgService_sendMessage'"},
      {"BaseMessage:createReceiveMessageByMsg(nil)",
       "invalid arguments in function 'lua_braskclasses_BaseMessage_createReceiveMessageByMsg'"},
      {"svc:connectServerIPAddr('127.0.0.1', 1)",
       "SocketMsgService:connectServerIPAddr has wrong number of arguments: 2, was expecting 3 \n"},
      {"BaseMessage.readInt(svc)", "invalid 'self' in function 'lua_braskclasses_BaseMessage_readInt'"},
  };
  for (const auto& e : errors) {
    const std::string got = error(e.code);
    EXPECT_NE(std::string::npos, got.find(e.message)) << e.code << " raised: " << got;
  }
  EXPECT_EQ(0u, service->getSendQueueSize());
  run("m:release()");
}

// The hand-written handler registrations: Ref as the new base, and their two error texts.
TEST_F(NetLuaTest, HandlerRegistrations) {
  run("svc = SocketMsgService:getInstance()\n"
      "svc:registerNetBrokenScriptHandler(function(code) broken = code end)");
  EXPECT_EQ("nil", eval("svc.retain"));  // kt.Ref is no longer its base
  EXPECT_EQ("function", eval("type(svc.getBaseMessage)"));
  service->disconnectServer();
  EXPECT_EQ("0", eval("select('#', svc:registerMsgTipsScriptHandler(function(on) tips = on end))"));
  service->disconnectServer();
  EXPECT_EQ("false", eval("tips"));

  for (const char* name : {"registerReloginScriptHandler", "registerNetBrokenScriptHandler",
                           "registerMsgTipsScriptHandler"}) {
    const std::string call = std::string("svc:") + name;
    EXPECT_NE(std::string::npos, error((call + "(5)").c_str()).find(std::string("error in function '") + name + "'."))
        << name;
    EXPECT_NE(std::string::npos,
              error((call + "(function() end, 1)").c_str()).find(std::string("error in function '") + name + "'."))
        << name;
  }

  // A destroyed service: its userdata no longer reaches an object.
  SocketMsgService::destroyInstance();
  EXPECT_NE(std::string::npos, error("svc:registerReloginScriptHandler(function() end)")
                                   .find("invalid 'self' in function 'registerReloginScriptHandler'"));
  EXPECT_NE(std::string::npos,
            error("svc:disconnectServer()").find("invalid 'self' in function 'lua_braskclasses_SocketMsgService_disconnectServer'"));
}

// The overview's round trip, driven by a script: build, send one frame, read the reply back, then net-broken.
TEST_F(NetLuaTest, EndToEndScenario) {
  TcpPeer peer;
  ASSERT_TRUE(peer.listening());
  run(("PORT = " + std::to_string(peer.port())).c_str());
  run("log = {}\n"
      "local svc = SocketMsgService:getInstance()\n"
      "svc:registerNetBrokenScriptHandler(function(code) log[#log + 1] = 'broken ' .. code end)\n"
      "svc:registerMsgTipsScriptHandler(function(on) log[#log + 1] = 'tips ' .. tostring(on) end)\n"
      "svc:registerReloginScriptHandler(function() log[#log + 1] = 'relogin' end)\n"
      "function onReply(m)\n"
      "  kept = m\n"
      "  got = {m:readShort(), tostring(m:readBoolean()), m:readByte(), m:readShort(), m:readInt(),\n"
      "         m:readLong(), m:readFloat(), m:readMutableInt(), m:readMutableInt(), m:readString()}\n"
      "end\n"
      "svc:connectServerIPAddr('127.0.0.1', PORT, true)");
  LuaTools::setMsgHandler(refFunction("onReply"));
  ASSERT_TRUE(peer.accept());
  waitConnectEnd();
  ASSERT_EQ(SocketMsgService::Connected, service->getConnectState());

  run("local svc = SocketMsgService:getInstance()\n"
      "local m = svc:getBaseMessage(1001)\n"
      "m:writeBoolean(true) m:writeByte(-3) m:writeShort(-2) m:writeInt(123456)\n"
      "m:writeLong(1234567890123) m:writeFloat(1.25) m:writeMutableInt(20000) m:writeMutableInt(-1)\n"
      "m:writeString('hello')\n"
      "svc:sendMessage(m)");
  frame();
  const std::string expected = std::string("\xE9\x03" "\x01" "\xFD" "\xFE\xFF" "\x40\xE2\x01\x00", 10) +
                               std::string("\xCB\x04\xFB\x71\x1F\x01\x00\x00" "\xE2\x04\x00\x00", 12) +
                               std::string("\x20\x4E\x00\x80" "\xFF\xFF" "\x05\x00" "hello", 13);
  EXPECT_EQ(expected, peer.receiveFrame());
  EXPECT_EQ("tips true", eval("table.concat(log, '; ')"));

  // The reply: the same fields, mutable ints in the reader's forms.
  BaseMessage* r = BaseMessage::createSendMessage();
  r->writeShort(1002);
  r->writeBoolean(false);
  r->writeByte(7);
  r->writeShort(300);
  r->writeInt(-5);
  r->writeLong(-42);
  r->writeFloat(-2.5f);
  r->writeShort(5);                // mutable int 5 (2 bytes)
  r->writeInt(0x00018000);         // 00 80 01 00: mutable int 98304 (4 bytes)
  r->writeString("world");
  const std::string frameBytes(r->getSendMsgData(), r->getSendMsgDataSize());
  r->release();
  ASSERT_TRUE(peer.send(frameBytes));
  frameWhenReadable();
  EXPECT_EQ("1002 false 7 300 -5 -42 -2.5 5 98304 world", eval("table.concat(got, ' ')"));
  EXPECT_EQ("tips true; tips false", eval("table.concat(log, '; ')"));
  // The message is released after the handler: a kept reference is dead.
  EXPECT_NE("", error("kept:readShort()"));

  peer.closeClient();
  frameWhenReadable();
  EXPECT_EQ("tips true; tips false; tips false; broken 4", eval("table.concat(log, '; ')"));
}

}  // namespace
}  // namespace kite::test

namespace kite::test {
namespace {

// A message handler that forwards the message it was given: the queue keeps
// the frame's bytes, so the message goes with the handler while its frame
// waits (ASan: nothing freed is read when it leaves).
TEST_F(NetLuaTest, ForwardedMessageIsHeldUntilSent) {
  TcpPeer peer;
  connect(peer);
  run("function onMessage(m) kept = m SocketMsgService:getInstance():sendMessage(m) end");
  LuaTools::setMsgHandler(refFunction("onMessage"));
  ASSERT_TRUE(peer.send(TcpPeer::frame(std::string("\x07\x00\x2A\x00\x00\x00", 6))));
  frameWhenReadable();
  ASSERT_EQ(1u, service->getSendQueueSize());
  EXPECT_NE("", error("kept:readShort()"));  // released after the handler
  frame();
  EXPECT_EQ(0u, service->getSendQueueSize());
}

// A field that does not fit is a Lua error from its writer, and the message missing it is not sent.
TEST_F(NetLuaTest, FieldThatDoesNotFitIsAnErrorAndNotSent) {
  run("svc = SocketMsgService:getInstance() m = svc:getBaseMessage(5) m:writeInt(1)");
  EXPECT_NE(std::string::npos,
            error("m:writeString(string.rep('x', 32757))")
                .find("BaseMessage:writeString: the field does not fit the message (cursor 10, 32768 bytes)"));
  EXPECT_EQ("10", eval("m:getSendMsgCurIndex()"));
  run("m:writeInt(7) svc:sendMessage(m)");
  EXPECT_EQ(0u, service->getSendQueueSize());
  EXPECT_EQ("", events());  // not even a relogin
  EXPECT_TRUE(logs.contains("refused field is not sent"));
  EXPECT_NE(std::string::npos, error("m:writeShortByIndex(1, 40000)").find("BaseMessage:writeShortByIndex:"));
}

// A message got from the service and never sent goes with the frame's pool.
TEST_F(NetLuaTest, UnsentMessageGoesWithThePool) {
  run("g = SocketMsgService:getInstance():getBaseMessage(3)");
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_NE("", error("g:readShort()"));
}

// A handler that destroys the service during its update: the update finishes on a live object.
TEST_F(NetLuaTest, HandlerMayDestroyTheService) {
  run("SocketMsgService:getInstance():registerNetBrokenScriptHandler(function(code)\n"
      "  SocketMsgService:destroyInstance() gone = code end)");
  service->connectServerIPAddr("127.0.0.1", TcpPeer::unusedPort(), false);
  waitConnectEnd();
  frame();
  EXPECT_EQ("4", eval("gone"));
  frame();
  service = nullptr;
}

}  // namespace
}  // namespace kite::test
