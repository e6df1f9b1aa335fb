// The engine's small persistent key/value store. Values live in the
// platform's user defaults; a legacy XML file, when present, is migrated key
// by key on first read.
#pragma once

#include <string>

#include "foundation/Data.h"

namespace kite {

class UserDefault {
 public:
  virtual bool getBoolForKey(const char* key, bool defaultValue);
  virtual int getIntegerForKey(const char* key, int defaultValue);
  virtual float getFloatForKey(const char* key, float defaultValue);
  virtual double getDoubleForKey(const char* key, double defaultValue);
  virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
  virtual Data getDataForKey(const char* key, const Data& defaultValue);

  bool getBoolForKey(const char* key) { return getBoolForKey(key, false); }
  int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
  float getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
  double getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
  std::string getStringForKey(const char* key) { return getStringForKey(key, ""); }
  Data getDataForKey(const char* key) { return getDataForKey(key, Data::Null); }

  virtual void setBoolForKey(const char* key, bool value);
  virtual void setIntegerForKey(const char* key, int value);
  virtual void setFloatForKey(const char* key, float value);
  virtual void setDoubleForKey(const char* key, double value);
  virtual void setStringForKey(const char* key, const std::string& value);
  virtual void setDataForKey(const char* key, const Data& value);

  // Writes the store to its file now.
  virtual void flush();
  // Removes the key from the store and from the legacy file.
  virtual void deleteValueForKey(const char* key);

  virtual ~UserDefault();

  static UserDefault* getInstance();
  // Deletes the instance; the store is written and let go, so the next
  // instance reads it back from its file.
  static void destroyInstance();

  static const std::string& getXMLFilePath();
  static bool isXMLFileExist();

 protected:
  UserDefault();

 private:
  static void initXMLFilePath();

  static UserDefault* _userDefault;
  static std::string _filePath;
  static bool _isFilePathInitialized;
};

}  // namespace kite
