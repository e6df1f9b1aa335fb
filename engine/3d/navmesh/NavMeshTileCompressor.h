// The tile codec of navigation-mesh files: layers are stored as they are,
// so a stored layer is exactly its grids (heights, areas, connections).
#pragma once

#include <DetourStatus.h>
#include <DetourTileCacheBuilder.h>

#include <cstring>

namespace kite {

class NavMeshTileCompressor : public dtTileCacheCompressor {
 public:
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    if (bufferSize < 0 || bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, size_t(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  // The mesh checks each stored layer's size as it loads.
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    if (compressedSize < 0 || compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, size_t(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

}  // namespace kite
