// The engine's variant value and its vector and map containers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

class Value;

typedef std::vector<Value> ValueVector;
typedef std::unordered_map<std::string, Value> ValueMap;
typedef std::unordered_map<int, Value> ValueMapIntKey;

extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

// The value under the key, or Value::Null when the map has none.
const Value& valueForKey(const ValueMap& map, const char* key);

class Value {
 public:
  static const Value Null;

  enum class Type : int32_t {
    NONE = 0,
    BYTE,
    INTEGER,
    FLOAT,
    DOUBLE,
    BOOLEAN,
    STRING,
    VECTOR,
    MAP,
    INT_KEY_MAP,
  };

  Value();
  explicit Value(unsigned char v);
  explicit Value(int v);
  explicit Value(float v);
  explicit Value(double v);
  explicit Value(bool v);
  // A null pointer gives the empty text.
  explicit Value(const char* v);
  explicit Value(const std::string& v);
  explicit Value(const ValueVector& v);
  explicit Value(const ValueMap& v);
  // Takes the map's contents over; the caller's map is left empty.
  explicit Value(ValueMap&& v);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  ~Value();

  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  Value& operator=(unsigned char v);
  Value& operator=(int v);
  Value& operator=(float v);
  Value& operator=(bool v);
  // Keeps a text literal from turning into a boolean.
  Value& operator=(const char* v);
  Value& operator=(const ValueVector& v);
  Value& operator=(const ValueMap& v);

  unsigned char asByte() const;
  int asInt() const;
  float asFloat() const;
  double asDouble() const;
  bool asBool() const;
  std::string asString() const;

  // The held container. Asked of a value holding another kind, the read-only
  // forms give the shared empty constant and the modifiable forms an empty
  // scratch container that the value does not keep; both log the misuse.
  ValueVector& asValueVector();
  const ValueVector& asValueVector() const;
  ValueMap& asValueMap();
  const ValueMap& asValueMap() const;
  const ValueMapIntKey& asIntKeyMap() const;

  Type getType() const { return _type; }
  std::string getDescription() const;

  void clear();
  void reset(Type type);

 private:
  // Scalar assignment: a different kind is cleared first.
  void becomeScalar(Type type);

  union {
    unsigned char byteVal;
    int intVal;
    float floatVal;
    double doubleVal;
    bool boolVal;
    std::string* strVal;
    ValueVector* vectorVal;
    ValueMap* mapVal;
    ValueMapIntKey* intKeyMapVal;
  } _field;
  Type _type;
};

}  // namespace kite
