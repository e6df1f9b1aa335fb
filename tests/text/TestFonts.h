// The system font the text tests draw with.
#pragma once

#include <string>

#include "platform/host/SystemFont.h"

namespace kite::test {

// The path of DejaVu Sans (fonts-dejavu-core); empty when it is missing.
inline const std::string& dejaVuSans() {
  static const std::string path = host::SystemFont::findFontFile("DejaVu Sans");
  return path;
}

}  // namespace kite::test
