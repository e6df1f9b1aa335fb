/*
 * Parses JSON text by recursive descent into a tree of Json nodes. Each node links its first child
 * and its next sibling, and object members carry their key in name. parseValue dispatches on the
 * first character to the string, number, literal and container readers, and containers call back
 * into it one level deeper, failing past kMaxDepth. Every failure records the offending position
 * in a file-wide pointer that Json_create resets and Json_getError returns. A failed parse frees
 * the partial tree, and lookups search one level of children.
 */
#include "editor-support/spine/Json.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "editor-support/spine/Extension.h"

namespace {

// Shared by every parse and reset by each Json_create call, so it must be read before the next
// parse starts.
const char* g_errorPosition = nullptr;

// Deep nesting is refused rather than recursing without bound.
constexpr int kMaxDepth = 512;

// Treats every byte up to 32, control characters included, as white space; a null pointer passes
// through, so a failed step can be chained into skip.
const char* skip(const char* in) {
  while (in && *in && static_cast<unsigned char>(*in) <= 32) ++in;
  return in;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to four hexadecimal digits after a "\u"; stops at the first other character.
const char* readHex4(const char* in, unsigned* code) {
  *code = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexValue(*in);
    if (digit < 0) break;
    *code = (*code << 4) | static_cast<unsigned>(digit);
    ++in;
  }
  return in;
}

char* writeUtf8(char* out, unsigned code) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

const char* parseValue(Json* item, const char* value, int depth);

const char* parseString(Json* item, const char* str) {
  if (*str != '"') {
    g_errorPosition = str;
    return nullptr;
  }
  // Every escape yields no more bytes than its text holds, so this count is enough.
  size_t length = 0;
  const char* ptr = str + 1;
  while (*ptr && *ptr != '"') {
    if (*ptr == '\\' && ptr[1]) ++ptr;
    ++ptr;
    ++length;
  }
  char* out = SP_MALLOC(char, length + 1);
  if (!out) return nullptr;
  char* write = out;
  ptr = str + 1;
  while (*ptr && *ptr != '"') {
    if (*ptr != '\\') {
      *write++ = *ptr++;
      continue;
    }
    ++ptr;
    switch (*ptr) {
      // A backslash at the very end of the text writes nothing, and the loop ends on the
      // terminating zero.
      case 0: break;
      case 'b': *write++ = '\b'; ++ptr; break;
      case 'f': *write++ = '\f'; ++ptr; break;
      case 'n': *write++ = '\n'; ++ptr; break;
      case 'r': *write++ = '\r'; ++ptr; break;
      case 't': *write++ = '\t'; ++ptr; break;
      case 'u': {
        unsigned code;
        ptr = readHex4(ptr + 1, &code);
        if (code >= 0xDC00 && code <= 0xDFFF) break;
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (ptr[0] != '\\' || ptr[1] != 'u') break;
          unsigned low;
          ptr = readHex4(ptr + 2, &low);
          if (low < 0xDC00 || low > 0xDFFF) break;
          code = 0x10000 + (((code & 0x3FF) << 10) | (low & 0x3FF));
        }
        if (code == 0) break;
        write = writeUtf8(write, code);
        break;
      }
      // Any other escaped character, such as a quote, backslash or slash, is stored as itself.
      default: *write++ = *ptr++; break;
    }
  }
  *write = 0;
  // Without a closing quote the string runs to the end of the text, and parsing continues from
  // there.
  if (*ptr == '"') ++ptr;
  item->type = Json_String;
  item->valueString = out;
  return ptr;
}

const char* parseNumber(Json* item, const char* num) {
  char* end = nullptr;
  const float value = std::strtof(num, &end);
  if (end == num) {
    g_errorPosition = num;
    return nullptr;
  }
  // valueInt truncates toward zero: 3.9 gives 3, -3.9 gives -3 and 1e10 gives INT32_MAX. The
  // literal 2147483647.0f rounds to 2^31 in float, so the >= test also catches that value, which
  // the cast could not hold.
  item->valueFloat = value;
  // Truncation toward zero, kept inside the 32-bit range.
  if (std::isnan(value))
    item->valueInt = 0;
  else if (value >= 2147483647.0f)
    item->valueInt = INT32_MAX;
  else if (value <= -2147483648.0f)
    item->valueInt = INT32_MIN;
  else
    item->valueInt = static_cast<int32_t>(value);
  item->type = Json_Number;
  return end;
}

const char* parseElement(Json* child, const char* value, int depth) {
  return skip(parseValue(child, skip(value), depth + 1));
}

