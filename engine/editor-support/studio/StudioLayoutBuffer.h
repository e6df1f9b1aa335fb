// The one gate for ".ksb" layout buffers: a buffer is verified against the
// schema before any field of it is read, each node's options against the
// table its class name selects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Data.h"

namespace kitestudio {

namespace schema {
struct StudioParseBinary;
}

// Layout files above this size are refused unread.
constexpr int64_t KT_MAX_LAYOUT_BYTES = int64_t(64) * 1024 * 1024;
// Verifier limits: table nesting and tables visited per buffer.
constexpr unsigned KT_MAX_LAYOUT_DEPTH = 128;
constexpr unsigned KT_MAX_LAYOUT_TABLES = 1000000;

// The root table of a verified buffer, or null (logged with `source`).
const schema::StudioParseBinary* verifiedLayout(const uint8_t* bytes, size_t size, const std::string& source);

// The bytes of a layout file found through the search paths; null data (logged
// with `what` and the name) when it is missing or above the size limit, which
// is refused unread. `fullPath` receives the resolved path when given.
kite::Data readLayoutFile(const std::string& fileName, const char* what, std::string* fullPath = nullptr);

// Older class names read as their current ones ("Panel" is "Layout" ...).
std::string currentClassName(const std::string& name);

}  // namespace kitestudio
