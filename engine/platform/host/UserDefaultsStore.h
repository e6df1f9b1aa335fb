// Stand-in for the phone's standard user defaults: a dictionary of
// property-list objects kept in a property-list file in the writable folder,
// written (mode 0600, replaced atomically) on synchronize and when let go.
#pragma once

#include <string>

#include "platform/host/PropertyList.h"

namespace kite::host {

class UserDefaultsStore {
 public:
  // The process-wide store over "UserDefaults.plist" in the writable folder.
  static UserDefaultsStore* standard();
  // Synchronizes and deletes the process-wide store.
  static void resetStandard();

  explicit UserDefaultsStore(std::string path);
  ~UserDefaultsStore();

  const std::string& path() const { return _path; }

  void setObject(const std::string& key, PlistObject value);
  void removeObject(const std::string& key);
  const PlistObject* objectForKey(const std::string& key) const;

  // Typed readings of the stored object, converted as the platform does
  // (a string read as a number gives its numeric reading). False when the key
  // is absent or its object has no such reading.
  bool boolForKey(const std::string& key, bool& out) const;
  bool intForKey(const std::string& key, int& out) const;
  bool doubleForKey(const std::string& key, double& out) const;
  bool stringForKey(const std::string& key, std::string& out) const;
  bool dataForKey(const std::string& key, std::string& out) const;

  bool synchronize();

 private:
  void dropUnwritable();
  std::string moveAside(std::string* error);
  void setAside(const std::string& why);

  std::string _path;
  PlistObject _root = PlistObject::makeDictionary();
  bool _dirty = false;
  bool _writable = true;  // false when a damaged file could not be moved aside
};

}  // namespace kite::host
