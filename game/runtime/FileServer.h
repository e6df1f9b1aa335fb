// The runtime file server: of it only the folder that a debug copy of the
// start-up files is read from exists here; nothing is listened on.
#pragma once

#include <string>

class FileServer {
 public:
  static FileServer* getShareInstance();

  // The writable path followed by "debugruntime/", with "/" separators.
  const std::string& getWritePath() const { return _writePath; }

 private:
  FileServer();

  std::string _writePath;
};

// Replaces every occurrence of `from` in `str` by `to`, in place; replaced text
// is not searched again. `from` must not be empty.
std::string& replaceAll(std::string& str, const std::string& from, const std::string& to);
