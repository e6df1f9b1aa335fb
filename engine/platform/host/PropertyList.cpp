/*
 * Reads and writes XML property lists through an in-memory PlistObject tree. parsePropertyList
 * parses the bytes with tinyxml2, unwraps an optional plist root and builds the tree recursively
 * in readObject; it refuses malformed known elements and leaves out unknown ones, reporting the
 * first. serializePropertyList walks the tree with writeObject, escaping text so that reading
 * gives it back, and names the key path of any string XML cannot hold. Dictionaries keep their
 * entries as key and value pairs in insertion order and are searched linearly. Base64 encoding and
 * UTF-8 validation back the data and text paths.
 */
#include "platform/host/PropertyList.h"

#include <tinyxml2.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Base64.h"

namespace kite::host {

// The search is linear over entries. Any kind but a dictionary gives null.
const PlistObject* PlistObject::find(const std::string& key) const {
  if (kind != Kind::DICTIONARY) return nullptr;
  for (const auto& e : entries)
    if (e.first == key) return &e.second;
  return nullptr;
}

// An existing key keeps its position and gets the new value; otherwise the pair is appended.
// Either way each key appears once and first-insertion order is kept.
void PlistObject::set(const std::string& key, PlistObject value) {
  for (auto& e : entries) {
    if (e.first == key) {
      e.second = std::move(value);
      return;
    }
  }
  entries.emplace_back(key, std::move(value));
}

// Only the first match is removed. Because set keeps keys unique, that match is the only one.
bool PlistObject::erase(const std::string& key) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->first == key) {
      entries.erase(it);
      return true;
    }
  }
  return false;
}

PlistObject PlistObject::makeString(std::string s) {
  PlistObject o;
  o.kind = Kind::STRING;
  o.text = std::move(s);
  return o;
}
PlistObject PlistObject::makeBool(bool b) {
  PlistObject o;
  o.kind = Kind::BOOLEAN;
  o.boolean = b;
  return o;
}
PlistObject PlistObject::makeInteger(int64_t i) {
  PlistObject o;
  o.kind = Kind::INTEGER;
  o.integer = i;
  return o;
}
PlistObject PlistObject::makeReal(double d) {
  PlistObject o;
  o.kind = Kind::REAL;
  o.real = d;
  return o;
}
PlistObject PlistObject::makeData(const unsigned char* bytes, size_t size) {
  PlistObject o;
  o.kind = Kind::DATA;
  // Null bytes or a zero size give an empty DATA object.
  if (bytes && size) o.text.assign(reinterpret_cast<const char*>(bytes), size);
  return o;
}
PlistObject PlistObject::makeDictionary() {
  PlistObject o;
  o.kind = Kind::DICTIONARY;
  return o;
}
PlistObject PlistObject::makeArray() {
  PlistObject o;
  o.kind = Kind::ARRAY;
  return o;
}

// ---- Base64 ----

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

// Each full group of three bytes becomes four characters. A tail of two bytes becomes three
// characters and "=", and a tail of one byte becomes two characters and "==". For example, "Ma" is
// 0x4D6100, which encodes as "TWE=". The reserve is the exact output length.
std::string base64Encode(const unsigned char* bytes, size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < size) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < size) v |= uint32_t(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += (i + 1 < size) ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Rejects stray continuation bytes, lead bytes from 0xF8 up, truncated sequences, overlong forms,
// values above 0x10FFFF and surrogates. For example, C0 80 decodes to 0, which is below the
// two-byte minimum of 0x80, so it is refused.
bool isValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Indexed by sequence length: each entry is the smallest code point that length may encode.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// ---- Reading ----

namespace {

const char* textOf(const tinyxml2::XMLElement* e) {
  const char* t = e->GetText();
  return t ? t : "";
}

// XML whitespace is skipped on both sides. A leading '-' goes through strtoll; anything else goes
// through strtoull and is cast, so 18446744073709551615 reads as -1. Values out of either
// function's range set errno and are refused.
bool parseInteger(const char* s, int64_t& out) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
  if (!*s) return false;
  char* end = nullptr;
  errno = 0;
  if (*s == '-') {
    long long v = strtoll(s, &end, 10);
    if (errno || end == s) return false;
    out = v;
  } else {
    unsigned long long v = strtoull(s, &end, 10);
    if (errno || end == s) return false;
    out = static_cast<int64_t>(v);
  }
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  return *end == '\0';
}

// strtod also accepts "nan", "inf" and "infinity" with an optional sign, so the spellings
// writeObject uses read back.
bool parseReal(const char* s, double& out) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
  if (!*s) return false;
  char* end = nullptr;
  out = strtod(s, &end);
  if (end == s) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  return *end == '\0';
}

