/*
 * Gives LuaValue its value semantics. Strings, dictionaries and arrays are owned per value on the
 * heap and deep-copied by copy(). An engine object is shared instead: it is retained on copy and
 * released on destruction, together with an owned copy of its type name. release() frees whatever
 * the current type owns and resets the value to integer 0; assignment and the destructor both go
 * through it.
 */
#include "scripting/lua-bindings/manual/LuaValue.h"

#include <new>

#include "foundation/Ref.h"

namespace kite {

LuaValue LuaValue::intValue(int intValue) {
  LuaValue v;
  v._type = LuaValueTypeInt;
  v._field.intValue = intValue;
  return v;
}

LuaValue LuaValue::floatValue(float floatValue) {
  LuaValue v;
  v._type = LuaValueTypeFloat;
  v._field.floatValue = floatValue;
  return v;
}

LuaValue LuaValue::stringValue(const char* stringValue) {
  return LuaValue::stringValue(std::string(stringValue ? stringValue : ""));
}

LuaValue LuaValue::stringValue(const std::string& stringValue) {
  LuaValue v;
  v._type = LuaValueTypeString;
  v._field.stringValue = new std::string(stringValue);
  return v;
}

LuaValue LuaValue::dictValue(const LuaValueDict& dictValue) {
  LuaValue v;
  v._type = LuaValueTypeDict;
  // With nothrow a failed allocation leaves the pointer null. isNullContainer reports that case,
  // and copy() carries the null over rather than dereferencing it.
  v._field.dictValue = new (std::nothrow) LuaValueDict(dictValue);
  return v;
}

LuaValue::LuaValue(const LuaValue& rhs) { copy(rhs); }

LuaValue& LuaValue::operator=(const LuaValue& rhs) {
  if (this != &rhs) {
    release();
    copy(rhs);
  }
  return *this;
}

LuaValue::~LuaValue() { release(); }

const std::string& LuaValue::getObjectTypename() const {
  // The static empty string lets a reference be returned when no type name is held.
  static const std::string none;
  return _ktobjectType ? *_ktobjectType : none;
}

void LuaValue::copy(const LuaValue& rhs) {
  _type = rhs._type;
  // The union is copied bitwise first, then each owned pointer is replaced by a fresh copy.
  // Without that step both values would delete the same pointer.
  _field = rhs._field;
  _ktobjectType = nullptr;
  switch (_type) {
    case LuaValueTypeString:
      _field.stringValue = new std::string(*rhs._field.stringValue);
      break;
    case LuaValueTypeDict:
      if (rhs._field.dictValue) _field.dictValue = new (std::nothrow) LuaValueDict(*rhs._field.dictValue);
      break;
    case LuaValueTypeArray:
      if (rhs._field.arrayValue) _field.arrayValue = new (std::nothrow) LuaValueArray(*rhs._field.arrayValue);
      break;
    case LuaValueTypeObject:
      if (_field.ktobjectValue) _field.ktobjectValue->retain();
      if (rhs._ktobjectType) _ktobjectType = new std::string(*rhs._ktobjectType);
      break;
    default:
      break;
  }
}

void LuaValue::release() {
  switch (_type) {
    case LuaValueTypeString:
      delete _field.stringValue;
      break;
    case LuaValueTypeDict:
      delete _field.dictValue;
      break;
    case LuaValueTypeArray:
      delete _field.arrayValue;
      break;
    case LuaValueTypeObject:
      if (_field.ktobjectValue) _field.ktobjectValue->release();
      delete _ktobjectType;
      break;
    default:
      break;
  }
  // Resetting to integer 0 keeps a later release() or copy() from touching freed memory.
  _type = LuaValueTypeInt;
  _field.intValue = 0;
  _ktobjectType = nullptr;
}

}  // namespace kite
