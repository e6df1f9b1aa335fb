// Stand-in for the phone's property-list services: a small object tree of the
// property-list kinds, read from and written to the XML form over tinyxml2.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kite::host {

struct PlistObject {
  enum class Kind { STRING, BOOLEAN, INTEGER, REAL, DATE, DATA, DICTIONARY, ARRAY };

  Kind kind = Kind::STRING;
  std::string text;     // string, date (as written) or data bytes
  bool boolean = false;
  int64_t integer = 0;  // unsigned values past 63 bits keep their bit pattern
  double real = 0.0;
  std::vector<std::pair<std::string, PlistObject>> entries;  // dictionary, in file order
  std::vector<PlistObject> items;                            // array

  // Dictionary lookup; null when absent or when this is not a dictionary.
  const PlistObject* find(const std::string& key) const;
  // Sets a dictionary entry, replacing one with the same key.
  void set(const std::string& key, PlistObject value);
  bool erase(const std::string& key);

  static PlistObject makeString(std::string s);
  static PlistObject makeBool(bool b);
  static PlistObject makeInteger(int64_t i);
  static PlistObject makeReal(double d);
  static PlistObject makeData(const unsigned char* bytes, size_t size);
  static PlistObject makeDictionary();
  static PlistObject makeArray();
};

// Parses the XML form. False (and out untouched) when the text is not a
// well-formed property list; problem then says where and what ("line 3:
// mismatched element"). Elements of unknown kinds are left out and the rest
// read; problem then names the first of them.
bool parsePropertyList(const char* bytes, size_t length, PlistObject& out, std::string* problem = nullptr);
// The XML form of a tree, which parsePropertyList reads back as the same
// tree. False (out untouched) when a string, key or date holds what XML
// cannot (a zero byte, bytes that are not UTF-8); refused then names it by
// its key path ("scores[2].name", items counted from 0).
bool serializePropertyList(const PlistObject& root, std::string& out, std::string* refused = nullptr);
// True when the text can be written as a string or key.
bool isStorableText(const std::string& text);

bool isValidUtf8(const std::string& s);

// The data element's text (the engine has a decoder only).
std::string base64Encode(const unsigned char* bytes, size_t size);

}  // namespace kite::host