// Where a read went wrong: the first error, or the elements left out.
struct ReadReport {
  // Only the first refusal is kept here; refuse never overwrites it.
  std::string error;     // refuses the text
  std::string leftOut;   // the first element left out
  // Counts every element left out, while leftOut describes only the first.
  size_t leftOutCount = 0;
};

std::string at(const tinyxml2::XMLElement* e) { return "line " + std::to_string(e->GetLineNum()) + ": "; }

enum class Read { VALUE, LEFT_OUT, FAILED };

// Returns FAILED so callers can return its result directly.
Read refuse(ReadReport& report, const tinyxml2::XMLElement* e, const std::string& what) {
  if (report.error.empty()) report.error = at(e) + what;
  return Read::FAILED;
}

bool isKnownElement(const char* name) {
  static const char* const known[] = {"string", "true", "false", "integer", "real", "date", "data", "array", "dict"};
  for (const char* k : known)
    if (strcmp(name, k) == 0) return true;
  return false;
}

// An element of an unknown kind is left out (its key is absent, an array
// item is dropped) and the rest of the text is read; malformed known
// elements refuse the whole text. tinyxml2 bounds the nesting depth.
Read readObject(const tinyxml2::XMLElement* e, PlistObject& out, ReadReport& report) {
  const char* name = e->Name();
  if (!isKnownElement(name)) {
    // Only the first element left out gets a description; the count goes on for the rest.
    if (report.leftOutCount++ == 0) report.leftOut = at(e) + "unknown element <" + name + "> left out";
    return Read::LEFT_OUT;
  }
  if (strcmp(name, "string") == 0) {
    out = PlistObject::makeString(textOf(e));
  } else if (strcmp(name, "true") == 0) {
    out = PlistObject::makeBool(true);
  } else if (strcmp(name, "false") == 0) {
    out = PlistObject::makeBool(false);
  } else if (strcmp(name, "integer") == 0) {
    int64_t v = 0;
    if (!parseInteger(textOf(e), v)) return refuse(report, e, "<integer> is not a whole number");
    out = PlistObject::makeInteger(v);
  } else if (strcmp(name, "real") == 0) {
    double v = 0;
    if (!parseReal(textOf(e), v)) return refuse(report, e, "<real> is not a number");
    out = PlistObject::makeReal(v);
  } else if (strcmp(name, "date") == 0) {
    out = PlistObject();
    out.kind = PlistObject::Kind::DATE;
    out.text = textOf(e);
  } else if (strcmp(name, "data") == 0) {
    const char* t = textOf(e);
    size_t n = strlen(t);
    // The buffer leaves room for the decoded size: for example, "TWE=" has n = 4 and gets 4 bytes,
    // and written comes back as 2.
    std::string bytes(n * 3 / 4 + 1, '\0');
    unsigned int written = 0;
    if (_base64Decode(reinterpret_cast<const unsigned char*>(t), static_cast<unsigned int>(n),
                      reinterpret_cast<unsigned char*>(&bytes[0]), &written) != 0)
      return refuse(report, e, "<data> is not Base64");
    bytes.resize(written);
    out = PlistObject();
    out.kind = PlistObject::Kind::DATA;
    out.text = std::move(bytes);
  } else if (strcmp(name, "array") == 0) {
    out = PlistObject::makeArray();
    for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      PlistObject item;
      const Read r = readObject(c, item, report);
      if (r == Read::FAILED) return r;
      // Items left out are dropped, and the items that remain keep their order.
      if (r == Read::VALUE) out.items.push_back(std::move(item));
    }
  } else {  // dict
    out = PlistObject::makeDictionary();
    for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      // The children are walked in pairs: a key, then its value element.
      if (strcmp(c->Name(), "key") != 0)
        return refuse(report, c, std::string("<") + c->Name() + "> in a <dict> where a <key> belongs");
      auto* v = c->NextSiblingElement();
      if (!v) return refuse(report, c, "<key> without a value");
      PlistObject value;
      const Read r = readObject(v, value, report);
      if (r == Read::FAILED) return r;
      // A repeated key keeps its first position and takes the later value. An empty key element
      // gives the key "".
      if (r == Read::VALUE) out.set(textOf(c), std::move(value));
      // Stepping onto the value makes the loop's NextSiblingElement land on the next key.
      c = v;
    }
  }
  return Read::VALUE;
}

