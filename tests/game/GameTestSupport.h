// What the game tests share: one writable folder for the whole binary (the
// runtime file server fixes its folder on first use) and small fixtures.
#pragma once

#include <string>

namespace gametest {

// The writable folder, ending with "/"; set as the file utilities' writable path.
const std::string& writableFolder();

// The bytes as upper-case hex pairs separated by spaces ("0A FF").
std::string hex(const std::string& bytes);

// A spine atlas of one 16 x 16 page and no regions.
inline constexpr const char* kAtlas =
    "page.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";

}  // namespace gametest
