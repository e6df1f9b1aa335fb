/*
 * Implements the reference-counted text object. The factories build an autoreleased instance
 * around a std::string, and one of them fills it by printf-style formatting into a temporary heap
 * buffer. The numeric getters parse the stored text again on every call. isEqual and compare work
 * on the text, and clone returns a new autoreleased copy.
 */
#include "foundation/LegacyString.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace kite {

namespace {
constexpr size_t kFormatBufferSize = 100 * 1024;
}

__String::__String(const char* text) : _string(text ? text : "") {}
__String::__String(const std::string& text) : _string(text) {}

__String* __String::create(const std::string& text) {
  // nothrow new returns null when allocation fails, so every factory built on create may return
  // null.
  auto* ret = new (std::nothrow) __String(text);
  if (ret) ret->autorelease();
  return ret;
}

__String* __String::createWithFormat(const char* format, ...) {
  __String* ret = create("");
  if (!ret) return nullptr;
  va_list args;
  va_start(args, format);
  ret->initWithFormatAndValist(format, args);
  va_end(args);
  return ret;
}

__String* __String::createWithData(const unsigned char* bytes, size_t length) {
  if (!bytes) return nullptr;
  const char* text = reinterpret_cast<const char*>(bytes);
  // strnlen stops at the first zero byte or after length bytes, so the data needs no terminator;
  // bytes {'a','b',0,'c'} with length 4 give "ab".
  return create(std::string(text, strnlen(text, length)));
}

__String* __String::createWithContentsOfFile(const std::string& filename) {
  FileUtils* fu = FileUtils::getInstance();
  return create(fu ? fu->getStringFromFile(filename) : std::string());
}

bool __String::initWithFormatAndValist(const char* format, va_list args) {
  if (!format) {
    log("__String: null format");
    return false;
  }
  char* buf = static_cast<char*>(malloc(kFormatBufferSize));
  if (!buf) return false;
  vsnprintf(buf, kFormatBufferSize, format, args);
  _string = buf;
  free(buf);
  return true;
}

int __String::intValue() const { return utils::textToInt32(_string.c_str()); }

// A negative parse result wraps around, so "-1" gives the largest unsigned int.
unsigned int __String::uintValue() const { return static_cast<unsigned int>(intValue()); }

float __String::floatValue() const { return static_cast<float>(doubleValue()); }

double __String::doubleValue() const { return _string.empty() ? 0.0 : utils::atof(_string.c_str()); }

bool __String::boolValue() const { return !_string.empty() && _string != "0" && _string != "false"; }

// A null argument compares as the empty text.
int __String::compare(const char* text) const { return strcmp(_string.c_str(), text ? text : ""); }

bool __String::isEqual(const Ref* object) {
  const auto* other = dynamic_cast<const __String*>(object);
  return other && other->_string == _string;
}

void __String::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }

__String* __String::clone() const { return create(_string); }

}  // namespace kite
