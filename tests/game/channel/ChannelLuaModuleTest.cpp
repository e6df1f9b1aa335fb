// The channel's Lua module: the table tovarn and its five classes, the
// facade's calls from scripts (each returning the class table), the login
// record's chained setters, and the module's error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/ChannelCallbacks.h"
#include "channel/ChannelSandbox.h"
#include "channel/GameProxy.h"
#include "ChannelFixture.h"

namespace kite::test {
namespace {

using host::AgentManager;

class ChannelLuaModuleTest : public ChannelFixture {
 protected:
  // Runs code returning a string; its value, or "error: " and the text.
  std::string eval(const std::string& code) { return luaRunToString(L, code); }
  // Init, then a login whose user the script keeps as user_.
  void loggedIn() {
    files(R"({"login": {"params": "p", "user": {"userId": "u1", "token": "t1"}}})");
    ASSERT_EQ(eval("tovarn.GameProxy:SetUserListener(tovarn.QPUserListener:create()) "
                   "Tovarn.onInitSuccess = function() tovarn.GameProxy:Login('me') end "
                   "local record = Tovarn.onLoginSuccess "
                   "Tovarn.onLoginSuccess = function(user, params) user_ = user record(user, params) end"),
              "");
    clearSeen();
    GameProxy::Init(InitCallBack::create());
    ASSERT_EQ(waitFor(1), (std::vector<std::string>{"onLoginSuccess 2 QPUser{u1,,t1,,,,} p"}));
    clearSeen();
  }
};

// tovarn holds the five classes under their own Lua types; QPUser's base is
// kt.Ref, the others have none (tolua's common class); create gives the
// callback types.
TEST_F(ChannelLuaModuleTest, ModuleTableAndTypes) {
  EXPECT_EQ(eval(R"(
    local out = {}
    local registry = debug.getregistry()
    for _, name in ipairs({"QPUser", "GameProxy", "ExitCallBack", "PayCallBack", "QPUserListener"}) do
      local base = getmetatable(registry[name])
      local baseName = "?"
      for key, value in pairs(registry) do
        if type(key) == "string" and value == base then baseName = key end
      end
      out[#out + 1] = name .. ":" .. tostring(type(tovarn[name]) == "table") .. ":" .. baseName
    end
    for _, name in ipairs({"ExitCallBack", "PayCallBack", "QPUserListener"}) do
      out[#out + 1] = tolua.type(tovarn[name]:create())
    end
    out[#out + 1] = tostring(QPUser == nil and GameProxy == nil and tovarn.QPUser.new == nil)
    return table.concat(out, " "))"),
            "QPUser:true:kt.Ref GameProxy:true:tolua_commonclass ExitCallBack:true:tolua_commonclass "
            "PayCallBack:true:tolua_commonclass QPUserListener:true:tolua_commonclass "
            "ExitCallBack PayCallBack QPUserListener true");
}

// Every facade call returns the class table and reaches the SDK; Exit answers
// at once; a nil callback is taken.
TEST_F(ChannelLuaModuleTest, FacadeCallsFromScripts) {
  loggedIn();
  AgentManager::clearRequests();
  EXPECT_EQ(eval(R"(
    local G = tovarn.GameProxy
    local same = {
      G:releaseResource(), G:SetUserListener(nil), G:Logout("out"), G:SetExtRoleData("role"), G:Login("in"),
      G:Pay(6, "gem", 2, "ci", "cu", tovarn.PayCallBack:create()), G:Charge("gold", 600, 1, "ci2", "cu2", nil),
      G:Exit(tovarn.ExitCallBack:create()), G:Exit(nil),
    }
    local out = {#same}
    for _, v in ipairs(same) do out[#out + 1] = tostring(v == G) end
    out[#out + 1] = seen[1]
    return table.concat(out, " "))"),
            "9 true true true true true true true true true onNo3rd 0");
  const auto sent = AgentManager::requests();
  std::vector<std::string> kinds;
  for (const auto& r : sent) kinds.push_back(r.kind + ":" + r.text + ":" + std::to_string(r.amount) + ":" +
                                             std::to_string(r.count) + ":" + (r.isPay ? "pay" : "charge"));
  EXPECT_EQ(kinds, (std::vector<std::string>{"logout:out:0:0:charge", "roleData:role:0:0:charge",
                                             "login:in:0:0:charge", "pay:gem:6:2:pay", "pay:gold:0:0:charge"}));
  // The listener was set to nil: the logout's and login's answers are dropped;
  // the payment's result goes to the last (nil) callback.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(seen(), (std::vector<std::string>{"onNo3rd 0"}));
}

// Setters chain on the same record and keep copies: the getters answer after
// the arguments were collected.
TEST_F(ChannelLuaModuleTest, QPUserSettersChainAndCopy) {
  loggedIn();
  EXPECT_EQ(eval(R"(
    local u = user_
    local chained = u:setUserId(string.rep("i", 2) .. "d"):setUserName("n" .. 1):setToken(("t"):rep(3))
                     :setChannelId("c" .. 2):setProductId("p" .. 3):setChannelUserId("cu" .. 4)
                     :setChannelLabel("l" .. 5)
    collectgarbage()
    collectgarbage()
    return tostring(chained == u) .. " " .. table.concat({u:getUserId(), u:getUserName(), u:getToken(),
        u:getChannelId(), u:getProductCode(), u:getChannelUserId(), u:getChannelLabel()}, ","))"),
            "true iid,n1,ttt,c2,p3,cu4,l5");
}

// The module's texts: counts for statics and members, rejected arguments and
// receivers naming the binding.
TEST_F(ChannelLuaModuleTest, ErrorTexts) {
  loggedIn();
  struct Case {
    const char* code;
    const char* expected;
  };
  const Case cases[] = {
      {"tovarn.GameProxy:Charge('a', 1, 2, 'b', 'c')",
       "GameProxy:Charge has wrong number of arguments: 5, was expecting 6\n "},
      {"tovarn.GameProxy:Pay(1, 'a', 2, 'b')", "GameProxy:Pay has wrong number of arguments: 4, was expecting 6\n "},
      {"tovarn.GameProxy.Login('x')", "GameProxy:Login has wrong number of arguments: 0, was expecting 1\n "},
      {"tovarn.GameProxy:releaseResource(1)",
       "GameProxy:releaseResource has wrong number of arguments: 1, was expecting 0\n "},
      {"tovarn.PayCallBack:create(1)", "PayCallBack:create has wrong number of arguments: 1, was expecting 0\n "},
      {"user_:setToken()", "QPUser:setToken has wrong number of arguments: 0, was expecting 1 \n"},
      {"user_:getToken(1)", "QPUser:getToken has wrong number of arguments: 1, was expecting 0 \n"},
      {"tovarn.GameProxy:Pay({}, 'a', 1, 'b', 'c', nil)",
       "invalid arguments in function 'lua_GameProxy_GameProxy_Pay'"},
      {"tovarn.GameProxy:SetUserListener(tovarn.PayCallBack:create())",
       "invalid arguments in function 'lua_GameProxy_GameProxy_SetUserListener'"},
      {"user_:setUserId({})", "invalid arguments in function 'lua_GameProxy_QPUser_setUserId'"},
      {"tovarn.QPUser.getToken(tovarn.ExitCallBack:create())", "invalid 'self' in function 'lua_GameProxy_QPUser_getToken'"},
  };
  AgentManager::clearRequests();
  for (const Case& c : cases) {
    const std::string out = eval(c.code);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.code << " gave " << out;
  }
  EXPECT_TRUE(AgentManager::requests().empty()) << "a refused call reached the SDK";
}

}  // namespace
}  // namespace kite::test
