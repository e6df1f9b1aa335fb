/*
 * Implements the device queries behind PlatformBridge with POSIX and Linux interfaces. The
 * keychain is a folder of files under the writable path, one file per service and account pair.
 * keychainAdd creates each file exclusively, so an existing value is never overwritten.
 * getOpenUDID generates and stores a new random identifier only when reading the stored item gives
 * an empty string. Reachability needs both a qualifying interface from getifaddrs and a default
 * route in the kernel's route tables under /proc.
 */
#include "classes/services/PlatformBridge.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/FileUtils.h"
#include "foundation/ScriptSupport.h"

namespace {

PlatformBridge* s_sharedPlatformBridge = nullptr;

constexpr const char* KT_UDID_ACCOUNT = "DeviceOpenUDID";
constexpr const char* KT_UDID_SERVICE = "brask";

// Service "s" and account "a" give <writable>/.keychain/s.a. Only adding creates the folder, and a
// folder that already exists passes through EEXIST. The result is "" when there is no writable
// path or the folder cannot be made.
std::string keychainFile(const std::string& account, const std::string& service, bool create) {
  std::string dir = kite::FileUtils::getInstance()->getWritablePath();
  if (dir.empty()) return "";
  if (dir.back() != '/') dir += '/';
  dir += ".keychain";
  if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return dir + "/" + service + "." + account;
}

// A default route in the kernel's IPv4 or IPv6 table.
bool hasDefaultRoute() {
  std::ifstream v4("/proc/net/route");
  std::string line;
  // Columns are Iface, Destination, Gateway and Flags (hex). A destination of 00000000 with flag
  // bit 0x1 (the route is up) is an active IPv4 default route.
  std::getline(v4, line);  // header
  while (std::getline(v4, line)) {
    std::istringstream in(line);
    std::string iface, dest, gateway;
    unsigned flags = 0;
    in >> iface >> dest >> gateway >> std::hex >> flags;
    if (dest == "00000000" && (flags & 0x1)) return true;
  }
  std::ifstream v6("/proc/net/ipv6_route");
  while (std::getline(v6, line)) {
    std::istringstream in(line);
    std::string dest, prefix, src, srcPrefix, next, metric, refs, use, flags, iface;
    in >> dest >> prefix >> src >> srcPrefix >> next >> metric >> refs >> use >> flags >> iface;
    // The IPv6 table has no header. Its default route has an all-zero 32-digit destination and
    // prefix length 00, a non-zero next hop and a device other than lo.
    if (dest == std::string(32, '0') && prefix == "00" && iface != "lo" && next != std::string(32, '0')) return true;
  }
  return false;
}

}  // namespace

namespace kite::host {

std::string keychainRead(const std::string& account, const std::string& service) {
  const std::string path = keychainFile(account, service, false);
  if (path.empty()) return "";
  std::ifstream in(path, std::ios::binary);
  std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return value;
}

bool keychainAdd(const std::string& account, const std::string& service, const std::string& value) {
  const std::string path = keychainFile(account, service, true);
  if (path.empty()) return false;
  // O_EXCL makes an existing item a failure, so the first stored value stays.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
  close(fd);
  // A short write removes the partial file, so a later read cannot return a truncated value.
  if (!ok) unlink(path.c_str());
  return ok;
}

bool keychainRemove(const std::string& account, const std::string& service) {
  const std::string path = keychainFile(account, service, false);
  return !path.empty() && unlink(path.c_str()) == 0;
}

std::string newDeviceIdentifier() {
  unsigned char b[16] = {};
  size_t got = 0;
  // getrandom may return fewer bytes than asked, hence the loop. If a call returns zero or less,
  // the remaining bytes keep their zero initial value.
  while (got < sizeof b) {
    const ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // Byte 6's high nibble becomes 4 (the version) and byte 8's top two bits become 10 (the
  // variant), so the third group of the text starts with 4 and the fourth with 8, 9, A or B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // Holds 32 hex digits, 4 hyphens and the terminating null.
  char text[37];
  snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
           b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

bool internetReachable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // The loop stops at the first non-loopback interface that is up, running and has an IPv4 or IPv6
  // address. Entries without an address are skipped.
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = i->ifa_addr->sa_family;
    up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
  }
  freeifaddrs(list);
  // The route tables are read only when such an interface was found.
  return up && hasDefaultRoute();
}

}  // namespace kite::host

PlatformBridge* PlatformBridge::getInstance() {
  if (!s_sharedPlatformBridge) s_sharedPlatformBridge = new PlatformBridge();
  return s_sharedPlatformBridge;
}

void PlatformBridge::destroyInstance() {
  if (!s_sharedPlatformBridge) return;
  // Script values of it read as no object.
  kite::ScriptEngineManager::sendObjectGone(s_sharedPlatformBridge);
  delete s_sharedPlatformBridge;
  s_sharedPlatformBridge = nullptr;
}

std::string PlatformBridge::getOpenUDID() {
  std::string id = kite::host::keychainRead(KT_UDID_ACCOUNT, KT_UDID_SERVICE);
  // The result of keychainAdd is not checked. When storing fails, this call still returns the
  // fresh identifier, and a later call generates another.
  if (!id.empty()) return id;
  id = kite::host::newDeviceIdentifier();
  kite::host::keychainAdd(KT_UDID_ACCOUNT, KT_UDID_SERVICE, id);
  return id;
}

int PlatformBridge::checkInternetConnectStatus() { return kite::host::internetReachable() ? 1 : 0; }

// Ends the process at once with status 0. Static destructors and atexit handlers run, but no
// engine shutdown is called here.
void PlatformBridge::exitApp() { std::exit(0); }
