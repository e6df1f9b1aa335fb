// What the game tests share: one writable folder for the whole binary (the
// runtime file server fixes its folder on first use).
#pragma once

#include <string>

namespace gametest {

// The writable folder, ending with "/"; set as the file utilities' writable path.
const std::string& writableFolder();

}  // namespace gametest