const char* parseMember(Json* child, const char* value, int depth) {
  value = skip(parseString(child, skip(value)));
  if (!value) return nullptr;
  // The key is parsed as a string and then moved to name, which leaves valueString null for the
  // member's own value to set.
  child->name = child->valueString;
  child->valueString = nullptr;
  if (*value != ':') {
    g_errorPosition = value;
    return nullptr;
  }
  return skip(parseValue(child, skip(value + 1), depth + 1));
}

// An array or object: elements separated by commas up to the closing bracket.
const char* parseContainer(Json* item, const char* value, int depth, int32_t type, char close,
                           const char* (*element)(Json*, const char*, int)) {
  item->type = type;
  value = skip(value + 1);
  if (*value == close) return value + 1;
  // Each child is linked into the list before its element is parsed, so after a failure the
  // partial node is still reachable from the root and Json_dispose frees it. size counts only the
  // elements that parsed.
  Json** link = &item->child;
  for (;;) {
    Json* child = SP_NEW(Json);
    if (!child) return nullptr;
    *link = child;
    link = &child->next;
    value = element(child, value, depth);
    if (!value) return nullptr;
    ++item->size;
    // After a comma another element is required, so "[1,]" fails when parseValue meets the ']'.
    if (*value != ',') break;
    ++value;
  }
  if (*value == close) return value + 1;
  g_errorPosition = value;
  return nullptr;
}

const char* parseValue(Json* item, const char* value, int depth) {
  if (!value) return nullptr;
  // Depth grows by one per container level through parseElement and parseMember; the root starts
  // at 0.
  if (depth > kMaxDepth) {
    g_errorPosition = value;
    return nullptr;
  }
  switch (*value) {
    case 'n':
      // Only the literal's own letters are checked. In "[nullx]" the null is accepted, and then
      // the array fails on the x.
      if (!std::strncmp(value + 1, "ull", 3)) {
        item->type = Json_NULL;
        return value + 4;
      }
      break;
    case 'f':
      if (!std::strncmp(value + 1, "alse", 4)) {
        item->type = Json_False;
        return value + 5;
      }
      break;
    case 't':
      if (!std::strncmp(value + 1, "rue", 3)) {
        item->type = Json_True;
        // true also sets valueInt to 1, while false keeps the 0 zero-filled by SP_NEW, so
        // Json_getInt reads them as 1 and 0.
        item->valueInt = 1;
        return value + 4;
      }
      break;
    case '"': return parseString(item, value);
    case '[': return parseContainer(item, value, depth, Json_Array, ']', parseElement);
    case '{': return parseContainer(item, value, depth, Json_Object, '}', parseMember);
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      return parseNumber(item, value);
    default: break;
  }
  g_errorPosition = value;
  return nullptr;
}

}  // namespace

Json* Json_create(const char* text) {
  g_errorPosition = nullptr;
  if (!text) return nullptr;
  // SP_NEW zero-fills, so every field the parser does not set starts as null or zero.
  Json* root = SP_NEW(Json);
  if (!root) return nullptr;
  // Text after the root value is not examined, so "1 2" yields the number 1.
  if (!parseValue(root, skip(text), 0)) {
    Json_dispose(root);
    return nullptr;
  }
  return root;
}

void Json_dispose(Json* node) {
  // Siblings iteratively, children recursively (depth is bounded by the parser).
  while (node) {
    Json* next = node->next;
    if (node->child) Json_dispose(node->child);
    SP_FREE(node->valueString);
    SP_FREE(node->name);
    SP_FREE(node);
    node = next;
  }
}

Json* Json_getItem(Json* object, const char* name) {
  if (!object) return nullptr;
  for (Json* child = object->child; child; child = child->next) {
    // A null name matches the first child without a name, such as the first array element. A named
    // child never matches a null name, and a null-named child never matches a given name.
    if (!name || !child->name) {
      if (!name && !child->name) return child;
      continue;
    }
    if (strcasecmp(child->name, name) == 0) return child;
  }
  return nullptr;
}

const char* Json_getString(Json* object, const char* name, const char* defaultValue) {
  Json* item = Json_getItem(object, name);
  if (!item) return defaultValue;
  // A member that is found but is not a string yields null, not the default.
  return item->type == Json_String ? item->valueString : nullptr;
}

float Json_getFloat(Json* object, const char* name, float defaultValue) {
  Json* item = Json_getItem(object, name);
  // Any item type is accepted: true reads as 0.0 here and as 1 from Json_getInt, and a string
  // member reads as 0 because its numeric fields stay zero.
  return item ? item->valueFloat : defaultValue;
}

int32_t Json_getInt(Json* object, const char* name, int32_t defaultValue) {
  Json* item = Json_getItem(object, name);
  return item ? item->valueInt : defaultValue;
}

const char* Json_getError() { return g_errorPosition; }
