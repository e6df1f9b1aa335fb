/*
 * Value is a tagged union: the scalar kinds sit inline in _field, while string, vector and both
 * map kinds are heap objects that the value owns and that clear frees. reset swaps the kind and
 * allocates an empty container for the heap kinds. Every assignment copies the source payload
 * before calling reset, because the source may live inside this value. The as* readers convert
 * between the scalar kinds. The container accessors hand back a shared empty constant or a
 * thread-local scratch container for a wrong kind, and log the misuse. getDescription renders
 * nested containers recursively, one tab per level.
 */
#include "foundation/Value.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace kite {

// Shared empty containers that the read-only accessors return when the value holds another kind.
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

// The returned reference stays valid only as long as that map element does.
const Value& valueForKey(const ValueMap& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? Value::Null : it->second;
}

namespace {

std::string fixedText(double v, int digits) {
  std::ostringstream out;
  // The classic locale keeps '.' as the decimal point whatever the global locale is.
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(digits) << v;
  return out.str();
}

std::string tabs(int depth) { return std::string(static_cast<size_t>(depth), '\t'); }

std::string visit(const Value& v, int depth);

// Lets visitContainer take the Value from either a vector element or a map pair.
const Value& element(const Value& v) { return v; }
template <class Key>
const Value& element(const std::pair<const Key, Value>& e) { return e.second; }

template <class Container, class KeyText>
std::string visitContainer(const Container& items, int depth, const char* open, const char* close,
                           KeyText keyText) {
  std::string ret;
  // A nested container starts on a new line after its key. The top level does not, because
  // getDescription adds that newline itself.
  if (depth > 0) ret += "\n";
  ret += tabs(depth) + open + "\n";
  size_t index = 0;
  for (const auto& item : items) {
    // index numbers vector slots. The map lambdas ignore it and print the key, in the unordered
    // map's own iteration order.
    ret += tabs(depth + 1) + keyText(item, index++) + ": " + visit(element(item), depth + 1);
  }
  ret += tabs(depth) + close + "\n";
  return ret;
}

std::string visit(const Value& v, int depth) {
  switch (v.getType()) {
    case Value::Type::VECTOR:
      return visitContainer(v.asValueVector(), depth, "[", "]",
                            [](const Value&, size_t i) { return std::to_string(i); });
    case Value::Type::MAP:
      return visitContainer(v.asValueMap(), depth, "{", "}",
                            [](const ValueMap::value_type& e, size_t) { return e.first; });
    case Value::Type::INT_KEY_MAP:
      return visitContainer(v.asIntKeyMap(), depth, "{", "}", [](const ValueMapIntKey::value_type& e, size_t) {
        return std::to_string(e.first);
      });
    default:
      // Scalars print through asString, so a NONE value prints as an empty line.
      return v.asString() + "\n";
  }
}

// Handed out for a modifiable container the value does not hold.
template <class Container>
Container& emptyScratch() {
  // There is one scratch container per thread and container type. It is cleared on every hand-out,
  // so anything written through an earlier reference is gone at the next wrong-kind call on that
  // thread.
  static thread_local Container scratch;
  scratch.clear();
  return scratch;
}

void logWrongKind(const char* asked, Value::Type held) {
  log("Value: %s asked of a value of kind %d", asked, static_cast<int>(held));
}

}  // namespace

// Zeroing the whole union means a fresh value reads 0 in every scalar form and holds no stray
// pointer for clear to free.
Value::Value() : _type(Type::NONE) { memset(&_field, 0, sizeof(_field)); }

