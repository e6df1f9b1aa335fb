/*
 * Converts JSON text into a test binary layout. rapidjson events build a tree of values that keeps
 * number texts as written; a breadth-first walk then turns each value into a 16-byte node record.
 * Objects with the same list of member keys and types share one class, and each distinct text is
 * stored once in a NUL-separated string area. The body holds the class table, the attribute table,
 * the node table and the string area, in that order, and BinaryJson keeps the offsets of the last
 * three. file prefixes an 88-byte header whose size and offset fields can be overridden.
 */
#include "support/BinaryJson.h"

#include <rapidjson/reader.h>

#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kite::test {

namespace {

// A parsed JSON value, number texts kept as written.
struct Json {
  char letter = 'N';  // N null, O false, P true, Q object, R array, S string, T number
  std::string text;
  std::string key;
  std::vector<std::unique_ptr<Json>> children;
};

struct TreeBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
  std::unique_ptr<Json> root;
  std::vector<Json*> open;
  std::string pendingKey;

  // Creates a value and attaches it: the first value becomes the root, and later ones become
  // children of the innermost open container, taking the last Key as their name when that
  // container is an object.
  Json* add(char letter, std::string text) {
    auto value = std::make_unique<Json>();
    value->letter = letter;
    value->text = std::move(text);
    Json* raw = value.get();
    if (open.empty()) {
      root = std::move(value);
    } else {
      if (open.back()->letter == 'Q') raw->key = pendingKey;
      open.back()->children.push_back(std::move(value));
    }
    return raw;
  }
  bool Null() { return add('N', "null"); }
  bool Bool(bool b) { return add(b ? 'P' : 'O', b ? "1" : "0"); }
  // With kParseNumbersAsStringsFlag, rapidjson reports numbers here, so 1.50 keeps its text
  // "1.50".
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return add('T', std::string(s, n)); }
  bool String(const char* s, rapidjson::SizeType n, bool) { return add('S', std::string(s, n)); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    pendingKey.assign(s, n);
    return true;
  }
  bool StartObject() {
    open.push_back(add('Q', ""));
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    open.pop_back();
    return true;
  }
  bool StartArray() {
    open.push_back(add('R', ""));
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    open.pop_back();
    return true;
  }
};

struct Layout {
  // One class per distinct list of (key, type letter).
  std::map<std::vector<std::pair<std::string, char>>, int> classIndex;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, char>>>> classes;
  std::map<std::string, uint32_t> strings;
  std::string stringArea;

  // Each distinct text is stored once: with "" at 0, interning "ab" returns 1 and the next new
  // text starts at 4.
  uint32_t intern(const std::string& text) {
    auto it = strings.find(text);
    if (it != strings.end()) return it->second;
    const auto offset = static_cast<uint32_t>(stringArea.size());
    stringArea += text;
    stringArea += '\0';
    strings.emplace(text, offset);
    return offset;
  }
  // Objects {"a":1,"b":"x"} and {"a":2,"b":"y"} give the same list (a,T),(b,S) and so one class,
  // named after the first object seen; member order matters.
  int classOf(const Json& object, const std::string& name) {
    std::vector<std::pair<std::string, char>> members;
    for (const auto& c : object.children) members.emplace_back(c->key, c->letter);
    auto it = classIndex.find(members);
    if (it != classIndex.end()) return it->second;
    const int index = static_cast<int>(classes.size());
    classIndex.emplace(members, index);
    classes.emplace_back(name, members);
    return index;
  }
};

}  // namespace

// Walks the string area one NUL-terminated text at a time and returns the offset of the first
// exact match, or -1 if there is none.
int64_t BinaryJson::stringOffset(const std::string& text) const {
  const size_t areaSize = body.size() - stringAreaOffset;
  const char* area = reinterpret_cast<const char*>(body.data()) + stringAreaOffset;
  for (size_t at = 0; at < areaSize; at += std::strlen(area + at) + 1)
    if (text == area + at) return static_cast<int64_t>(at);
  return -1;
}

Bytes BinaryJson::file(bool zlib, const BinaryJsonHeader& h) const {
  Bytes stored = zlib ? zlibCompress(body) : body;
  Bytes out(88, 0);
  std::memcpy(out.data(), "kite binary json test file", 26);
  // A negative override keeps the computed value; any other value replaces it, truncated to 32
  // bits.
  auto pick = [](int64_t override, uint64_t value) {
    return static_cast<uint32_t>(override >= 0 ? uint64_t(override) : value);
  };
  putLE32(out, 64, pick(h.bodySize, body.size()));
  putLE32(out, 68, pick(h.compressedSize, zlib ? stored.size() : 0));
  putLE32(out, 76, pick(h.attributeTableOffset, attributeTableOffset));
  putLE32(out, 80, pick(h.nodeTableOffset, nodeTableOffset));
  putLE32(out, 84, pick(h.stringAreaOffset, stringAreaOffset));
  out.insert(out.end(), stored.begin(), stored.end());
  return out;
}

