// The channel SDK's stand-in: an agent manager that takes the five requests
// (init, login, logout, role data, pay) and answers through the delegate
// protocols on the main thread, as many frames later as its settings say.
//
// Settings: a JSON file found through the search paths (default
// "channel-sandbox.json"), read on every init, at most 64 KiB:
//   {"init":   {"outcome": "success", "message": "...", "delay": 2},
//    "login":  {"outcome": "failure", "reason": "...", "params": "...",
//               "user": {"userId": "...", "userName": "...", "token": "...",
//                        "channelId": "...", "productCode": "...",
//                        "channelUserId": "...", "channelLabel": "..."}},
//    "logout": {"params": "..."},
//    "pay":    {"outcome": "success", "info": "..."}}
// Every part and field may be left out: outcome "success", delay 1 frame,
// strings null. A string is at most 4 KiB (or null), a delay 0 to 600
// frames (0 answers on the next frame too). Init also needs the property
// list "Info.plist" with non-empty "QPGAME_CHANNEL_CODE",
// "QPGAME_PRODUCT_CODE" and "CHANNEL_LABEL"; anything missing or malformed
// answers onInitFailed with a message. Requests before a successful init
// fail (logout answers nothing).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kite::host {

// An SDK string: none when the SDK leaves it null.
using AgentString = std::optional<std::string>;

// The SDK's user object.
struct AgentUser {
  AgentString userId;
  AgentString userName;
  AgentString token;
  AgentString channelUserId;
  AgentString channelId;
  AgentString productCode;
  AgentString channelLabel;
};

// The characters of an SDK string, null when it has none.
inline const char* agentText(const AgentString& s) { return s ? s->c_str() : nullptr; }

// The delegate protocols; the strings live for the call.
class InitCallback {
 public:
  virtual void onInitSuccess(const char* message) = 0;
  virtual void onInitFailed(const char* message) = 0;
  // Init without any channel set up (the sandbox has said so in one line).
  virtual void onNotConfigured(const char* message) { onInitFailed(message); }

 protected:
  ~InitCallback() = default;
};

class UserCallback {
 public:
  virtual void onLoginSuccess(const AgentUser& user, const char* params) = 0;
  virtual void onLoginFailed(const char* reason, const char* params) = 0;
  virtual void onLogout(const char* params) = 0;

 protected:
  ~UserCallback() = default;
};

class PayCallback {
 public:
  virtual void onPaySuccess(const char* info) = 0;
  virtual void onPayFailed(const char* info) = 0;

 protected:
  ~PayCallback() = default;
};

// One request as the manager took it, for tests.
struct AgentRequest {
  std::string kind;  // "init", "login", "logout", "roleData", "pay"
  std::string text;  // the custom info, role data or unit name
  int amount = 0;
  int count = 0;
  std::string callbackInfo;
  std::string callbackUrl;
  bool isPay = false;
};

class AgentManager {
 public:
  AgentManager();
  ~AgentManager();
  AgentManager(const AgentManager&) = delete;
  AgentManager& operator=(const AgentManager&) = delete;

  // Delegates must outlive their answers (the bridge's live for the process).
  void initWithCallback(InitCallback* delegate);
  void loginWithCustomInfo(const std::string& customInfo, UserCallback* delegate);
  void logoutWithCustomInfo(const std::string& customInfo, UserCallback* delegate);
  void setExtRoleData(const std::string& roleData);
  void payWithAmount(int amount, const std::string& unitName, int count, const std::string& callbackInfo,
                     const std::string& callbackUrl, bool isPay, PayCallback* delegate);

  // The settings file's name ("" gives the default back).
  static void setSettingsFile(const std::string& file);
  // Every request of every manager, in order; and how many managers exist(ed).
  static std::vector<AgentRequest> requests();
  static void clearRequests();
  static int created();

  struct Answer;
  struct Settings;

 private:
  std::unique_ptr<Settings> _settings;  // set by a successful init
};

}  // namespace kite::host