Value::Value(unsigned char v) : Value() { *this = v; }
Value::Value(int v) : Value() { *this = v; }
Value::Value(float v) : Value() { *this = v; }
// There is no operator=(double), so the kind and field are set directly.
Value::Value(double v) : Value() {
  _type = Type::DOUBLE;
  _field.doubleVal = v;
}
Value::Value(bool v) : Value() { *this = v; }
Value::Value(const char* v) : Value() { *this = v; }
Value::Value(const std::string& v) : Value() {
  reset(Type::STRING);
  *_field.strVal = v;
}
Value::Value(const ValueVector& v) : Value() { *this = v; }
Value::Value(const ValueMap& v) : Value() { *this = v; }
// Clearing makes sure the caller's map is empty, which a moved-from map alone does not promise.
Value::Value(ValueMap&& v) : Value() {
  reset(Type::MAP);
  *_field.mapVal = std::move(v);
  v.clear();
}

// Both start from the NONE state set up by the delegated constructor and then reuse assignment.
Value::Value(const Value& other) : Value() { *this = other; }
Value::Value(Value&& other) noexcept : Value() { *this = std::move(other); }
Value::~Value() { clear(); }

// The source may live inside this value, so its payload is copied out before
// reset can free anything.
Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  switch (other._type) {
    case Type::STRING: {
      std::string copy(*other._field.strVal);
      reset(Type::STRING);
      *_field.strVal = std::move(copy);
      break;
    }
    // Vector and map go through their own assignment operators, which also copy before resetting.
    case Type::VECTOR: *this = *other._field.vectorVal; break;
    case Type::MAP: *this = *other._field.mapVal; break;
    case Type::INT_KEY_MAP: {
      ValueMapIntKey copy(*other._field.intKeyMapVal);
      reset(Type::INT_KEY_MAP);
      *_field.intKeyMapVal = std::move(copy);
      break;
    }
    default: {
      // Scalars and NONE copy the union whole. reset to a scalar kind only clears the old payload,
      // so nothing is allocated.
      auto field = other._field;
      reset(other._type);
      _field = field;
      break;
    }
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  // The payload is taken before clear, so a move from something this value owns, such as an
  // element of its own vector, is not freed first. Other is left NONE so its destructor frees
  // nothing.
  auto field = other._field;
  Type type = other._type;
  memset(&other._field, 0, sizeof(other._field));
  other._type = Type::NONE;
  clear();
  _field = field;
  _type = type;
  return *this;
}

void Value::becomeScalar(Type type) {
  // The same kind keeps the slot to be overwritten; a different kind frees any heap payload first.
  if (_type != type) {
    clear();
    _type = type;
  }
}

Value& Value::operator=(unsigned char v) {
  becomeScalar(Type::BYTE);
  _field.byteVal = v;
  return *this;
}

Value& Value::operator=(int v) {
  becomeScalar(Type::INTEGER);
  _field.intVal = v;
  return *this;
}

Value& Value::operator=(float v) {
  becomeScalar(Type::FLOAT);
  _field.floatVal = v;
  return *this;
}

Value& Value::operator=(bool v) {
  becomeScalar(Type::BOOLEAN);
  _field.boolVal = v;
  return *this;
}

Value& Value::operator=(const char* v) {
  // The text is copied before reset in case v points into this value's own string.
  std::string copy(v ? v : "");
  reset(Type::STRING);
  *_field.strVal = std::move(copy);
  return *this;
}

Value& Value::operator=(const ValueVector& v) {
  ValueVector copy(v);
  reset(Type::VECTOR);
  *_field.vectorVal = std::move(copy);
  return *this;
}

Value& Value::operator=(const ValueMap& v) {
  ValueMap copy(v);
  reset(Type::MAP);
  *_field.mapVal = std::move(copy);
  return *this;
}

// Wider kinds narrow to a byte by wrapping modulo 256, e.g. 300 gives 44 and -1 gives 255. Float
// and double saturate at the int32 range first.
unsigned char Value::asByte() const {
  switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<unsigned char>(_field.intVal);
    case Type::FLOAT: return static_cast<unsigned char>(utils::truncateToInt32(_field.floatVal));
    case Type::DOUBLE: return static_cast<unsigned char>(utils::truncateToInt32(_field.doubleVal));
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    // Text is read as atoi would, e.g. "12abc" gives 12, then wraps to a byte.
    case Type::STRING: return static_cast<unsigned char>(utils::textToInt32(_field.strVal->c_str()));
    default: return 0;
  }
}

