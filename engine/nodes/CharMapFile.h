// The property list describing a character map: its image (beside the list),
// the cell size in pixels and the character of the first cell.
#pragma once

#include <string>

namespace kite {

struct CharMapFile {
  std::string imagePath;  // the list's folder followed by "textureFilename"
  int itemWidth = 0;
  int itemHeight = 0;
  int firstChar = 0;
};

// False, with a log line, when the image name would leave the list's folder
// or a cell size is negative.
// Missing keys read as 0 or an empty name.
bool readCharMapFile(const std::string& plistFile, CharMapFile& out);

}  // namespace kite
