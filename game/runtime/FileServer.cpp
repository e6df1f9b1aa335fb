/*
 * Works out, once, the debug-runtime folder under the writable path, and provides an in-place
 * substring replacement.
 */
#include "runtime/FileServer.h"

#include "foundation/FileUtils.h"

FileServer* FileServer::getShareInstance() {
  // Built on the first call and never deleted.
  static FileServer* s_instance = new FileServer();
  return s_instance;
}

FileServer::FileServer() {
  kite::FileUtils* utils = kite::FileUtils::getInstance();
  // Without file utilities the folder is the relative "debugruntime/".
  _writePath = (utils ? utils->getWritablePath() : std::string()) + "debugruntime/";
  replaceAll(_writePath, "\\", "/");
  if (_writePath.back() != '/') _writePath += '/';
}

std::string& replaceAll(std::string& str, const std::string& from, const std::string& to) {
  if (from.empty()) return str;
  std::string::size_type pos = 0;
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // cannot loop; for example, "a\b\" becomes "a/b/".
  while ((pos = str.find(from, pos)) != std::string::npos) {
    str.replace(pos, from.size(), to);
    pos += to.size();
  }
  return str;
}