// tinyxml2's error name as words: XML_ERROR_MISMATCHED_ELEMENT as "mismatched element".
std::string describeXmlError(const tinyxml2::XMLDocument& doc) {
  std::string name = doc.ErrorName();
  // The rfind at position 0 tests for the prefix only.
  if (name.rfind("XML_ERROR_", 0) == 0) name = name.substr(10);
  for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return "line " + std::to_string(doc.ErrorLineNum()) + ": " + name;
}

}  // namespace

bool parsePropertyList(const char* bytes, size_t length, PlistObject& out, std::string* problem) {
  // On success problem may still be set, and then it holds the note about elements left out. out
  // is changed only on success.
  if (problem) problem->clear();
  if (!bytes || length == 0) {
    if (problem) *problem = "it is empty";
    return false;
  }
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(bytes, length) != tinyxml2::XML_SUCCESS) {
    if (problem) *problem = describeXmlError(doc);
    return false;
  }
  ReadReport report;
  const tinyxml2::XMLElement* root = doc.RootElement();
  PlistObject result;
  bool ok = false;
  // With no root element there is no line to name, so the message has no prefix.
  if (!root) {
    report.error = "no element";
  } else if (strcmp(root->Name(), "plist") == 0 &&
             (!root->FirstChildElement() || root->FirstChildElement()->NextSiblingElement())) {
    refuse(report, root, "<plist> must hold exactly one value");
  } else {
    if (strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    // An unknown root is refused rather than left out, since nothing would remain to return.
    if (!isKnownElement(root->Name()))
      refuse(report, root, std::string("<") + root->Name() + "> is not a property-list value");
    else
      ok = readObject(root, result, report) == Read::VALUE;
  }
  if (!ok) {
    if (problem) *problem = report.error;
    return false;
  }
  if (problem && report.leftOutCount) {
    *problem = report.leftOut;
    if (report.leftOutCount > 1) *problem += " (and " + std::to_string(report.leftOutCount - 1) + " more)";
  }
  out = std::move(result);
  return true;
}

// ---- Writing ----

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Writes s so that the reader gives it back unchanged: markup characters as
// entities; carriage returns (the reader turns them into line feeds), other
// control characters and the blanks of an all-blank text (the reader drops
// those) as character references. False when XML cannot hold s at all.
bool escapeInto(std::string& out, const std::string& s) {
  // Text with a NUL or invalid UTF-8 is refused, because a NUL cannot appear in XML even as a
  // reference.
  if (!isStorableText(s)) return false;
  bool allBlank = true;
  for (char c : s) allBlank = allBlank && isXmlSpace(c);
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        // For example, "a\rb" is written as "a&#13;b", and "  " as "&#32;&#32;". Tab and line feed
        // stay literal unless the whole text is blank.
        if (allBlank || u == '\r' || (u < 0x20 && c != '\t' && c != '\n'))
          out += "&#" + std::to_string(u) + ";";
        else
          out += c;
    }
  }
  return true;
}

// A key as it may appear in a log line: bytes outside printable ASCII as \xNN.
std::string printable(const std::string& key) {
  std::string out;
  char buf[8];
  for (char c : key) {
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped too, so an "\x" in the output always means an escaped byte: "\"
    // becomes "\x5c".
    if (u >= 0x20 && u < 0x7f && c != '\\') {
      out += c;
    } else {
      snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    }
  }
  return out;
}

