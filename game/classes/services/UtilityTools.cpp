/*
 * Implements UtilityTools as a lazily created Ref singleton, and destroyInstance releases it
 * rather than deleting it. Time comes from gettimeofday. Renames and new folders go through
 * confinedPath, so both names of a rename and every new folder must lie inside the writable
 * folder. getFileData is not confined and reads any path FileUtils accepts.
 */
#include "classes/services/UtilityTools.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>

#include "classes/LuaTools.h"
#include "classes/services/ServiceSupport.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace {

UtilityTools* s_sharedUtilityTools = nullptr;

}  // namespace

UtilityTools* UtilityTools::getInstance() {
  if (!s_sharedUtilityTools) s_sharedUtilityTools = new UtilityTools();
  return s_sharedUtilityTools;
}

void UtilityTools::destroyInstance() {
  if (!s_sharedUtilityTools) return;
  s_sharedUtilityTools->release();
  s_sharedUtilityTools = nullptr;
}

long long UtilityTools::millisecondsOf(long long seconds, long long microseconds) {
  // 12 s and 345678 µs give 12345 ms. The microseconds are truncated, not rounded.
  return seconds * 1000 + microseconds / 1000;
}

long long UtilityTools::getCurrentMillisecond() {
  timeval now {};
  gettimeofday(&now, nullptr);
  return millisecondsOf(now.tv_sec, now.tv_usec);
}

long long UtilityTools::getCurrentSecond() {
  timeval now {};
  gettimeofday(&now, nullptr);
  return now.tv_sec;
}

std::string UtilityTools::getFileData(const char* path) {
  // A null or empty path gives "" without asking FileUtils.
  if (!path || !path[0]) return "";
  return kite::FileUtils::getInstance()->getStringFromFile(path);
}

bool UtilityTools::fileRename(const char* from, const char* to) {
  const std::string a = confinedPath(from ? from : "");
  const std::string b = confinedPath(to ? to : "");
  if (a.empty() || b.empty()) {
    kite::log("UtilityTools: fileRename outside the writable folder refused");
    return false;
  }
  return std::rename(a.c_str(), b.c_str()) == 0;
}

bool UtilityTools::createDirectory(const char* path) {
  const std::string dir = confinedPath(path ? path : "");
  if (dir.empty()) {
    kite::log("UtilityTools: createDirectory outside the writable folder refused");
    return false;
  }
  if (mkdir(dir.c_str(), 0755) == 0) return chmod(dir.c_str(), 0755) == 0;  // whatever the umask kept
  struct stat st {};
  // errno is tested right after mkdir failed, before stat could change it. An existing folder
  // counts as success, while an existing file of that name or any other error gives false.
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The handler number is passed on to LuaTools unchanged.
void UtilityTools::registerRevMessageScriptHandler(int handler) { LuaTools::setMsgHandler(handler); }
