#include "editor-support/studio/GUIReader.h"

#include <new>

namespace kitestudio {

namespace {
GUIReader* gGUIReader = nullptr;
}

GUIReader* GUIReader::getInstance() {
  if (!gGUIReader) gGUIReader = new (std::nothrow) GUIReader();
  return gGUIReader;
}

void GUIReader::destroyInstance() {
  delete gGUIReader;
  gGUIReader = nullptr;
}

std::string GUIReader::directoryOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

void GUIReader::storeFileDesignSize(const std::string& fileName, const kite::Size& size) {
  _designSizes[fileName + "width"] = kite::Value(size.width);
  _designSizes[fileName + "height"] = kite::Value(size.height);
}

kite::Size GUIReader::getFileDesignSize(const std::string& fileName) const {
  auto width = _designSizes.find(fileName + "width");
  auto height = _designSizes.find(fileName + "height");
  if (width == _designSizes.end() || height == _designSizes.end()) return kite::Size(0, 0);
  return kite::Size(width->second.asFloat(), height->second.asFloat());
}

}  // namespace kitestudio
