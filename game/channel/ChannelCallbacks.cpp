/*
 * Implements the four channel callback interfaces. Each event, with its arguments, is forwarded to
 * the script function of the same name in the module table named by KT_CHANNEL_TABLE through
 * LuaTools::callModuleFunction. Each create returns a fresh implementation and records it in a
 * process-wide list, so the object stays valid however long the channel holds it.
 */
#include "channel/ChannelCallbacks.h"

#include <vector>

#include "channel/QPUser.h"
#include "classes/LuaTools.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace {

constexpr const char* KT_CHANNEL_TABLE = "Tovarn";

class InitCallBackImpl final : public InitCallBack {
 public:
  void onInitSuccess(const char* message) override {
    LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onInitSuccess", message);
  }
  void onInitFailed(const char* message) override {
    LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onInitFailed", message);
  }
};

class QPUserListenerImpl final : public QPUserListener {
 public:
  void onLoginSuccess(QPUser* user, const char* params) override {
    // Pushes the user as a Ref object and then the params string. It returns 2, the number of
    // values pushed.
    LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onLoginSuccess", [user, params](kite::LuaStack* stack) {
      stack->pushObject(user, "Ref");
      stack->pushString(params);
      return 2;
    });
  }
  void onLoginFailed(const char* reason, const char* params) override {
    LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onLoginFailed", [reason, params](kite::LuaStack* stack) {
      stack->pushString(reason);
      stack->pushString(params);
      return 2;
    });
  }
  void onLogout(const char* params) override {
    LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onLogout", params);
  }
};

class PayCallBackImpl final : public PayCallBack {
 public:
  void onPaySuccess(char* info) override { LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onPaySuccess", info); }
  void onPayFail(char* info) override { LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onPayFail", info); }
};

class ExitCallBackImpl final : public ExitCallBack {
 public:
  // Neither exit event carries data, so the script functions get no arguments.
  void onGameExit() override { LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onGameExit"); }
  void onNo3rd() override { LuaTools::callModuleFunction(KT_CHANNEL_TABLE, "onNo3rd"); }
};

// Every object made stays reachable (the list is never destroyed): they
// live for the process.
std::vector<void*>& channelObjects() {
  // Allocated with new and never deleted, so the list also outlives static destruction at exit.
  static auto* made = new std::vector<void*>();
  return *made;
}
template <class T>
T* channelKeep(T* object) {
  // Stored as void* only to keep the object reachable; nothing deletes through it.
  channelObjects().push_back(object);
  return object;
}

}  // namespace

InitCallBack* InitCallBack::create() { return channelKeep(new InitCallBackImpl()); }
QPUserListener* QPUserListener::create() { return channelKeep(new QPUserListenerImpl()); }
PayCallBack* PayCallBack::create() { return channelKeep(new PayCallBackImpl()); }
ExitCallBack* ExitCallBack::create() { return channelKeep(new ExitCallBackImpl()); }
