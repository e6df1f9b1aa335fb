// kt.XMLHttpRequest and kt.WebSocket against servers on 127.0.0.1: round
// trips, headers, status, aborts, byte arrays, handlers and the collector.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Scheduler.h"
#include "network/HttpClient.h"
#include "network/WebSocket.h"
#include "scripting/ScriptTablesFixture.h"
#include "scripting/lua-bindings/manual/network/lua_web_socket.h"
#include "servers/HttpTestServer.h"
#include "servers/TestTls.h"
#include "servers/WebSocketTestServer.h"
#include "support/FramePump.h"
#include "support/LogCapture.h"
#include "support/TcpPeer.h"
#include "support/TempDir.h"

using namespace kite;

namespace {

class NetworkScriptTest : public test::ScriptTablesTest {
 protected:
  void SetUp() override {
    ScriptTablesTest::SetUp();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    register_network_module(L);
    lua_settop(L, 0);
    ASSERT_TRUE(http.start());
    ASSERT_TRUE(ws.start());
    ASSERT_EQ(run("calls = {} function recorder(name) return function(arg) calls[#calls + 1] = {name, arg} end end"),
              "");
  }
  void TearDown() override {
    http.release();
    lua_gc(L, LUA_GCCOLLECT, 0);
    http.stop();
    ws.stop();
    network::HttpClient::destroyInstance();  // it holds the director's scheduler
    ScriptTablesTest::TearDown();
  }
  void frame() { Director::getInstance()->getScheduler()->update(0.016f); }
  bool pumpUntil(const std::string& expression) {
    return test::pumpFramesUntil([this] { frame(); }, [&] { return eval(expression) == "true"; });
  }
  std::string eval(const std::string& expression) {
    if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) return lua_tostring(L, -1);
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return out;
  }
  // A request sent to url: the script's xhr, its handler recording into calls.
  std::string send(const std::string& method, const std::string& url, const std::string& body) {
    return run("xhr = kt.XMLHttpRequest:new() xhr:open('" + method + "', '" + url + "')\n"
               "xhr:registerScriptHandler(recorder('xhr')) xhr:send(" + body + ")");
  }

  test::HttpTestServer http;
  test::WebSocketTestServer ws;
};

}  // namespace

// GET with headers: two of one name go as "1,2", GET sends no body, ".json" asks for JSON text,
// the response headers keep their leading blank; one handler call with "".
TEST_F(NetworkScriptTest, XhrGetRoundTrip) {
  http.serve("/data.json", {"{\"a\":1}", 200, true, true, 0, 500, 0, -1, -1, 0, {{"X-One", "1"}}});
  ASSERT_EQ(run("xhr = kt.XMLHttpRequest:new() xhr:open('GET', '" + http.url("/data.json") + "')\n"
                "jsonType = xhr.responseType early = xhr.response\n"
                "xhr:setRequestHeader('X-Two', '1') xhr:setRequestHeader('X-Two', '2')\n"
                "xhr:registerScriptHandler(recorder('xhr')) xhr:send('abc')"),
            "");
  EXPECT_EQ(eval("jsonType == 4 and early == nil"), "true");
  ASSERT_TRUE(pumpUntil("#calls == 1"));
  EXPECT_EQ(eval("calls[1][2] == '' and xhr.readyState == 4 and xhr.status == 200"), "true");
  EXPECT_EQ(eval("xhr.response"), "{\"a\":1}");
  EXPECT_EQ(eval("xhr:getResponseHeader('X-One')"), " 1");
  EXPECT_EQ(eval("xhr:getResponseHeader('x-none') == nil"), "true");
  EXPECT_EQ(eval("xhr:getAllResponseHeaders():find('X-One:  1\\n', 1, true) ~= nil"), "true");
  EXPECT_EQ(eval("xhr.statusText:sub(1, 4)"), "200 ");
  auto requests = http.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[0].header("x-two"), "1,2");
  // One object, one request: a second send is an error.
  EXPECT_NE(run("xhr:send()"), "");
}

