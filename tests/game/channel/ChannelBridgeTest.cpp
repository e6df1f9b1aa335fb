// The channel bridge over the sandbox SDK: requests reach the SDK as sent,
// its answers reach the scripts' Tovarn functions frames later through the
// callback set last, with the bridge's log lines and never the token.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "channel/ChannelCallbacks.h"
#include "channel/ChannelSandbox.h"
#include "channel/GameProxy.h"
#include "channel/ZQBridge.h"
#include "classes/ChannelInit.h"
#include "ChannelFixture.h"

namespace kite::test {
namespace {

using host::AgentManager;
using host::AgentRequest;

class ChannelBridgeTest : public ChannelFixture {
 protected:
  // Init with the fixture's files; waits for its answer.
  std::string init() {
    clearSeen();
    GameProxy::Init(InitCallBack::create());
    const auto got = waitFor(1);
    clearSeen();
    return got.empty() ? "" : got.front();
  }
  AgentRequest lastRequest() {
    const auto all = AgentManager::requests();
    return all.empty() ? AgentRequest() : all.back();
  }
};

// Init's answer comes on the frame its settings say, or fails with the reason
// when the settings or the property list are missing or malformed.
TEST_F(ChannelBridgeTest, InitAnswersFromItsSettings) {
  struct Case {
    std::string settings;
    std::string plist;
    const char* expected;
  };
  const std::string fine = channelPropertyList();
  const Case cases[] = {
      {R"({"init": {"message": "ready", "delay": 3}})", fine, "onInitSuccess 3 ready"},
      {R"({"init": {"outcome": "failure", "message": "closed"}})", fine, "onInitFailed 1 closed"},
      {R"({"init": {"message": null, "delay": 0}})", fine, "onInitSuccess 1 nil"},
      {"{}", channelPropertyList(nullptr, nullptr, nullptr), "onInitFailed 1 channel sandbox: no channel is configured"},
      {"{}", channelPropertyList("CH", "PR", nullptr),
       "onInitFailed 1 channel sandbox: Info.plist has no CHANNEL_LABEL"},
      {"{}", channelPropertyList("CH", "", "label"),
       "onInitFailed 1 channel sandbox: Info.plist has no QPGAME_PRODUCT_CODE"},
      {"not json", fine,
       "onInitFailed 1 channel sandbox: the settings file channel-sandbox.json is not a JSON object"},
      {R"({"init": {"delay": 601}})", fine,
       "onInitFailed 1 channel sandbox: channel-sandbox.json: \"init.delay\" is not a number of frames from 0 to 600"},
      {R"({"init": {"outcome": "maybe"}})", fine,
       "onInitFailed 1 channel sandbox: channel-sandbox.json: \"init.outcome\" is neither \"success\" nor \"failure\""},
      {R"({"login": {"user": {"token": ")" + std::string(4097, 't') + "\"}}}", fine,
       "onInitFailed 1 channel sandbox: channel-sandbox.json: \"token\" is not a string of at most 4 KiB"},
      {"{\"pad\": \"" + std::string(70 * 1024, ' ') + "\"}", fine,
       "onInitFailed 1 channel sandbox: the settings file channel-sandbox.json is larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    files(c.settings, c.plist);
    clearSeen();
    GameProxy::Init(InitCallBack::create());
    EXPECT_TRUE(seen().empty()) << "answered within the call: " << c.settings.substr(0, 40);
    const auto got = waitFor(1);
    ASSERT_EQ(got.size(), 1u) << c.settings.substr(0, 40);
    EXPECT_EQ(got.front(), c.expected);
  }
  std::remove((dir.path() + "channel-sandbox.json").c_str());
  FileUtils::getInstance()->purgeCachedEntries();
  EXPECT_EQ(init(), "onInitFailed 1 channel sandbox: no settings file channel-sandbox.json");
}

// The start-up's channel init is the bridge's: the first makes the SDK's
// manager (logging "ZQBrige init (null)"), a second makes none and logs nothing.
TEST_F(ChannelBridgeTest, StartUpInitMakesOneManager) {
  const bool first = ZQBridge::manager() == nullptr;
  testing::internal::CaptureStdout();
  initChannelSdk();
  const std::string firstLog = testing::internal::GetCapturedStdout();
  EXPECT_EQ(lastRequest().kind, "init");
  EXPECT_EQ(waitFor(1), (std::vector<std::string>{"onInitSuccess 1 ready"}));
  if (first) {
    EXPECT_NE(firstLog.find("ZQBrige init (null)"), std::string::npos) << firstLog;
  }
  EXPECT_EQ(firstLog.find("channel SDK: no bridge"), std::string::npos);

  host::AgentManager* manager = ZQBridge::manager();
  const int made = AgentManager::created();
  testing::internal::CaptureStdout();
  GameProxy::Init(InitCallBack::create());
  const std::string secondLog = testing::internal::GetCapturedStdout();
  EXPECT_EQ(secondLog.find("ZQBrige"), std::string::npos) << secondLog;
  EXPECT_EQ(ZQBridge::manager(), manager);
  EXPECT_EQ(AgentManager::created(), made);
  EXPECT_EQ(waitFor(2).size(), 2u);
}

// Login, logout and payments: what the SDK is sent, what the script receives
// (null strings as nil, null user fields as ""), the log lines without the token.
TEST_F(ChannelBridgeTest, LoginLogoutAndPayReachTheScript) {
  files(R"({"login": {"params": "p=1", "delay": 2,
                      "user": {"userId": "u7", "userName": "Ann", "token": "tok-secret", "channelId": null,
                               "productCode": "PR01", "channelUserId": "cu7", "channelLabel": "sandbox"}},
            "logout": {"params": "bye"}, "pay": {"info": "order-9"}})");
  ASSERT_EQ(init(), "onInitSuccess 1 nil");
  AgentManager::clearRequests();
  GameProxy::SetUserListener(QPUserListener::create());
  testing::internal::CaptureStdout();
  GameProxy::Login("custom");
  const auto login = waitFor(1);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(login, (std::vector<std::string>{"onLoginSuccess 2 QPUser{u7,Ann,tok-secret,,PR01,cu7,sandbox} p=1"}));
  for (const char* line : {"onSDKLoginSuccess and callback with GameProxy",
                           "ZQBridge::onLoginSuccess and call QPUserListener onLoginSuccess",
                           "user id u7, user name Ann, channel user id cu7, channel code , product code PR01, "
                           "channel label sandbox"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(log.find("tok-secret"), std::string::npos);

  clearSeen();
  GameProxy::Logout("leaving");
  GameProxy::SetExtRoleData("role:3");
  PayCallBack* pay = PayCallBack::create();
  GameProxy::Pay(600, "gem", 1, "info", "http://127.0.0.1/cb", pay);
  GameProxy::Charge("gold", 600, 1, "info2", "http://127.0.0.1/cb2", pay);
  EXPECT_EQ(waitFor(3), (std::vector<std::string>{"onLogout 1 bye", "onPaySuccess 1 order-9", "onPaySuccess 1 order-9"}));
  const auto sent = AgentManager::requests();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].kind + ":" + sent[0].text, "login:custom");
  EXPECT_EQ(sent[1].kind + ":" + sent[1].text, "logout:leaving");
  EXPECT_EQ(sent[2].kind + ":" + sent[2].text, "roleData:role:3");
  struct Pay {
    const AgentRequest& got;
    const char* unit;
    int amount, count;
    const char* info;
    const char* url;
    bool isPay;
  };
  for (const Pay& p : {Pay{sent[3], "gem", 600, 1, "info", "http://127.0.0.1/cb", true},
                       Pay{sent[4], "gold", 0, 0, "info2", "http://127.0.0.1/cb2", false}}) {
    EXPECT_EQ(p.got.kind, "pay");
    EXPECT_EQ(p.got.text, p.unit);
    EXPECT_EQ(p.got.amount, p.amount);
    EXPECT_EQ(p.got.count, p.count);
    EXPECT_EQ(p.got.callbackInfo, p.info);
    EXPECT_EQ(p.got.callbackUrl, p.url);
    EXPECT_EQ(p.got.isPay, p.isPay);
  }
}

