// Writer of the studio's binary JSON (".ksb") for tests: lays a JSON text out
// as the reader expects it (one class per distinct member list, members in
// order, array elements without class), with the body stored or zlib'd and
// header fields that a test may override to break the file.
#pragma once

#include <cstdint>
#include <string>

#include "support/ImageFixtures.h"

namespace kite::test {

// Header fields that replace the computed ones when set (>= 0).
struct BinaryJsonHeader {
  int64_t bodySize = -1;
  int64_t compressedSize = -1;
  int64_t attributeTableOffset = -1;
  int64_t nodeTableOffset = -1;
  int64_t stringAreaOffset = -1;
};

struct BinaryJson {

  Bytes body;  // class table, attribute table, node table, string area
  uint32_t attributeTableOffset = 0;
  uint32_t nodeTableOffset = 0;
  uint32_t stringAreaOffset = 0;
  size_t nodeCount = 0;

  // Body offset of node record `index` (0 is the root; records are laid out
  // breadth first, each child array in member order).
  size_t node(size_t index) const { return nodeTableOffset + 16 * index; }
  // String-area offset of `text`, or -1 when the document does not hold it.
  int64_t stringOffset(const std::string& text) const;
  // The whole file.
  Bytes file(bool zlib = false, const BinaryJsonHeader& header = BinaryJsonHeader()) const;
};

// The layout of `json`; an empty body when the text does not parse or a
// node has more than 255 children.
BinaryJson binaryJson(const std::string& json);

}  // namespace kite::test