int Value::asInt() const {
  switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::FLOAT: return utils::truncateToInt32(_field.floatVal);
    case Type::DOUBLE: return utils::truncateToInt32(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return utils::textToInt32(_field.strVal->c_str());
    default: return 0;
  }
}

float Value::asFloat() const {
  // FLOAT returns as stored, without a trip through double. Other kinds narrow asDouble's result.
  if (_type == Type::FLOAT) return _field.floatVal;
  return static_cast<float>(asDouble());
}

double Value::asDouble() const {
  switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    // Text keeps at most seven decimals, as utils::atof reads it.
    case Type::STRING: return utils::atof(_field.strVal->c_str());
    default: return 0.0;
  }
}

bool Value::asBool() const {
  switch (_type) {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // Only the exact texts "0" and "false" are false, so "", "False" and " 0" all count as true.
    case Type::STRING: return *_field.strVal != "0" && *_field.strVal != "false";
    default: return false;
  }
}

std::string Value::asString() const {
  switch (_type) {
    // A byte renders as the single character with that code, not as a number, e.g. 65 gives "A".
    case Type::BYTE: return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER: return std::to_string(_field.intVal);
    // Fixed notation with 7 digits for float and 16 for double, e.g. 1.5f gives "1.5000000".
    case Type::FLOAT: return fixedText(_field.floatVal, 7);
    case Type::DOUBLE: return fixedText(_field.doubleVal, 16);
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    case Type::STRING: return *_field.strVal;
    default: return std::string();
  }
}

ValueVector& Value::asValueVector() {
  if (_type == Type::VECTOR) return *_field.vectorVal;
  // Logs the kind that was asked for and the numeric Type that is held.
  logWrongKind("a vector", _type);
  return emptyScratch<ValueVector>();
}

const ValueVector& Value::asValueVector() const {
  if (_type == Type::VECTOR) return *_field.vectorVal;
  logWrongKind("a vector", _type);
  return ValueVectorNull;
}

ValueMap& Value::asValueMap() {
  if (_type == Type::MAP) return *_field.mapVal;
  logWrongKind("a map", _type);
  return emptyScratch<ValueMap>();
}

const ValueMap& Value::asValueMap() const {
  if (_type == Type::MAP) return *_field.mapVal;
  logWrongKind("a map", _type);
  return ValueMapNull;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
  if (_type == Type::INT_KEY_MAP) return *_field.intKeyMapVal;
  logWrongKind("an integer-keyed map", _type);
  return ValueMapIntKeyNull;
}

// The leading newline puts the top-level bracket on its own line in a log message.
std::string Value::getDescription() const { return "\n" + visit(*this, 0); }

void Value::clear() {
  // Only the four heap kinds own memory. Clearing leaves NONE and a zeroed union, so a second
  // clear frees nothing.
  switch (_type) {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
  }
  memset(&_field, 0, sizeof(_field));
  _type = Type::NONE;
}

void Value::reset(Type type) {
  // For the same kind, reset returns at once without clearing, so reset(STRING) on a string keeps
  // its text; callers overwrite it right after.
  if (_type == type) return;
  clear();
  // Heap kinds get a fresh empty container; scalar kinds keep the field zeroed by clear.
  switch (type) {
    case Type::STRING: _field.strVal = new std::string(); break;
    case Type::VECTOR: _field.vectorVal = new ValueVector(); break;
    case Type::MAP: _field.mapVal = new ValueMap(); break;
    case Type::INT_KEY_MAP: _field.intKeyMapVal = new ValueMapIntKey(); break;
    default: break;
  }
  _type = type;
}

}  // namespace kite