// Methods other than the four go as the script wrote them, HEAD without a
// body; a method that is not a token is never sent (status 0).
TEST_F(NetworkScriptTest, XhrSendsOtherMethodsAsWritten) {
  http.serve("/m", {"the body"});
  struct Case {
    const char* method;
    bool sent;
    const char* expect;  // Lua expression that must hold after the one call
  } cases[] = {
      {"HEAD", true, "xhr.status == 200 and xhr.responseText == '' and xhr:getResponseHeader('Content-Length') == ' 8'"},
      {"PATCH", true, "xhr.status == 200 and xhr.responseText == 'the body'"},
      {"Options", true, "xhr.status == 200"},
      {"GET /m HTTP/1.1\\r\\nX-A:", false, "xhr.status == 0 and xhr.readyState == 1"},
  };
  size_t requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ASSERT_EQ(run("calls = {}"), "");
    ASSERT_EQ(send(c.method, http.url("/m"), "'abc'"), "");
    ASSERT_TRUE(pumpUntil("#calls == 1"));
    EXPECT_EQ(eval(c.expect), "true");
    const auto all = http.requests();
    ASSERT_EQ(all.size(), requests + (c.sent ? 1 : 0));
    if (c.sent) {
      EXPECT_EQ(all.back().method, c.method);
      EXPECT_EQ(all.back().body, "");
    }
    requests = all.size();
  }
}

// Ten requests in a row to one server go over one kept-alive connection.
TEST_F(NetworkScriptTest, XhrRequestsInARowShareAConnection) {
  http.setKeepAlive(true);
  http.serve("/k", {"kept"});
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(run("calls = {}"), "");
    ASSERT_EQ(send("GET", http.url("/k"), ""), "");
    ASSERT_TRUE(pumpUntil("#calls == 1"));
    EXPECT_EQ(eval("xhr.responseText"), "kept");
  }
  EXPECT_EQ(http.connections(), 1);
}

// Methods match in any case; the status and body of any completed response
// are kept; a failure (an answer cut inside its headers too) sets status 0
// and hides "response" of types 1 and 4.
TEST_F(NetworkScriptTest, XhrStatusTable) {
  http.serve("/made", {"made", 201});
  http.serve("/missing", {"gone", 404});
  test::HttpTestServer::Resource cut{"cut"};
  cut.dropFirst = 1;
  cut.dropInHeaders = true;
  http.serve("/cut", cut);
  struct Case {
    const char* method;
    std::string url;
    std::string expect;  // Lua expression that must hold after the one call
  } cases[] = {
      {"Post", http.url("/made"), "xhr.status == 201 and xhr.readyState == 4 and xhr.responseText == 'made'"},
      {"put", http.url("/made"), "xhr.status == 201"},
      {"GET", http.url("/missing"), "xhr.status == 404 and xhr.readyState == 4 and xhr.responseText == 'gone'"},
      {"GET", "http://127.0.0.1:1/none.json", "xhr.status == 0 and xhr.statusText == '' and xhr.response == nil"},
      {"GET", http.url("/cut"), "xhr.status == 0 and xhr.statusText == '' and xhr.readyState == 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.url);
    ASSERT_EQ(run("calls = {}"), "");
    ASSERT_EQ(send(c.method, c.url, "'abc'"), "");
    ASSERT_TRUE(pumpUntil("#calls == 1"));
    EXPECT_EQ(eval(c.expect), "true");
  }
  auto requests = http.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "abc");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].body, "abc");
}

// An aborted request calls nothing, even after a later open; bad header names
// and values never reach the server.
TEST_F(NetworkScriptTest, XhrAbortAndRefusedHeaders) {
  test::HttpTestServer::Resource held{"late"};
  held.holdAfter = 0;
  http.serve("/held", held);
  test::LogCapture log;
  ASSERT_EQ(run("xhr = kt.XMLHttpRequest:new() xhr:open('GET', '" + http.url("/held") + "')\n"
                "xhr:setRequestHeader('Bad Name', 'x') xhr:setRequestHeader('X-Split', 'a\\r\\nX-Evil: 1')\n"
                "xhr:setRequestHeader('X-Nul', 'a\\0b') xhr:setRequestHeader('X-Ok', 'fine')\n"
                "xhr:registerScriptHandler(recorder('xhr')) xhr:send() xhr:retain()"),
            "");
  http.waitUntilHolding();
  ASSERT_EQ(run("xhr:abort() aborted = xhr.readyState xhr:open('GET', '" + http.url("/held") + "')"), "");
  http.release();
  // The request's own hold goes when its response was handled.
  ASSERT_TRUE(pumpUntil("xhr:getReferenceCount() == 2"));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(eval("#calls"), "0");
  EXPECT_EQ(eval("aborted"), "0");
  auto requests = http.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("x-ok"), "fine");
  for (const char* name : {"bad name", "x-split", "x-evil", "x-nul"}) EXPECT_EQ(requests[0].header(name), "") << name;
  EXPECT_TRUE(log.contains("request header"));
  ASSERT_EQ(run("xhr:release()"), "");
}