// Failures with null strings, results going to the callback set last (a null
// one drops them), requests before a successful init, Exit at once.
TEST_F(ChannelBridgeTest, FailuresDropsAndExit) {
  files(R"({"login": {"outcome": "failure", "reason": "denied"}, "pay": {"outcome": "failure"}})");
  ASSERT_EQ(init(), "onInitSuccess 1 nil");
  GameProxy::SetUserListener(QPUserListener::create());
  GameProxy::Login("x");
  GameProxy::Pay(1, "gem", 1, "", "", PayCallBack::create());
  EXPECT_EQ(waitFor(2), (std::vector<std::string>{"onLoginFailed 1 denied nil", "onPayFail 1 nil"}));

  // Two payments before their results: both go to the second's (null) callback.
  clearSeen();
  GameProxy::Pay(1, "gem", 1, "", "", PayCallBack::create());
  GameProxy::Pay(1, "gem", 1, "", "", nullptr);
  GameProxy::SetUserListener(nullptr);
  GameProxy::Login("y");
  waitFor(1);
  EXPECT_TRUE(seen().empty());

  // After a failed init the SDK refuses logins and payments.
  files(R"({"init": {"outcome": "failure", "message": "down"}})");
  ASSERT_EQ(init(), "onInitFailed 1 down");
  GameProxy::SetUserListener(QPUserListener::create());
  GameProxy::Login("z");
  GameProxy::Charge("gem", 1, 1, "", "", PayCallBack::create());
  EXPECT_EQ(waitFor(2), (std::vector<std::string>{"onLoginFailed 1 channel SDK not initialised nil",
                                                  "onPayFail 1 channel SDK not initialised"}));

  // Exit answers before it returns, without the SDK; a null callback calls nothing.
  clearSeen();
  const size_t requests = AgentManager::requests().size();
  GameProxy::Exit(ExitCallBack::create());
  EXPECT_EQ(seen(), (std::vector<std::string>{"onNo3rd 0"}));
  GameProxy::Exit(nullptr);
  EXPECT_EQ(seen().size(), 1u);
  EXPECT_EQ(AgentManager::requests().size(), requests);
}

// Without the table Tovarn, or without the function in it, nothing is called.
TEST_F(ChannelBridgeTest, NoScriptTableCallsNothing) {
  run("Tovarn = nil");
  GameProxy::Init(InitCallBack::create());
  waitFor(1);
  run("Tovarn = {onInitFailed = function() seen[#seen + 1] = 'wrong' end}");
  GameProxy::Init(InitCallBack::create());
  waitFor(1);
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace kite::test
