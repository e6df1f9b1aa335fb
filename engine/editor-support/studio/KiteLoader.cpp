/*
 * Parses the studio's binary document. ReadKiteBinBuff validates the header, copies or inflates
 * the body into one malloc block, and points the root at the first node record. Node records are
 * then read in place. Every class, attribute, string or child-array lookup goes through range or
 * stringAt, which return null for anything outside the body. Failures are logged once through
 * fail, and the failing node reads as null with an empty text. walk visits nodes depth first,
 * within a depth limit and a visit budget.
 */
#include "editor-support/studio/KiteLoader.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "foundation/Log.h"
#include "foundation/ZipUtils.h"

namespace kitestudio {

namespace {

// Atomic, so the limit can be changed from a thread other than the one reading.
std::atomic<uint32_t> gMaxBodySize{64u * 1024 * 1024};

// Reads little-endian regardless of the host's byte order and of alignment.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int16_t le16s(const unsigned char* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

constexpr size_t kClassSize = 12;
constexpr size_t kAttributeSize = 8;
constexpr size_t kNodeSize = sizeof(stExpKiteNode);
constexpr int kTypeNull = 0;
constexpr int kTypeFalse = 1;
constexpr int kTypeTrue = 2;
constexpr int kTypeObject = 3;
constexpr int kTypeArray = 4;
constexpr int kTypeString = 5;
constexpr int kTypeNumber = 6;

// Records that stand for children whose array failed its check: each reads
// as a null node with no children.
stExpKiteNode gPlaceholders[255];
// Writable, so GetValue can return it as char*. Every failed read returns this same array.
char gEmptyText[1] = {0};

// The fields of a record.
struct Fields {
  // A negative value means the record has no class.
  int16_t objectIndex;
  int16_t attributeIndex;
  // A child count for objects and arrays; for a scalar with no class, this byte holds the type
  // number.
  uint8_t childCount;
  uint32_t valueOffset;
  uint32_t childArrayOffset;
};

}  // namespace

void KiteLoader::setMaxBodySize(uint32_t bytes) { gMaxBodySize = bytes; }
uint32_t KiteLoader::getMaxBodySize() { return gMaxBodySize; }

KiteLoader::~KiteLoader() { std::free(_body); }

bool KiteLoader::ReadKiteBinBuff(char* buffer, size_t length) {
  // A loader keeps its first document; later calls change nothing and still return true.
  if (_body) return true;
  if (!buffer || length < KT_HEADER_SIZE) {
    kite::log("KiteLoader: file shorter than its header (%zu bytes)", length);
    return false;
  }
  const auto* header = reinterpret_cast<const unsigned char*>(buffer);
  // The header fields are read at fixed offsets; none of them is used until the checks below pass.
  const uint32_t bodySize = le32(header + 64);
  const uint32_t compressedSize = le32(header + 68);
  const uint32_t attributeTableOffset = le32(header + 76);
  const uint32_t nodeTableOffset = le32(header + 80);
  const uint32_t stringAreaOffset = le32(header + 84);

  if (bodySize == 0 || bodySize > gMaxBodySize) {
    kite::log("KiteLoader: body size %u outside 1..%u", bodySize, getMaxBodySize());
    return false;
  }
  // A compressed size of zero means the body is stored uncompressed. Since length is at least the
  // header size here, the subtraction cannot wrap.
  const uint64_t stored = compressedSize ? compressedSize : bodySize;
  if (length - KT_HEADER_SIZE < stored) {
    kite::log("KiteLoader: file of %zu bytes cannot hold a body of %llu", length,
              static_cast<unsigned long long>(stored));
    return false;
  }
  // The node-table check needs room for a whole root record. For example, a 100-byte body accepts
  // a node table offset of at most 84.
  if (attributeTableOffset >= bodySize || stringAreaOffset >= bodySize ||
      uint64_t(nodeTableOffset) + kNodeSize > bodySize) {
    kite::log("KiteLoader: table offsets outside a body of %u bytes", bodySize);
    return false;
  }

  const auto* in = header + KT_HEADER_SIZE;
  unsigned char* body = nullptr;
  if (compressedSize) {
    // One byte over the stated size tells a longer stream from an exact one.
    ssize_t inflated = 0;
    const int err = kite::ZipUtils::inflateMemoryWithHint(
        in, compressedSize, &body, &inflated, ssize_t(bodySize) + 1, ssize_t(bodySize) + 1);
    // Any inflate error, or any length other than bodySize, rejects the file, and the partly
    // filled buffer is freed.
    if (err != 0 || inflated != ssize_t(bodySize)) {
      std::free(body);
      kite::log("KiteLoader: body does not inflate to %u bytes", bodySize);
      return false;
    }
  } else {
    body = static_cast<unsigned char*>(std::malloc(bodySize));
    if (!body) {
      kite::log("KiteLoader: out of memory for a body of %u bytes", bodySize);
      return false;
    }
    std::memcpy(body, in, bodySize);
  }
  // Loader state changes only after every check has passed, so a failed read leaves the loader
  // empty.
  _body = body;
  _bodySize = bodySize;
  _attributeTableOffset = attributeTableOffset;
  _nodeTableOffset = nodeTableOffset;
  _stringAreaOffset = stringAreaOffset;
  _root = reinterpret_cast<stExpKiteNode*>(_body + nodeTableOffset);
  // Resetting the flag lets this document log its own first failure.
  _reported = false;
  return true;
}

const unsigned char* KiteLoader::classRecord(int index) {
  // The class table starts at body offset 0, with 12 bytes per record.
  const unsigned char* record = range(uint64_t(index) * kClassSize, kClassSize);
  if (!record) fail("a class record outside the body");
  return record;
}

const unsigned char* KiteLoader::attributeRecord(const unsigned char* classRecord, int index) {
  // The word at byte 8 of a class record locates that class's run within the attribute table.
  const unsigned char* record = range(
      uint64_t(_attributeTableOffset) + le32(classRecord + 8) + uint64_t(index) * kAttributeSize,
      kAttributeSize);
  if (!record) fail("an attribute record outside the body");
  return record;
}

void KiteLoader::fail(const char* what) {
  if (_reported) return;
  _reported = true;
  kite::log("KiteLoader: %s; read as null", what);
}

unsigned char* KiteLoader::range(uint64_t offset, uint64_t size) {
  // Written so it cannot overflow. With a 100-byte body, offset 96 and size 16 fail, because 16 is
  // more than the 4 bytes left.
  if (!_body || offset > _bodySize || size > _bodySize - offset) return nullptr;
  return _body + offset;
}

char* KiteLoader::stringAt(uint32_t offset) {
  const uint64_t at = uint64_t(_stringAreaOffset) + offset;
  // memchr requires the terminator to lie inside the body, so callers never read past its end.
  if (_body && at < _bodySize && std::memchr(_body + at, 0, _bodySize - at))
    return reinterpret_cast<char*>(_body + at);
  fail("a string outside the body");
  return nullptr;
}

bool KiteLoader::isPlaceholder(const stExpKiteNode* node) const {
  // std::less gives a total order over all pointers, so comparing a body pointer with the static
  // array is well defined.
  std::less<const stExpKiteNode*> before;
  return !before(node, gPlaceholders) && before(node, gPlaceholders + 255);
}

void KiteLoader::walk(const std::function<bool(stExpKiteNode*, int)>& visit) {
  if (!_root) return;
  // The budget is the node table's record count, so a cycle of child arrays runs out of budget and
  // ends the walk.
  WalkState state{getNodeRecordCount(), false};
  walkFrom(_root, 0, state, visit);
}

bool KiteLoader::walkFrom(stExpKiteNode* node, int depth, WalkState& state,
                          const std::function<bool(stExpKiteNode*, int)>& visit) {
  if (state.budget == 0) {
    kite::log("KiteLoader: walk stopped after every record of the node table");
    return false;
  }
  --state.budget;
  // Answering false skips only this node's children; returning true lets its siblings still be
  // visited.
  if (!visit(node, depth)) return true;
  const int type = node->GetType(this);
  if (type != kTypeObject && type != kTypeArray) return true;
  const int count = node->GetChildNum();
  if (count == 0) return true;
  // Children of a node at depth 63 are not entered, so 63 is the deepest depth visited.
  if (depth + 1 >= KT_MAX_DEPTH) {
    if (!state.deepLogged) kite::log("KiteLoader: walk stopped at depth %d", KT_MAX_DEPTH);
    state.deepLogged = true;
    return true;
  }
  stExpKiteNode* children = node->GetChildArray(this);
  for (int i = 0; i < count; ++i)
    if (!walkFrom(children + i, depth + 1, state, visit)) return false;
  return true;
}

namespace {

Fields fieldsOf(const unsigned char* b) {
  // Record layout: two signed 16-bit indices at bytes 0 and 2, a count byte at byte 4, then the
  // value offset at byte 8 and the child array offset at byte 12.
  return {le16s(b), le16s(b + 2), b[4], le32(b + 8), le32(b + 12)};
}

}  // namespace

int stExpKiteNode::GetType(KiteLoader* loader) {
  if (loader->isPlaceholder(this)) return kTypeNull;
  const Fields f = fieldsOf(_bytes);
  int type = kTypeNull;
  // With both a class and an attribute, the type is the attribute's first byte counted from 'N'.
  // With only a class it is an object, with only an attribute the count byte holds the type, and
  // with neither it is an array.
  if (f.objectIndex >= 0 && f.attributeIndex >= 0) {
    const unsigned char* cls = loader->classRecord(f.objectIndex);
    const unsigned char* attr = cls ? loader->attributeRecord(cls, f.attributeIndex) : nullptr;
    if (!attr) return kTypeNull;
    type = int(attr[0]) - 'N';
  } else if (f.objectIndex >= 0) {
    if (!loader->classRecord(f.objectIndex)) return kTypeNull;
    type = kTypeObject;
  } else if (f.attributeIndex >= 0) {
    type = f.childCount;
  } else {
    type = kTypeArray;
  }
  if (type < kTypeNull || type > kTypeNumber) {
    loader->fail("a type out of range");
    return kTypeNull;
  }
  // A boolean is decided by its text: a first character '0' gives false and anything else gives
  // true, so the text 1 reads as true.
  if (type == kTypeFalse || type == kTypeTrue) {
    const char* text = loader->stringAt(f.valueOffset);
    if (!text) return kTypeNull;
    type = text[0] == '0' ? kTypeFalse : kTypeTrue;
  }
  return type;
}

const char* stExpKiteNode::GetName(KiteLoader* loader) {
  if (loader->isPlaceholder(this)) return gEmptyText;
  const Fields f = fieldsOf(_bytes);
  const char* name = nullptr;
  // When an object's own text is empty, its name falls back to the class name at byte 4 of its
  // class record.
  if (f.objectIndex >= 0) {
    const unsigned char* cls = loader->classRecord(f.objectIndex);
    if (!cls) return gEmptyText;
    if (f.attributeIndex >= 0) {
      const unsigned char* attr = loader->attributeRecord(cls, f.attributeIndex);
      if (!attr) return gEmptyText;
      name = loader->stringAt(le32(attr + 4));
    } else {
      name = loader->stringAt(f.valueOffset);
      if (name && !name[0]) name = loader->stringAt(le32(cls + 4));
    }
  } else if (f.attributeIndex >= 0) {
    name = loader->stringAt(f.childArrayOffset);
  } else {
    name = loader->stringAt(f.valueOffset);
  }
  return name ? name : gEmptyText;
}

char* stExpKiteNode::GetValue(KiteLoader* loader) {
  if (loader->isPlaceholder(this)) return gEmptyText;
  char* text = loader->stringAt(fieldsOf(_bytes).valueOffset);
  if (!text) return gEmptyText;
  // The body is left as it is: other nodes may share the text.
  if (std::strcmp(text, "null") == 0 && GetType(loader) == kTypeString) return gEmptyText;
  return text;
}

int stExpKiteNode::GetChildNum() { return _bytes[4]; }

stExpKiteNode* stExpKiteNode::GetChildArray(KiteLoader* loader) {
  // The placeholder array has 255 records, the most a count byte can state, so a caller looping to
  // the parent's GetChildNum stays inside it. The records are zero-initialised, so each one has no
  // children.
  if (loader->isPlaceholder(this)) return gPlaceholders;
  const Fields f = fieldsOf(_bytes);
  if (f.childCount == 0) return gPlaceholders;
  unsigned char* first = loader->range(uint64_t(loader->_nodeTableOffset) + f.childArrayOffset,
                                       uint64_t(f.childCount) * kNodeSize);
  if (!first) {
    loader->fail("a child array outside the body");
    return gPlaceholders;
  }
  return reinterpret_cast<stExpKiteNode*>(first);
}

}  // namespace kitestudio