BinaryJson binaryJson(const std::string& json) {
  BinaryJson result;
  TreeBuilder builder;
  rapidjson::Reader reader;
  rapidjson::StringStream stream(json.c_str());
  if (!reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, builder) || !builder.root)
    return result;

  Layout layout;
  // Interning "" first puts the empty text at offset 0, which containers and unnamed values use.
  layout.intern("");
  // Node records, breadth first: each entry is a value with its place.
  struct Pending {
    const Json* value;
    int ownerClass;  // class of the object holding it as a member, else -1
    int attribute;   // member index, else -1
    std::string elementName;
  };
  // Record 0 is reserved for the root; each value's children get consecutive records when the
  // value is taken off the queue, so their indexes are known before those records are filled.
  std::vector<std::array<unsigned char, 16>> records(1);
  std::deque<std::pair<size_t, Pending>> queue;
  queue.push_back({0, {builder.root.get(), -1, -1, ""}});
  while (!queue.empty()) {
    auto [index, p] = queue.front();
    queue.pop_front();
    const Json& v = *p.value;
    // The child count is stored in one byte, so a value with more than 255 children yields an
    // empty result.
    if (v.children.size() > 255) return BinaryJson();
    std::array<unsigned char, 16> rec{};
    int objectIndex = -1;
    int attributeIndex = -1;
    int ownClass = -1;
    // An object member's class is named by its key; the root or an object directly inside an array
    // is named by the elementName it inherited.
    if (v.letter == 'Q') ownClass = layout.classOf(v, p.ownerClass >= 0 ? v.key : p.elementName);
    uint32_t valueText = layout.intern(v.letter == 'Q' || v.letter == 'R' ? "" : v.text);
    uint8_t childCount = static_cast<uint8_t>(v.children.size());
    uint32_t childArray = 0;
    if (p.ownerClass >= 0) {
      objectIndex = p.ownerClass;
      attributeIndex = p.attribute;
    } else if (v.letter == 'Q') {
      objectIndex = ownClass;
    } else if (v.letter != 'R') {
      attributeIndex = 0;  // a scalar without class: its type in the count, its name by offset
      // The letter's distance from 'N' is the type code: null gives 0, string 5, number 6.
      childCount = static_cast<uint8_t>(v.letter - 'N');
      childArray = layout.intern(p.elementName);
    }
    if (!v.children.empty()) {
      // The child array is a byte offset into the node table: a root with three children puts them
      // in records 1 to 3 and stores 16.
      childArray = static_cast<uint32_t>(records.size() * 16);
      const size_t first = records.size();
      records.resize(records.size() + v.children.size());
      for (size_t i = 0; i < v.children.size(); ++i) {
        const Json* c = v.children[i].get();
        // Object members carry their class and member index; array elements carry the array's
        // name, which is its key or the name it inherited.
        if (v.letter == 'Q')
          queue.push_back({first + i, {c, ownClass, static_cast<int>(i), ""}});
        else
          queue.push_back({first + i, {c, -1, -1, p.ownerClass >= 0 ? v.key : p.elementName}});
      }
    }
    // Indexes are written as little-endian 16-bit values, so -1 becomes 0xFF 0xFF; bytes 5 to 7
    // stay zero.
    rec[0] = static_cast<unsigned char>(objectIndex & 0xFF);
    rec[1] = static_cast<unsigned char>((objectIndex >> 8) & 0xFF);
    rec[2] = static_cast<unsigned char>(attributeIndex & 0xFF);
    rec[3] = static_cast<unsigned char>((attributeIndex >> 8) & 0xFF);
    rec[4] = childCount;
    for (int i = 0; i < 4; ++i) {
      rec[8 + i] = static_cast<unsigned char>((valueText >> (8 * i)) & 0xFF);
      rec[12 + i] = static_cast<unsigned char>((childArray >> (8 * i)) & 0xFF);
    }
    records[index] = rec;
  }

  // Class table, attribute table, node table, string area.
  Bytes& body = result.body;
  // Each class takes 12 bytes: bytes 4 to 7 hold its name's string offset and bytes 8 to 11 the
  // offset of its first attribute; each attribute takes 8 bytes, with its type letter first and
  // its key offset at byte 4.
  body.assign(layout.classes.size() * 12, 0);
  Bytes attributes;
  for (size_t c = 0; c < layout.classes.size(); ++c) {
    // Class names and keys are interned here, after the walk, which is why the string area is
    // copied last.
    putLE32(body, c * 12 + 4, layout.intern(layout.classes[c].first));
    putLE32(body, c * 12 + 8, static_cast<uint32_t>(attributes.size()));
    for (const auto& [key, letter] : layout.classes[c].second) {
      const size_t at = attributes.size();
      attributes.resize(at + 8, 0);
      attributes[at] = static_cast<unsigned char>(letter);
      putLE32(attributes, at + 4, layout.intern(key));
    }
  }
  result.attributeTableOffset = static_cast<uint32_t>(body.size());
  body.insert(body.end(), attributes.begin(), attributes.end());
  result.nodeTableOffset = static_cast<uint32_t>(body.size());
  for (const auto& r : records) body.insert(body.end(), r.begin(), r.end());
  result.nodeCount = records.size();
  result.stringAreaOffset = static_cast<uint32_t>(body.size());
  body.insert(body.end(), layout.stringArea.begin(), layout.stringArea.end());
  return result;
}

}  // namespace kite::test
