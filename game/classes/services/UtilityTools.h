// Small services for scripts: wall-clock time, reading a file as text,
// renaming files and creating folders inside the writable folder, and the
// registration of the received-message handler.
#pragma once

#include <string>

#include "foundation/Ref.h"

class UtilityTools : public kite::Ref {
 public:
  static UtilityTools* getInstance();
  static void destroyInstance();

  long long getCurrentMillisecond();
  long long getCurrentSecond();
  std::string getFileData(const char* path);
  bool fileRename(const char* from, const char* to);
  bool createDirectory(const char* path);
  void registerRevMessageScriptHandler(int handler);

  // Milliseconds of a time of day: seconds * 1000 + microseconds / 1000.
  static long long millisecondsOf(long long seconds, long long microseconds);

 private:
  UtilityTools() = default;
};
