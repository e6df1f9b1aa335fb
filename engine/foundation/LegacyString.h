// Reference-counted text object with numeric conversions.
#pragma once

#include <cstdarg>
#include <string>

#include "foundation/Clonable.h"
#include "foundation/Ref.h"

namespace kite {

class __String : public Ref, public Clonable {
 public:
  __String() = default;
  explicit __String(const char* text);
  explicit __String(const std::string& text);
  ~__String() override = default;

  static __String* create(const std::string& text);
  static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Text up to the first zero byte of the data; null for null bytes.
  static __String* createWithData(const unsigned char* bytes, size_t length);
  // The file's text through the search paths; an empty string when unreadable.
  static __String* createWithContentsOfFile(const std::string& filename);

  // Replaces the text with the formatted one, cut to 102399 bytes.
  bool initWithFormatAndValist(const char* format, va_list args);

  const char* getCString() const { return _string.c_str(); }
  size_t length() const { return _string.size(); }

  int intValue() const;
  unsigned int uintValue() const;
  float floatValue() const;
  double doubleValue() const;
  // False for the empty text, "0" and "false".
  bool boolValue() const;

  int compare(const char* text) const;
  virtual bool isEqual(const Ref* object);
  virtual void acceptVisitor(DataVisitor& visitor);
  __String* clone() const override;

  std::string _string;
};

}  // namespace kite
