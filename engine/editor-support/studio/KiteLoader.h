// Reader of the studio's binary JSON (".ksb"): an 88-byte header, then a
// body (stored or zlib) holding a class table, an attribute table, a table
// of 16-byte node records and a string area. Every offset a node leads to is
// checked against the body when it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kitestudio {

class KiteLoader;

// One record of the node table, used in place inside the loader's body.
// Types are RapidJSON's numbers: 0 null, 1 false, 2 true, 3 object, 4 array,
// 5 string, 6 number. A record that fails a check answers type null, an
// empty text and no children (one log line per document).
struct stExpKiteNode {
  int GetType(KiteLoader* loader);
  const char* GetName(KiteLoader* loader);
  // The value text; a string whose text is "null" reads as empty.
  char* GetValue(KiteLoader* loader);
  // For a scalar without class this is its type number, not a count.
  int GetChildNum();
  // GetChildNum() records; never null.
  stExpKiteNode* GetChildArray(KiteLoader* loader);

 private:
  friend class KiteLoader;
  unsigned char _bytes[16];
};
static_assert(sizeof(stExpKiteNode) == 16, "node records are 16 bytes");

class KiteLoader {
 public:
  static constexpr size_t KT_HEADER_SIZE = 88;
  static constexpr int KT_MAX_DEPTH = 64;

  // Largest body accepted (64 MiB unless set).
  static void setMaxBodySize(uint32_t bytes);
  static uint32_t getMaxBodySize();

  KiteLoader() = default;
  ~KiteLoader();
  KiteLoader(const KiteLoader&) = delete;
  KiteLoader& operator=(const KiteLoader&) = delete;

  // Reads a whole file of `length` bytes. A loader that holds a document
  // keeps it and answers true. False, with a log line, for a short file, a
  // body over the limit, a stream that does not inflate to exactly the
  // stated size, or table offsets outside the body.
  bool ReadKiteBinBuff(char* buffer, size_t length);
  // Null until a read succeeds.
  stExpKiteNode* GetRootNode() const { return _root; }
  // Records the node table can hold (0 before a read): the visit budget of
  // any walk over the document, so a child array pointing back cannot make
  // a walk run longer than the table is large.
  uint32_t getNodeRecordCount() const { return _root ? (_bodySize - _nodeTableOffset) / 16 : 0; }

  // Depth first, parents first; `visit` answers whether to enter the node's
  // children. Stops below KT_MAX_DEPTH and after as many visits as the node
  // table has records (a child array may point back at its own node).
  void walk(const std::function<bool(stExpKiteNode* node, int depth)>& visit);

 private:
  friend struct stExpKiteNode;

  // The string at `offset` in the string area, or null (logged) when it
  // does not end inside the body.
  char* stringAt(uint32_t offset);
  // Records of the class table and of a class's attribute run; null (logged)
  // when outside the body.
  const unsigned char* classRecord(int index);
  const unsigned char* attributeRecord(const unsigned char* classRecord, int index);
  // The body range [offset, offset + size), or null when outside.
  unsigned char* range(uint64_t offset, uint64_t size);
  void fail(const char* what);
  bool isPlaceholder(const stExpKiteNode* node) const;
  struct WalkState {
    uint64_t budget;
    bool deepLogged;
  };
  bool walkFrom(stExpKiteNode* node, int depth, WalkState& state,
                const std::function<bool(stExpKiteNode*, int)>& visit);

  stExpKiteNode* _root = nullptr;
  unsigned char* _body = nullptr;
  uint32_t _bodySize = 0;
  uint32_t _attributeTableOffset = 0;
  uint32_t _nodeTableOffset = 0;
  uint32_t _stringAreaOffset = 0;
  bool _reported = false;
};

}  // namespace kitestudio
