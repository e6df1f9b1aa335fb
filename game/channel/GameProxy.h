// The scripts' and the start-up's facade of the channel SDK bridge.
#pragma once

class ExitCallBack;
class InitCallBack;
class PayCallBack;
class QPUserListener;

class GameProxy {
 public:
  // The start-up's call (installed with setChannelInitFunction).
  static void Init(InitCallBack* callback);
  static void SetUserListener(QPUserListener* listener);
  static void Login(const char* customInfo);
  static void Logout(const char* customInfo);
  static void Pay(int amount, const char* unitName, int count, const char* callbackInfo, const char* callbackUrl,
                  PayCallBack* callback);
  // The two integers are not passed on: amount and count go as 0, not a pay.
  static void Charge(const char* unitName, int amount, int count, const char* callbackInfo, const char* callbackUrl,
                     PayCallBack* callback);
  // Calls the callback's onNo3rd at once; the SDK is not asked.
  static void Exit(ExitCallBack* callback);
  static void SetExtRoleData(const char* roleData);
  static void releaseResource() {}
};
