#include "editor-support/studio/StudioLayoutBuffer.h"

#include "foundation/Log.h"

namespace kitestudio {

const schema::StudioParseBinary* verifiedLayout(const uint8_t* bytes, size_t size, const std::string& source) {
  if (!bytes || size == 0) {
    kite::log("layout %s: empty buffer", source.c_str());
    return nullptr;
  }
  if (static_cast<int64_t>(size) > KT_MAX_LAYOUT_BYTES) {
    kite::log("layout %s: %zu bytes, above the limit", source.c_str(), size);
    return nullptr;
  }
  flatbuffers::Verifier verifier(bytes, size, 64, 1000000);
  if (!schema::VerifyStudioParseBinaryBuffer(verifier)) {
    kite::log("layout %s: not a valid layout buffer", source.c_str());
    return nullptr;
  }
  return schema::GetStudioParseBinary(bytes);
}

}  // namespace kitestudio
