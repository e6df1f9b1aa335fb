// The host's platform file utilities: a resource folder stands in for the
// application bundle, the writable folder is a per-user data folder, and
// property lists are read and written through the host's XML serialiser.
#pragma once

#include <string>

#include "foundation/FileUtils.h"

namespace kite {

class FileUtilsHost : public FileUtils {
 public:
  // The folder relative names are looked up in; an absolute path. Applies to
  // the live instance too (its full-path cache is purged).
  static void setResourceFolder(const std::string& path);
  static std::string getResourceFolder();

  ~FileUtilsHost() override;

  // The explicit setting, else the game's own folder below
  // $XDG_DATA_HOME/tovarn/ (else ~/.local/share/tovarn/), created when
  // missing. That folder is named after the resource folder's Info.plist
  // "CFBundleIdentifier", else the resource folder's name, characters other
  // than letters, digits, '.', '-' and '_' turned into '_'.
  std::string getWritablePath() const override;

  ValueMap getValueMapFromFile(const std::string& filename) override;
  ValueMap getValueMapFromData(const char* filedata, int filesize) override;
  bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
  bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) override;
  bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) override;
  ValueVector getValueVectorFromFile(const std::string& filename) override;

 protected:
  friend class FileUtils;
  FileUtilsHost();

  bool isFileExistInternal(const std::string& filePath) const override;
  std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                 const std::string& filename) const override;

 private:
  std::string _bundlePath;  // ends with "/"
  std::string _gameFolder;  // the game's folder name below the user's data folder
};

}  // namespace kite
