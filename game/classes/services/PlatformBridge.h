// Device queries for scripts: an identifier that stays with the device, the
// internet's reachability, and ending the process.
#pragma once

#include <string>

class PlatformBridge {
 public:
  static PlatformBridge* getInstance();
  static void destroyInstance();
  virtual ~PlatformBridge() = default;

  std::string getOpenUDID();
  // 1 when the internet is reachable over any interface, else 0.
  int checkInternetConnectStatus();
  void exitApp();

 private:
  PlatformBridge() = default;
};

// The stand-ins behind it. The keychain keeps each item as a file of mode
// 0600 under the writable folder's ".keychain" folder (mode 0700).
namespace kite::host {
// The stored value, or "" when there is none.
std::string keychainRead(const std::string& account, const std::string& service);
// Stores value unless an item exists already; false when nothing was stored.
bool keychainAdd(const std::string& account, const std::string& service, const std::string& value);
bool keychainRemove(const std::string& account, const std::string& service);
// A random (version 4) UUID in upper case.
std::string newDeviceIdentifier();
// True when an interface other than loopback is up with an address and a
// default route exists.
bool internetReachable();
}  // namespace kite::host
