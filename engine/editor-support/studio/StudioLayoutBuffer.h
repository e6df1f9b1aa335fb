// The one gate for ".ksb" layout buffers: a buffer is verified against the
// schema before any field of it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor-support/studio/StudioLayout_generated.h"

namespace kitestudio {

// Layout files above this size are refused unread.
constexpr int64_t KT_MAX_LAYOUT_BYTES = int64_t(64) * 1024 * 1024;

// The root table of a verified buffer, or null (logged with `source`).
const schema::StudioParseBinary* verifiedLayout(const uint8_t* bytes, size_t size, const std::string& source);

}  // namespace kitestudio
