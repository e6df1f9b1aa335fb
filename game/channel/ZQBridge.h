// The channel SDK's side of the bridge: ZQBridge turns each request into a
// message to the SDK's agent manager and takes the SDK's results back as
// zero-terminated strings; ZQBridgeDelegate is the object the SDK answers.
// Main thread only.
#pragma once

#include <string>

#include "channel/ChannelSandbox.h"

class ExitCallBack;
class InitCallBack;
class PayCallBack;
class QPUserListener;

// A login's user as the SDK gave it: seven strings, each possibly null,
// valid while the SDK's answer runs.
class ZQBridgeUser {
 public:
  ZQBridgeUser(const char* userId, const char* userName, const char* token, const char* channelId,
               const char* productCode, const char* channelUserId, const char* channelLabel);

  // Copies of the fields ("" for a null one).
  std::string getUserId() const;
  std::string getUserName() const;
  std::string getToken() const;
  std::string getChannelUserId() const;
  std::string getChannelId() const;
  std::string getChannelLabel() const;
  std::string getProductCode() const;

 private:
  const char* _userId;
  const char* _userName;
  const char* _token;
  const char* _channelId;
  const char* _productCode;
  const char* _channelUserId;
  const char* _channelLabel;
};

class ZQBridge {
 public:
  // Makes the SDK's manager and the delegate on the first call; every call
  // sends init again.
  static void init();
  static void login(const char* customInfo);
  static void logout(const char* customInfo);
  static void setExtRoleData(const char* data);
  static void pay(int amount, const char* unitName, int count, const char* callbackInfo, const char* callbackUrl,
                  bool isPay);

  // The SDK's results; each goes to the callback set last for its kind.
  static void onInitSuccess(const char* message);
  static void onInitFailed(const char* message);
  static void onLoginSuccess(ZQBridgeUser* user, const char* params);
  static void onLoginFailed(const char* reason, const char* params);
  static void onLogout(const char* params);
  static void onPaySuccess(char* info);
  static void onPayFail(char* info);

  // The callbacks (GameProxy sets them; none is ever deleted).
  static InitCallBack* initCallback;
  static PayCallBack* payCallBack;
  static QPUserListener* userListener;
  static ExitCallBack* exitCallBack;

  // The SDK objects, made by the first init (for tests; null before).
  static kite::host::AgentManager* manager();
};

// Converts the SDK's answers and hands them to ZQBridge.
class ZQBridgeDelegate final : public kite::host::InitCallback,
                               public kite::host::UserCallback,
                               public kite::host::PayCallback {
 public:
  void onInitSuccess(const char* message) override;
  void onInitFailed(const char* message) override;
  void onNotConfigured(const char* message) override;
  void onLoginSuccess(const kite::host::AgentUser& user, const char* params) override;
  void onLoginFailed(const char* reason, const char* params) override;
  void onLogout(const char* params) override;
  void onPaySuccess(const char* info) override;
  void onPayFailed(const char* info) override;

 private:
  // The pay info handed on: owned here, kept until the next answer.
  std::string _payInfo;
};
