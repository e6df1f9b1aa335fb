/*
 * Forwards the scripts' and start-up's channel calls to ZQBridge's static functions, first storing
 * each call's callback in ZQBridge's matching static slot so the SDK's later answer reaches it. A
 * namespace-scope initializer installs the start-up init function as soon as this file's statics
 * are initialized.
 */
#include "channel/GameProxy.h"

#include "channel/ChannelCallbacks.h"
#include "channel/ZQBridge.h"
#include "classes/ChannelInit.h"

namespace {

// The callback made here stays in ZQBridge::initCallback until a later Init replaces it.
void gameProxyStartUpInit() { GameProxy::Init(InitCallBack::create()); }

// Start-up's channel init is ours once the bridge is linked in.
const bool s_gameProxyInstalled = (setChannelInitFunction(gameProxyStartUpInit), true);

}  // namespace

void GameProxy::Init(InitCallBack* callback) {
  (void)s_gameProxyInstalled;
  // Stored before init is sent: the answer comes frames later and goes to whatever callback the
  // slot holds then.
  ZQBridge::initCallback = callback;
  ZQBridge::init();
}

void GameProxy::SetUserListener(QPUserListener* listener) { ZQBridge::userListener = listener; }

void GameProxy::Login(const char* customInfo) { ZQBridge::login(customInfo); }

void GameProxy::Logout(const char* customInfo) { ZQBridge::logout(customInfo); }

void GameProxy::Pay(int amount, const char* unitName, int count, const char* callbackInfo, const char* callbackUrl,
                    PayCallBack* callback) {
  // Pay and Charge share one slot, so a charge started before a pay's answer arrives also receives
  // that answer.
  ZQBridge::payCallBack = callback;
  ZQBridge::pay(amount, unitName, count, callbackInfo, callbackUrl, true);
}

void GameProxy::Charge(const char* unitName, int, int, const char* callbackInfo, const char* callbackUrl,
                       PayCallBack* callback) {
  ZQBridge::payCallBack = callback;
  ZQBridge::pay(0, unitName, 0, callbackInfo, callbackUrl, false);
}

void GameProxy::Exit(ExitCallBack* callback) {
  ZQBridge::exitCallBack = callback;
  // A null callback is stored, and nothing is called.
  if (callback) callback->onNo3rd();
}

void GameProxy::SetExtRoleData(const char* roleData) { ZQBridge::setExtRoleData(roleData); }