// A 1 MB body as a byte array: one integer 0 to 255 per byte, in order.
TEST_F(NetworkScriptTest, XhrByteArrayResponse) {
  std::string body(1 << 20, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = char(i % 251);
  http.serve("/bytes", {body});
  ASSERT_EQ(run("xhr = kt.XMLHttpRequest:new() xhr.responseType = 1 xhr:open('GET', '" + http.url("/bytes") + "')\n"
                "xhr:registerScriptHandler(recorder('xhr')) xhr:send()"),
            "");
  ASSERT_TRUE(pumpUntil("#calls == 1"));
  EXPECT_EQ(eval("(function() local r = xhr.response return #r == 1048576 and r[1] == 0 and r[251] == 250 "
                 "and r[252] == 0 and r[1048576] == (1048575 % 251) end)()"),
            "true");
}

// Open, text and binary echoes, close before close() returns; a non-UTF-8 string goes as binary.
TEST_F(NetworkScriptTest, WebSocketRoundTrip) {
  ASSERT_EQ(run("ws = kt.WebSocket:create('" + ws.url("/") + "')\n"
                "for k, name in ipairs({'open', 'message', 'close', 'error'}) do\n"
                "  ws:registerScriptHandler(recorder(name), k - 1) end"),
            "");
  ASSERT_TRUE(pumpUntil("ws:getReadyState() == 1 and #calls == 1"));
  EXPECT_EQ(eval("calls[1][1] == 'open' and calls[1][2] == ''"), "true");
  ASSERT_EQ(run("ws:sendString('hello') ws:sendString('\\0\\255') ws:sendString('\\255\\254')"), "");
  ASSERT_TRUE(pumpUntil("#calls == 4"));
  EXPECT_EQ(eval("calls[2][2]"), "hello");
  EXPECT_EQ(eval("type(calls[3][2]) == 'table' and #calls[3][2] == 2 and calls[3][2][1] == 0 and calls[3][2][2] == 255"),
            "true");
  EXPECT_EQ(eval("type(calls[4][2]) == 'table' and calls[4][2][1] == 255"), "true");
  auto frames = ws.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].opcode, 1);
  EXPECT_EQ(frames[1].opcode, 2);
  EXPECT_EQ(frames[2].opcode, 2);
  EXPECT_EQ(eval("(function() ws:close() local n = #calls ws:close() return n == 5 and #calls == 5 and "
                 "calls[5][1] == 'close' and calls[5][2] == '' end)()"),
            "true");
}

// A failed connect reaches the error handler; a socket no script refers to is closed silently.
TEST_F(NetworkScriptTest, WebSocketErrorAndCollector) {
  ASSERT_EQ(run("bad = kt.WebSocket:create('ws://127.0.0.1:1/') bad:registerScriptHandler(recorder('error'), 3)\n"
                "bad:registerScriptHandler(recorder('close'), 2)"),
            "");
  ASSERT_TRUE(pumpUntil("#calls >= 1"));
  EXPECT_EQ(eval("calls[1][1] == 'error' and calls[1][2] == ''"), "true");
  ASSERT_EQ(run("calls = {} dropped = kt.WebSocket:create('" + ws.url("/") + "')\n"
                "dropped:registerScriptHandler(recorder('open'), 0) dropped:registerScriptHandler(recorder('close'), 2)"),
            "");
  ASSERT_TRUE(pumpUntil("#calls == 1"));
  ASSERT_EQ(run("dropped = nil collectgarbage() collectgarbage()"), "");
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(eval("#calls"), "1");
}

