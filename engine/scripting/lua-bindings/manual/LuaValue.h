// A tagged value for handing nested data (tables, lists, engine objects) to Lua.
#pragma once

#include <list>
#include <map>
#include <string>

namespace kite {

class Ref;
class LuaValue;

typedef std::map<std::string, LuaValue> LuaValueDict;
typedef std::list<LuaValue> LuaValueArray;

enum LuaValueType {
  LuaValueTypeInt = 0,
  LuaValueTypeFloat,
  LuaValueTypeBoolean,
  LuaValueTypeString,
  LuaValueTypeDict,
  LuaValueTypeArray,
  LuaValueTypeObject,
};

// Which member is live depends on LuaValue::_type. The pointer members are owned by the LuaValue
// that holds them; an object is retained instead.
union LuaValueField {
  int intValue;
  float floatValue;
  bool booleanValue;
  std::string* stringValue;
  LuaValueDict* dictValue;
  LuaValueArray* arrayValue;
  Ref* ktobjectValue;
};

class LuaValue {
 public:
  static LuaValue intValue(int intValue);
  static LuaValue floatValue(float floatValue);
  static LuaValue stringValue(const char* stringValue);
  static LuaValue stringValue(const std::string& stringValue);
  static LuaValue dictValue(const LuaValueDict& dictValue);

  // A default value is the integer 0, the same state release() restores.
  LuaValue() : _type(LuaValueTypeInt) { _field.intValue = 0; }
  LuaValue(const LuaValue& rhs);
  LuaValue& operator=(const LuaValue& rhs);
  ~LuaValue();

  LuaValueType getType() const { return _type; }
  const std::string& getObjectTypename() const;
  // These accessors do not check _type, so call only the one matching getType(). The pointer
  // accessors dereference without a null test, so check isNullContainer before dictValue or
  // arrayValue.
  int intValue() const { return _field.intValue; }
  float floatValue() const { return _field.floatValue; }
  bool booleanValue() const { return _field.booleanValue; }
  const std::string& stringValue() const { return *_field.stringValue; }
  const LuaValueDict& dictValue() const { return *_field.dictValue; }
  const LuaValueArray& arrayValue() const { return *_field.arrayValue; }
  Ref* ktobjectValue() const { return _field.ktobjectValue; }
  // A dictionary or array whose allocation failed holds nothing.
  bool isNullContainer() const {
    return (_type == LuaValueTypeDict && !_field.dictValue) ||
           (_type == LuaValueTypeArray && !_field.arrayValue);
  }

 private:
  void copy(const LuaValue& rhs);
  void release();

  LuaValueField _field;
  LuaValueType _type;
  // Owned copy of the object's type name, set only for Object values and freed by release(). Null
  // means no type name is held.
  std::string* _ktobjectType = nullptr;
};

}  // namespace kite