// A key path as scripts write one: "deep.list[1].name".
std::string joinKeyPath(const std::string& head, const std::string& rest) {
  // For example, ("deep", "list[1].name") gives "deep.list[1].name", ("[1]", "name") gives
  // "[1].name", and an empty rest gives head alone.
  if (rest.empty() || rest[0] == '[') return head + rest;
  return head + "." + rest;
}

// On failure where names the refused string: its key path, array items as [n].
bool writeObject(std::string& out, const PlistObject& o, int depth, std::string& where) {
  // One tab per level. Closing tags of arrays and dictionaries reuse the opening indent.
  std::string indent(static_cast<size_t>(depth), '\t');
  out += indent;
  char buf[64];
  switch (o.kind) {
    case PlistObject::Kind::STRING:
      out += "<string>";
      // On failure out holds a partial document. serializePropertyList discards it, because it
      // writes into its own local string.
      if (!escapeInto(out, o.text)) return false;
      out += "</string>\n";
      break;
    case PlistObject::Kind::BOOLEAN:
      out += o.boolean ? "<true/>\n" : "<false/>\n";
      break;
    case PlistObject::Kind::INTEGER:
      snprintf(buf, sizeof buf, "<integer>%" PRId64 "</integer>\n", o.integer);
      out += buf;
      break;
    case PlistObject::Kind::REAL:
      if (std::isnan(o.real))
        out += "<real>nan</real>\n";
      else if (std::isinf(o.real))
        out += o.real > 0 ? "<real>+infinity</real>\n" : "<real>-infinity</real>\n";
      else {
        // Seventeen significant digits give back the same double on reading: 0.1 is written as
        // 0.10000000000000001.
        snprintf(buf, sizeof buf, "<real>%.17g</real>\n", o.real);
        out += buf;
      }
      break;
    case PlistObject::Kind::DATE:
      out += "<date>";
      // The date text is written as stored, without checking its form.
      if (!escapeInto(out, o.text)) return false;
      out += "</date>\n";
      break;
    case PlistObject::Kind::DATA:
      out += "<data>";
      out += base64Encode(reinterpret_cast<const unsigned char*>(o.text.data()), o.text.size());
      out += "</data>\n";
      break;
    case PlistObject::Kind::ARRAY:
      if (o.items.empty()) {
        out += "<array/>\n";
        break;
      }
      out += "<array>\n";
      for (size_t i = 0; i < o.items.size(); ++i) {
        // The path is built from the innermost level outward. For a string refused at items[2] of
        // "list" inside "deep", the result is "[2]", then "list[2]", then "deep.list[2]".
        if (!writeObject(out, o.items[i], depth + 1, where)) {
          where = joinKeyPath("[" + std::to_string(i) + "]", where);
          return false;
        }
      }
      out += indent + "</array>\n";
      break;
    case PlistObject::Kind::DICTIONARY:
      if (o.entries.empty()) {
        out += "<dict/>\n";
        break;
      }
      out += "<dict>\n";
      for (const auto& e : o.entries) {
        out += indent + "\t<key>";
        // A key that cannot be stored is reported by its own path, written through printable.
        bool written = escapeInto(out, e.first);
        if (written) {
          out += "</key>\n";
          written = writeObject(out, e.second, depth + 1, where);
        }
        if (!written) {
          where = joinKeyPath(printable(e.first), where);
          return false;
        }
      }
      out += indent + "</dict>\n";
      break;
  }
  return true;
}

}  // namespace

bool isStorableText(const std::string& text) {
  return text.find('\0') == std::string::npos && isValidUtf8(text);
}

// out is changed only on success. A refused root string leaves refused empty, since there is no
// key path to name.
bool serializePropertyList(const PlistObject& root, std::string& out, std::string* refused) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  std::string where;
  if (!writeObject(xml, root, 0, where)) {
    if (refused) *refused = where;
    return false;
  }
  xml += "</plist>\n";
  out = std::move(xml);
  return true;
}

}  // namespace kite::host
