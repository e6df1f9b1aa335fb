/*
 * Reads a character map's property list through FileUtils into a CharMapFile. The image name is
 * checked to stay within the list's folder, and the image path is built relative to that folder.
 */
#include "nodes/CharMapFile.h"

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Value.h"

namespace kite {

namespace {

// Returns a reference, so a missing key needs a value that outlives the call; the function-local
// static provides it.
const Value& lookUp(const ValueMap& dictionary, const char* key) {
  static const Value none;
  auto found = dictionary.find(key);
  return found == dictionary.end() ? none : found->second;
}

}  // namespace

bool readCharMapFile(const std::string& plistFile, CharMapFile& out) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = files->fullPathForFilename(plistFile);
  const size_t slash = path.rfind('/');
  // For "fonts/a.plist" the folder is "fonts/".
  const std::string folder = (slash == std::string::npos ? path : path.substr(0, slash)) + "/";

  const ValueMap dictionary = files->getValueMapFromFile(path);
  const std::string image = lookUp(dictionary, "textureFilename").asString();
  out.itemWidth = lookUp(dictionary, "itemWidth").asInt();
  out.itemHeight = lookUp(dictionary, "itemHeight").asInt();
  out.firstChar = lookUp(dictionary, "firstChar").asInt();
  // A refusal leaves out holding the sizes just read, with imagePath unchanged.
  if (out.itemWidth < 0 || out.itemHeight < 0) {
    log("Character map %s: cells of %d x %d pixels refused", plistFile.c_str(), out.itemWidth, out.itemHeight);
    return false;
  }
  // An empty name skips the check, and imagePath becomes the folder alone.
  if (!image.empty() && !FileUtils::isContainedRelativePath(image)) {
    log("Character map %s: image \"%s\" refused: it is not inside the list's folder", plistFile.c_str(),
        image.c_str());
    return false;
  }
  out.imagePath = folder + image;
  return true;
}

}  // namespace kite
