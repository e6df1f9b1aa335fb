/*
 * Carries channel requests from ZQBridge's statics to a single AgentManager, and carries the SDK's
 * answers back to the script callbacks. The first init creates the manager and a ZQBridgeDelegate,
 * which are kept for the process; requests made before that are dropped with no answer. Each
 * answer passes from the delegate to ZQBridge and then to whichever callback ZQBridge's static
 * slot holds at that moment, writing a line to the platform log and another to standard output. A
 * login answer copies the SDK's borrowed strings into a new QPUser; a pay answer copies the info
 * into the delegate so that a writable buffer can be passed on.
 */
#include "channel/ZQBridge.h"

#include <cstdio>
#include <vector>

#include "channel/ChannelCallbacks.h"
#include "channel/QPUser.h"
#include "foundation/Log.h"

using kite::host::AgentManager;
using kite::host::AgentUser;
using kite::host::agentText;

InitCallBack* ZQBridge::initCallback = nullptr;
PayCallBack* ZQBridge::payCallBack = nullptr;
QPUserListener* ZQBridge::userListener = nullptr;
ExitCallBack* ZQBridge::exitCallBack = nullptr;

namespace {

// These are never deleted, because the SDK's delegates must outlive their answers.
AgentManager* s_bridgeManager = nullptr;
ZQBridgeDelegate* s_bridgeDelegate = nullptr;

// The logins' users keep their first reference for the process; held here
// (never destroyed) so they stay reachable.
std::vector<QPUser*>& bridgeUsers() {
  // A new QPUser is appended on each successful login, so the list only grows.
  static auto* users = new std::vector<QPUser*>();
  return *users;
}

// The bridge's own lines go to standard output.
void bridgeLine(const char* line) {
  // The flush makes each line appear at once, even when standard output is fully buffered.
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The platform log ends a line itself.
void bridgePlatformLine(const char* line) {
  std::string text = line;
  // Only one trailing newline is removed: "a\n\n" is logged as "a\n" plus the log's own line end.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  kite::log("%s", text.c_str());
}

// The SDK takes strings; a null one goes as "".
std::string bridgeSdkString(const char* text) { return text ? text : ""; }

// ZQBridgeUser's getters and the login log line use this, so a null field reads as "" there.
std::string bridgeUserField(const char* text) { return text ? text : ""; }

}  // namespace

// Stores the pointers without copying them, so a record is valid only while the SDK's strings
// live, that is, during the delegate's onLoginSuccess.
ZQBridgeUser::ZQBridgeUser(const char* userId, const char* userName, const char* token, const char* channelId,
                           const char* productCode, const char* channelUserId, const char* channelLabel)
    : _userId(userId),
      _userName(userName),
      _token(token),
      _channelId(channelId),
      _productCode(productCode),
      _channelUserId(channelUserId),
      _channelLabel(channelLabel) {}

std::string ZQBridgeUser::getUserId() const { return bridgeUserField(_userId); }
std::string ZQBridgeUser::getUserName() const { return bridgeUserField(_userName); }
std::string ZQBridgeUser::getToken() const { return bridgeUserField(_token); }
std::string ZQBridgeUser::getChannelUserId() const { return bridgeUserField(_channelUserId); }
std::string ZQBridgeUser::getChannelId() const { return bridgeUserField(_channelId); }
std::string ZQBridgeUser::getChannelLabel() const { return bridgeUserField(_channelLabel); }
std::string ZQBridgeUser::getProductCode() const { return bridgeUserField(_productCode); }

AgentManager* ZQBridge::manager() { return s_bridgeManager; }

void ZQBridge::init() {
  // Only the first call allocates; later inits reuse the same manager and delegate, and the
  // sandbox rereads its settings each time.
  if (!s_bridgeManager) {
    kite::log("ZQBrige init %s", "(null)");
    s_bridgeManager = new AgentManager();
    s_bridgeDelegate = new ZQBridgeDelegate();
  }
  s_bridgeManager->initWithCallback(s_bridgeDelegate);
}

void ZQBridge::login(const char* customInfo) {
  // With no manager yet, the request is dropped and no answer ever comes; a null customInfo is
  // sent as "".
  if (s_bridgeManager) s_bridgeManager->loginWithCustomInfo(bridgeSdkString(customInfo), s_bridgeDelegate);
}

void ZQBridge::logout(const char* customInfo) {
  if (s_bridgeManager) s_bridgeManager->logoutWithCustomInfo(bridgeSdkString(customInfo), s_bridgeDelegate);
}

void ZQBridge::setExtRoleData(const char* data) {
  if (s_bridgeManager) s_bridgeManager->setExtRoleData(bridgeSdkString(data));
}

void ZQBridge::pay(int amount, const char* unitName, int count, const char* callbackInfo, const char* callbackUrl,
                   bool isPay) {
  // Both Pay and Charge end here; isPay tells the manager which one it is.
  if (s_bridgeManager)
    s_bridgeManager->payWithAmount(amount, bridgeSdkString(unitName), count, bridgeSdkString(callbackInfo),
                                   bridgeSdkString(callbackUrl), isPay, s_bridgeDelegate);
}

void ZQBridge::onInitSuccess(const char* message) {
  bridgeLine("ZQBridge::onInitSuccess");
  if (initCallback) initCallback->onInitSuccess(message);
}

void ZQBridge::onInitFailed(const char* message) {
  bridgeLine("ZQBridge::onInitFailed");
  if (initCallback) initCallback->onInitFailed(message);
}

void ZQBridge::onLoginSuccess(ZQBridgeUser* user, const char* params) {
  // Each getter's temporary string lives until its setter has copied it, so the QPUser does not
  // point into the borrowed record.
  auto* qpUser = new QPUser();
  bridgeUsers().push_back(qpUser);
  qpUser->setUserId(user->getUserId().c_str());
  qpUser->setUserName(user->getUserName().c_str());
  qpUser->setToken(user->getToken().c_str());
  qpUser->setChannelId(user->getChannelId().c_str());
  qpUser->setProductId(user->getProductCode().c_str());
  qpUser->setChannelUserId(user->getChannelUserId().c_str());
  qpUser->setChannelLabel(user->getChannelLabel().c_str());
  bridgeLine("ZQBridge::onLoginSuccess and call QPUserListener onLoginSuccess");
  // With no listener set, the user is still created and kept.
  if (userListener) userListener->onLoginSuccess(qpUser, params);
}

void ZQBridge::onLoginFailed(const char* reason, const char* params) {
  bridgeLine("ZQBridge::onLoginFailed and call QPUserListener onLoginFailed");
  if (userListener) userListener->onLoginFailed(reason, params);
}

void ZQBridge::onLogout(const char* params) {
  bridgeLine("ZQBridge::onLogout and call QPUserListener onLogout");
  if (userListener) userListener->onLogout(params);
}

// The delegate passes either its own _payInfo buffer or null here, never the SDK's string.
void ZQBridge::onPaySuccess(char* info) {
  bridgeLine("ZQBridge::onPaySuccess and call PayCallback onPaySuccess");
  if (payCallBack) payCallBack->onPaySuccess(info);
}

void ZQBridge::onPayFail(char* info) {
  bridgeLine("ZQBridge::onPayFailed and call PayCallback onPayFailed");
  if (payCallBack) payCallBack->onPayFail(info);
}

void ZQBridgeDelegate::onInitSuccess(const char* message) {
  bridgePlatformLine("onSDKInitSuccess and callback with GameProxy\n");
  ZQBridge::onInitSuccess(message);
}

void ZQBridgeDelegate::onInitFailed(const char* message) {
  bridgePlatformLine("onSDKInitFail and callback with GameProxy\n");
  ZQBridge::onInitFailed(message);
}

// No channel: the scripts hear of it without the bridge's failure lines.
void ZQBridgeDelegate::onNotConfigured(const char* message) {
  if (ZQBridge::initCallback) ZQBridge::initCallback->onInitFailed(message);
}

void ZQBridgeDelegate::onLoginSuccess(const AgentUser& user, const char* params) {
  bridgePlatformLine("onSDKLoginSuccess and callback with GameProxy\n");
  // Identifiers only: the token stays out of the log.
  kite::log("user id %s, user name %s, channel user id %s, channel code %s, product code %s, channel label %s",
            bridgeUserField(agentText(user.userId)).c_str(), bridgeUserField(agentText(user.userName)).c_str(),
            bridgeUserField(agentText(user.channelUserId)).c_str(), bridgeUserField(agentText(user.channelId)).c_str(),
            bridgeUserField(agentText(user.productCode)).c_str(), bridgeUserField(agentText(user.channelLabel)).c_str());
  // A null SDK field stays null in this record and becomes "" in the QPUser.
  ZQBridgeUser record(agentText(user.userId), agentText(user.userName), agentText(user.token),
                      agentText(user.channelId), agentText(user.productCode), agentText(user.channelUserId),
                      agentText(user.channelLabel));
  ZQBridge::onLoginSuccess(&record, params);
}

void ZQBridgeDelegate::onLoginFailed(const char* reason, const char* params) {
  bridgePlatformLine("onSDKLoginFail and callback with GameProxy\n");
  ZQBridge::onLoginFailed(reason, params);
}

void ZQBridgeDelegate::onLogout(const char* params) {
  bridgePlatformLine("onSDKLogout and callback with GameProxy\n");
  ZQBridge::onLogout(params);
}

void ZQBridgeDelegate::onPaySuccess(const char* info) {
  bridgePlatformLine("onSDKPaySuccess and callback with GameProxy\n");
  // A null info is passed on as null and leaves _payInfo holding the previous answer's text.
  if (!info) return ZQBridge::onPaySuccess(nullptr);
  // The non-const data() of std::string is writable and zero-terminated; the text stays valid
  // until the next pay answer overwrites it.
  _payInfo = info;
  ZQBridge::onPaySuccess(_payInfo.data());
}

void ZQBridgeDelegate::onPayFailed(const char* info) {
  bridgePlatformLine("onSDKPayFail and callback with GameProxy\n");
  if (!info) return ZQBridge::onPayFail(nullptr);
  _payInfo = info;
  // Failure uses the same buffer as success, so each answer's text replaces the one before it.
  ZQBridge::onPayFail(_payInfo.data());
}
