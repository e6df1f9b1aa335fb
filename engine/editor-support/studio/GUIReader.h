// The older UI file reader's shared state that widget readers consult while a
// file loads: the directory of that file and the design size of each file.
#pragma once

#include <string>

#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"

namespace kitestudio {

class GUIReader : public kite::Ref {
 public:
  static GUIReader* getInstance();
  static void destroyInstance();

  // The directory prefix of `fileName`: up to and including its last "/",
  // "" without one.
  static std::string directoryOf(const std::string& fileName);

  const std::string& getFilePath() const { return _filePath; }
  void setFilePath(const std::string& path) { _filePath = path; }

  // Keys `fileName` + "width" and `fileName` + "height".
  void storeFileDesignSize(const std::string& fileName, const kite::Size& size);
  // The stored size, or (0, 0) when none was stored.
  kite::Size getFileDesignSize(const std::string& fileName) const;
  const kite::ValueMap& getDesignSizes() const { return _designSizes; }

 private:
  GUIReader() = default;
  ~GUIReader() override = default;

  std::string _filePath;
  kite::ValueMap _designSizes;
};

}  // namespace kitestudio
