// What the channel's results reach: four callback interfaces whose
// implementations call the functions of the scripts' global table "Tovarn".
// Objects made by create live for the process.
#pragma once

class QPUser;

class InitCallBack {
 public:
  static InitCallBack* create();
  virtual void onInitSuccess(const char* message) = 0;
  virtual void onInitFailed(const char* message) = 0;

 protected:
  ~InitCallBack() = default;
};

class QPUserListener {
 public:
  static QPUserListener* create();
  virtual void onLoginSuccess(QPUser* user, const char* params) = 0;
  virtual void onLoginFailed(const char* reason, const char* params) = 0;
  virtual void onLogout(const char* params) = 0;

 protected:
  ~QPUserListener() = default;
};

class PayCallBack {
 public:
  static PayCallBack* create();
  virtual void onPaySuccess(char* info) = 0;
  virtual void onPayFail(char* info) = 0;

 protected:
  ~PayCallBack() = default;
};

class ExitCallBack {
 public:
  static ExitCallBack* create();
  virtual void onGameExit() = 0;
  virtual void onNo3rd() = 0;

 protected:
  ~ExitCallBack() = default;
};