// Against a server that accepts and never answers, xhr.timeout (in
// milliseconds) ends the request in one handler call with status 0, and the
// handshake time-out ends a WebSocket in its error and close handlers, the
// socket already CLOSED in the latter.
TEST_F(NetworkScriptTest, SilentServersTimeOut) {
  test::TcpPeer silent;
  ASSERT_TRUE(silent.listening());
  const std::string at = "127.0.0.1:" + std::to_string(silent.port()) + "/";
  ASSERT_EQ(run("xhr = kt.XMLHttpRequest:new() xhr.timeout = 300 xhr:open('GET', 'http://" + at + "')\n"
                "xhr:registerScriptHandler(recorder('xhr')) xhr:send()"),
            "");
  ASSERT_TRUE(pumpUntil("#calls == 1"));
  EXPECT_EQ(eval("calls[1][1] == 'xhr' and xhr.status == 0 and xhr.statusText == ''"), "true");

  const auto savedTimeout = network::WebSocket::getHandshakeTimeout();
  network::WebSocket::setHandshakeTimeout(std::chrono::milliseconds(300));
  ASSERT_EQ(run("calls = {} s = kt.WebSocket:create('ws://" + at + "') s:registerScriptHandler(recorder('error'), 3)\n"
                "s:registerScriptHandler(function() calls[#calls + 1] = {'close', s:getReadyState()} end, 2)"),
            "");
  network::WebSocket::setHandshakeTimeout(savedTimeout);
  ASSERT_TRUE(pumpUntil("#calls == 2"));
  EXPECT_EQ(eval("calls[1][1] == 'error' and calls[2][1] == 'close' and calls[2][2] == 3"), "true");
  EXPECT_EQ(eval("s:getReadyState()"), "3");
  ASSERT_EQ(run("s = nil collectgarbage()"), "");
}

// wss with peer verification: trusted through the engine's server-trust
// setting it opens and echoes; without it the certificate is refused and the
// script's error handler runs, then its close handler.
TEST_F(NetworkScriptTest, WssTrustedAndUntrusted) {
  test::WebSocketTestServer tls;
  ASSERT_TRUE(tls.start(true));
  test::TempDir dir;
  network::HttpClient::getInstance()->setSSLVerification(dir.write("server.der", test::testCertificateDer()));
  const std::string handlers = "for k, name in ipairs({'open', 'message', 'close', 'error'}) do\n"
                               "  s:registerScriptHandler(recorder(name), k - 1) end";
  ASSERT_EQ(run("s = kt.WebSocket:create('" + tls.url("/") + "') " + handlers), "");
  ASSERT_TRUE(pumpUntil("#calls == 1"));
  ASSERT_EQ(eval("calls[1][1]"), "open");
  ASSERT_EQ(run("s:sendString('secure') s:sendString('\\0\\1')"), "");
  ASSERT_TRUE(pumpUntil("#calls == 3"));
  EXPECT_EQ(eval("calls[2][2] == 'secure' and calls[3][2][1] == 0 and calls[3][2][2] == 1"), "true");
  ASSERT_EQ(run("s:close() s = nil collectgarbage()"), "");

  network::HttpClient::getInstance()->setSSLVerification("");
  ASSERT_EQ(run("calls = {} s = kt.WebSocket:create('" + tls.url("/") + "') " + handlers), "");
  ASSERT_TRUE(pumpUntil("#calls == 2"));
  EXPECT_EQ(eval("calls[1][1] == 'error' and calls[1][2] == '' and calls[2][1] == 'close'"), "true");
  EXPECT_EQ(tls.handshakes().size(), 1u);
  ASSERT_EQ(run("s = nil collectgarbage()"), "");
}

// The protocol array is offered in order; wrong arguments report the function.
TEST_F(NetworkScriptTest, WebSocketProtocolsAndErrors) {
  ASSERT_EQ(run("local list = KTArray:create() list:addObject(KTString:create('one'))\n"
                "list:addObject(KTString:create('two'))\n"
                "proto = kt.WebSocket:createByProtocolArray('" + ws.url("/p") + "', list)"),
            "");
  ASSERT_TRUE(ws.waitForConnections(1));
  auto shakes = ws.handshakes();
  ASSERT_EQ(shakes.size(), 1u);
  EXPECT_EQ(shakes[0].headers["sec-websocket-protocol"], "one, two");
  for (const char* code : {"kt.WebSocket:create(1, 2)", "proto:sendString({})", "proto:registerScriptHandler(1, 0)",
                           "kt.WebSocket:createByAProtocol('ws://x')"}) {
    EXPECT_NE(run(code).find("error in function '"), std::string::npos) << code;
  }
  ASSERT_EQ(run("proto:close() proto = nil collectgarbage()"), "");
}
