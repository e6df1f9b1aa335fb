/*
 * Parses a text properties format into a tree of namespaces holding name/value pairs and ${NAME}
 * variables. Every reader shares one Data buffer and one cursor pointer. A nested namespace built
 * on them reads up to its closing brace, and then its parent carries on from there.
 * createNonRefCounted loads a file and resolves "name id : parentId" inheritance. It then picks
 * the namespace path after '#' and detaches the text. Lookups go through getString, which follows
 * variables up the parent chain. The next-item cursors are reset by rewind.
 */
#include "foundation/Properties.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"

namespace kite {

namespace {

// Cursor value meaning "before the first item"; getNextProperty and getNextNamespace turn it into
// index 0.
constexpr size_t kEnd = static_cast<size_t>(-1);

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool startsWith(const std::string& s, const char* prefix) {
  return s.compare(0, strlen(prefix), prefix) == 0;
}

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "${NAME}" gives NAME.
bool variableName(const std::string& s, std::string* name) {
  // At least four characters, so "${}" is rejected and "${A}" gives "A".
  if (s.size() < 4 || s[0] != '$' || s[1] != '{' || s.back() != '}') return false;
  if (name) *name = s.substr(2, s.size() - 3);
  return true;
}

bool isVariable(const char* str, char* outName, size_t outSize) {
  size_t len = strlen(str);
  if (len > 3 && str[0] == '$' && str[1] == '{' && str[len - 1] == '}') {
    // Names longer than outSize - 1 are cut: with a 256-byte buffer a 300-character name keeps its
    // first 255 characters.
    size_t n = std::min(len - 3, outSize - 1);
    memcpy(outName, str + 2, n);
    outName[n] = '\0';
    return true;
  }
  return false;
}

}  // namespace

Properties::Properties() : _propertiesItr(kEnd), _namespacesItr(kEnd) {}

// Shares the source's text buffer and cursor pointers, deep-copies the directory path and
// children, and resets both cursors. Variables are not among the copied members.
Properties::Properties(const Properties& copy)
    : _dataIdx(copy._dataIdx),
      _data(copy._data),
      _namespace(copy._namespace),
      _id(copy._id),
      _parentID(copy._parentID),
      _properties(copy._properties),
      _propertiesItr(kEnd),
      _namespacesItr(kEnd),
      _parent(copy._parent) {
  setDirectoryPathInternal(copy._dirPath);
  // The copied children belong to this copy (their originals' parent may go).
  for (const Properties* child : copy._namespaces) {
    auto* c = new Properties(*child);
    c->_parent = this;
    _namespaces.push_back(c);
  }
  rewind();
}

// Reads the whole text from the shared cursor as the top-level namespace.
Properties::Properties(Data* data, ssize_t* dataIdx)
    : _dataIdx(dataIdx), _data(data), _propertiesItr(kEnd), _namespacesItr(kEnd) {
  readProperties();
  rewind();
}

Properties::Properties(Data* data, ssize_t* dataIdx, const std::string& name, const char* id,
                       const char* parentID, Properties* parent)
    : _dataIdx(dataIdx),
      _data(data),
      _namespace(name),
      _propertiesItr(kEnd),
      _namespacesItr(kEnd),
      _parent(parent) {
  // A null id or parent id leaves the string empty.
  if (id) _id = id;
  if (parentID) _parentID = parentID;
  readProperties();
  rewind();
}

Properties::~Properties() {
  delete _dirPath;
  // Script values of a namespace go with it.
  for (Properties* child : _namespaces) {
    ScriptEngineManager::sendObjectGone(child);
    delete child;
  }
  delete _variables;
}

Properties* Properties::createNonRefCounted(const std::string& url) {
  if (url.empty()) {
    log("Attempting to create a Properties object from an empty URL!");
    return nullptr;
  }
  // "a.props#x/y" loads "a.props" and then selects child "x", then its child "y". rfind uses the
  // last '#', and empty segments are skipped, so "x//y" gives the same path.
  std::string fileString = url;
  std::vector<std::string> namespacePath;
  size_t hash = url.rfind('#');
  if (hash != std::string::npos) {
    fileString = url.substr(0, hash);
    std::string path = url.substr(hash + 1);
    size_t start = 0;
    while (start <= path.size() && !path.empty()) {
      size_t slash = path.find('/', start);
      std::string element = path.substr(start, slash == std::string::npos ? std::string::npos
                                                                          : slash - start);
      if (!element.empty()) namespacePath.push_back(element);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }

  FileUtils* fu = FileUtils::getInstance();
  // Without a FileUtils instance the text is empty and the root has no content.
  Data data = fu ? fu->getDataFromFile(fileString) : Data();
  ssize_t dataIdx = 0;
  // Data and the cursor are locals; the tree only reads through them here, and the pointers are
  // cleared before returning.
  Properties* properties = new Properties(&data, &dataIdx);
  // The inheritance budget scales with the size of the text.
  if (!properties->resolveInheritance(size_t(data.getSize()))) {
    log("Properties: the inheritance in %s forms a cycle or grows too large", fileString.c_str());
    delete properties;
    return nullptr;
  }

  Properties* selected = properties;
  for (const auto& id : namespacePath) {
    Properties* found = nullptr;
    for (Properties* child : selected->_namespaces) {
      // Path segments are matched against namespace ids, not namespace names.
      if (child->_id == id) {
        found = child;
        break;
      }
    }
    if (!found) {
      log("Failed to load properties from url '%s'.", url.c_str());
      delete properties;
      return nullptr;
    }
    selected = found;
  }

  if (selected != properties) {
    // The selection is cloned so that deleting the whole tree does not take it along.
    Properties* p = selected->clone();
    delete properties;
    properties = p;
  }
  properties->setDirectoryPath("");
  // The text is gone once this returns.
  properties->_data = nullptr;
  properties->_dataIdx = nullptr;
  return properties;
}

int Properties::depth() const {
  int d = 0;
  // The root has depth 0, each enclosing namespace adds one.
  for (const Properties* p = _parent; p; p = p->_parent) ++d;
  return d;
}

void Properties::readProperties() {
  if (!_data || !_dataIdx) return;
  // A namespace nested more than KT_MAX_NAMESPACE_DEPTH levels reads nothing.
  if (depth() > KT_MAX_NAMESPACE_DEPTH) {
    log("Properties: namespaces nested deeper than %d are not read", KT_MAX_NAMESPACE_DEPTH);
    return;
  }
  // readLine stops after 2047 bytes, so a longer line is parsed as two lines.
  char lineBuf[2048];
  bool comment = false;
  while (true) {
    // Blank lines and leading blanks are skipped, so every test below sees text starting at its
    // first non-blank byte.
    skipWhiteSpace();
    if (eof()) break;
    if (!readLine(lineBuf, 2048)) break;
    std::string line = lineBuf;

    if (comment) {
      std::string t = trim(line);
      if (startsWith(t, "*/") || endsWith(t, "*/")) comment = false;
      continue;
    }
    if (startsWith(line, "/*")) {
      // A block comment that closes on its own line ends there.
      if (line.find("*/", 2) == std::string::npos) comment = true;
      continue;
    }
    // Only whole-line comments are recognised; a "//" after a value stays part of the value.
    if (startsWith(line, "//")) continue;

    // The name runs up to the next '=' and the value is the rest: "a = b = c" gives name "a" and
    // value "b = c".
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
      size_t nameStart = line.find_first_not_of('=');
      // Returning ends this namespace's reading at this line.
      if (nameStart == std::string::npos) return;  // only "=" signs
      size_t nameEnd = line.find('=', nameStart);
      if (nameEnd == std::string::npos || nameEnd + 1 >= line.size()) return;  // no value
      std::string name = trim(line.substr(nameStart, nameEnd - nameStart));
      std::string value = trim(line.substr(nameEnd + 1));
      std::string variable;
      // "${NAME} = value" defines a variable instead of adding a property.
      if (variableName(name, &variable))
        setVariable(variable.c_str(), value.c_str());
      else
        _properties.emplace_back(name, value);
      continue;
    }

    // A namespace header, a namespace end or a property without "=".
    size_t nameStart = line.find_first_not_of(" \t\n{");
    if (nameStart == std::string::npos) return;
    size_t nameEnd = line.find_first_of(" \t\n{", nameStart);
    std::string name = line.substr(nameStart, nameEnd == std::string::npos ? std::string::npos
                                                                           : nameEnd - nameStart);
    // A line starting with '}' closes this namespace; returning hands the shared cursor back to
    // the enclosing reader.
    if (name[0] == '}') return;

    std::string id;
    std::string parentID;
    bool hasId = false;
    // "material box : base {" gives name "material", id "box" and parent id "base". The id stops
    // at ':' or '{', and the parent id stops at '{'.
    if (nameEnd != std::string::npos) {
      size_t idStart = line.find_first_not_of(":{", nameEnd + 1);
      if (idStart != std::string::npos) {
        size_t idEnd = line.find_first_of(":{", idStart);
        id = trim(line.substr(idStart, idEnd == std::string::npos ? std::string::npos
                                                                  : idEnd - idStart));
        hasId = true;
        if (idEnd != std::string::npos && line[idEnd] == ':') {
          size_t pStart = line.find_first_not_of('{', idEnd + 1);
          if (pStart != std::string::npos) {
            size_t pEnd = line.find('{', pStart);
            parentID = trim(line.substr(pStart, pEnd == std::string::npos ? std::string::npos
                                                                          : pEnd - pStart));
          }
        }
      }
    }

    std::string trimmedLine = trim(line);
    // A '{' on the header line opens a namespace that reads the following lines.
    if (line.find('{') != std::string::npos) {
      if (!trimmedLine.empty() && trimmedLine.back() == '}') {
        // Opens and closes on this line: an empty namespace.
        auto* space = new Properties(nullptr, nullptr, name, id.c_str(), parentID.c_str(), this);
        _namespaces.push_back(space);
      } else {
        _namespaces.push_back(
            new Properties(_data, _dataIdx, name, id.c_str(), parentID.c_str(), this));
      }
    } else {
      // Otherwise the brace may sit on the next line: blanks are skipped, and a '{' there is
      // consumed before the namespace reads.
      skipWhiteSpace();
      if (!eof() && _data->getBytes()[*_dataIdx] == '{') {
        seekFromCurrent(1);
        _namespaces.push_back(
            new Properties(_data, _dataIdx, name, id.c_str(), parentID.c_str(), this));
      } else {
        // Otherwise "enabled true" is a property named "enabled" with value "true"; a single word
        // gets an empty value.
        _properties.emplace_back(name, hasId ? id : std::string());
      }
    }
  }
}

// Missing data or a missing cursor count as the end.
bool Properties::eof() const { return !_data || !_dataIdx || *_dataIdx >= _data->getSize(); }

void Properties::skipWhiteSpace() {
  while (!eof() && isBlank(static_cast<char>(_data->getBytes()[*_dataIdx]))) ++(*_dataIdx);
}

// Consumes the '\n' without storing it. A '\r' before it is kept, and trim removes it from names
// and values later.
char* Properties::readLine(char* output, int num) {
  if (eof()) return nullptr;
  const unsigned char* bytes = _data->getBytes();
  int n = 0;
  while (n < num - 1 && !eof()) {
    char c = static_cast<char>(bytes[*_dataIdx]);
    ++(*_dataIdx);
    if (c == '\n') break;
    output[n++] = c;
  }
  output[n] = '\0';
  // A zero byte ends the text of the line early.
  return output;
}

bool Properties::seekFromCurrent(int offset) {
  if (!_dataIdx || !_data) return false;
  ssize_t next = *_dataIdx + offset;
  // The target may equal the size, which puts the cursor at the end of the text.
  if (next < 0 || next > _data->getSize()) return false;
  *_dataIdx = next;
  return true;
}

const char* Properties::getNamespace() const { return _namespace.c_str(); }
const char* Properties::getId() const { return _id.c_str(); }

const char* Properties::getNextProperty() {
  // After rewind the first call gives item 0. Past the last item it returns null and goes back to
  // kEnd, so the next call starts over.
  _propertiesItr = _propertiesItr == kEnd ? 0 : _propertiesItr + 1;
  if (_propertiesItr >= _properties.size()) {
    _propertiesItr = kEnd;
    return nullptr;
  }
  return _properties[_propertiesItr].name.c_str();
}

Properties* Properties::getNextNamespace() {
  // Same cursor rules as getNextProperty, over the child namespaces.
  _namespacesItr = _namespacesItr == kEnd ? 0 : _namespacesItr + 1;
  if (_namespacesItr >= _namespaces.size()) {
    _namespacesItr = kEnd;
    return nullptr;
  }
  return _namespaces[_namespacesItr];
}

void Properties::rewind() {
  _propertiesItr = kEnd;
  _namespacesItr = kEnd;
}

// Checks each child, then searches that child's descendants, before moving on to the next child,
// so the first match in that order wins. searchNames compares namespace names instead of ids.
Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const {
  if (!id) return nullptr;
  for (Properties* p : _namespaces) {
    if ((searchNames ? p->_namespace : p->_id) == id) return p;
    if (recurse) {
      if (Properties* found = p->getNamespace(id, searchNames, true)) return found;
    }
  }
  return nullptr;
}

bool Properties::exists(const char* name) const {
  if (!name) return false;
  for (const auto& p : _properties)
    if (p.name == name) return true;
  return false;
}

// An optional '-', then a digit, then digits with at most one '.': "-1.5" and "1." pass, while
// ".5" and "1e3" do not.
static bool isStringNumeric(const char* str) {
  if (*str == '-') ++str;
  if (!isdigit(static_cast<unsigned char>(*str))) return false;
  ++str;
  bool decimal = false;
  while (*str) {
    if (!isdigit(static_cast<unsigned char>(*str))) {
      if (*str == '.' && !decimal) {
        decimal = true;
      } else {
        return false;
      }
    }
    ++str;
  }
  return true;
}

Properties::Type Properties::getType(const char* name) const {
  const char* value = getString(name);
  if (!value) return Properties::NONE;
  int commaCount = 0;
  // Commas are counted anywhere, so "a,b" is VECTOR2 even though it is not numeric; "1,2,3" is
  // VECTOR3.
  for (const char* p = value; *p; ++p)
    if (*p == ',') ++commaCount;
  switch (commaCount) {
    case 0: return isStringNumeric(value) ? Properties::NUMBER : Properties::STRING;
    case 1: return Properties::VECTOR2;
    case 2: return Properties::VECTOR3;
    case 3: return Properties::VECTOR4;
    case 15: return Properties::MATRIX;
    default: return Properties::STRING;
  }
}

const char* Properties::getString(const char* name, const char* defaultValue) const {
  char variable[256];
  const char* value = nullptr;
  if (name) {
    // A name written as "${X}" reads variable X directly.
    if (isVariable(name, variable, sizeof variable)) return getVariable(variable, defaultValue);
    for (const auto& p : _properties) {
      if (p.name == name) {
        value = p.value.c_str();
        break;
      }
    }
  } else if (_propertiesItr != kEnd && _propertiesItr < _properties.size()) {
    value = _properties[_propertiesItr].value.c_str();
  }
  if (value) {
    // A value "${X}" is replaced by variable X's raw value, with no further expansion. A missing
    // variable gives defaultValue.
    if (isVariable(value, variable, sizeof variable)) return getVariable(variable, defaultValue);
    return value;
  }
  return defaultValue;
}

// A null value is stored as "". An existing name is overwritten and a new one is appended. A null
// name writes at the cursor and fails when no property is current.
bool Properties::setString(const char* name, const char* value) {
  const char* v = value ? value : "";
  if (name) {
    for (auto& p : _properties) {
      if (p.name == name) {
        p.value = v;
        return true;
      }
    }
    _properties.emplace_back(name, v);
    return true;
  }
  if (_propertiesItr == kEnd || _propertiesItr >= _properties.size()) return false;
  _properties[_propertiesItr].value = v;
  return true;
}

bool Properties::getBool(const char* name, bool defaultValue) const {
  const char* valueString = getString(name);
  // Only the exact text "true" is true; a present value such as "yes" gives false, and
  // defaultValue applies only when the property is absent.
  if (valueString) return strcmp(valueString, "true") == 0;
  return defaultValue;
}

int Properties::getInt(const char* name) const {
  const char* valueString = getString(name);
  int value = 0;
  // sscanf takes the leading integer, so "12abc" gives 12; anything unreadable gives 0.
  if (valueString && sscanf(valueString, "%d", &value) == 1) return value;
  return 0;
}

float Properties::getFloat(const char* name) const {
  const char* valueString = getString(name);
  float value = 0;
  if (valueString && sscanf(valueString, "%f", &value) == 1) return value;
  return 0.0f;
}

long Properties::getLong(const char* name) const {
  const char* valueString = getString(name);
  long value = 0;
  if (valueString && sscanf(valueString, "%ld", &value) == 1) return value;
  return 0L;
}

bool Properties::getMat4(const char* name, Mat4* out) const {
  if (!out) return false;
  const char* valueString = getString(name);
  if (valueString) {
    float m[16];
    // All 16 comma-separated floats must scan, and they are copied into out->m in the order
    // written. Any failure leaves out as the identity.
    int scanned = sscanf(valueString, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0],
                         &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10],
                         &m[11], &m[12], &m[13], &m[14], &m[15]);
    if (scanned == 16) {
      memcpy(out->m, m, sizeof m);
      return true;
    }
  }
  *out = Mat4::IDENTITY;
  return false;
}

bool Properties::getVec2(const char* name, Vec2* out) const { return parseVec2(getString(name), out); }
bool Properties::getVec3(const char* name, Vec3* out) const { return parseVec3(getString(name), out); }
bool Properties::getVec4(const char* name, Vec4* out) const { return parseVec4(getString(name), out); }

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const {
  return parseAxisAngle(getString(name), out);
}

bool Properties::getColor(const char* name, Vec3* out) const { return parseColor(getString(name), out); }
bool Properties::getColor(const char* name, Vec4* out) const { return parseColor(getString(name), out); }

// The parse helpers accept a null output and write zeros to out on failure.
bool Properties::parseVec2(const char* str, Vec2* out) {
  float x = 0, y = 0;
  if (str && sscanf(str, "%f,%f", &x, &y) == 2) {
    if (out) out->set(x, y);
    return true;
  }
  if (out) out->set(0.0f, 0.0f);
  return false;
}

bool Properties::parseVec3(const char* str, Vec3* out) {
  float x = 0, y = 0, z = 0;
  if (str && sscanf(str, "%f,%f,%f", &x, &y, &z) == 3) {
    if (out) out->set(x, y, z);
    return true;
  }
  if (out) out->set(0.0f, 0.0f, 0.0f);
  return false;
}

bool Properties::parseVec4(const char* str, Vec4* out) {
  float x = 0, y = 0, z = 0, w = 0;
  if (str && sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &w) == 4) {
    if (out) out->set(x, y, z, w);
    return true;
  }
  if (out) out->set(0.0f, 0.0f, 0.0f, 0.0f);
  return false;
}

bool Properties::parseAxisAngle(const char* str, Quaternion* out) {
  float x = 0, y = 0, z = 0, theta = 0;
  if (str && sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &theta) == 4) {
    // The angle is in degrees, and the factor (pi / 180) turns it into radians.
    if (out) *out = Quaternion(Vec3(x, y, z), theta * 0.017453292f);
    return true;
  }
  // On failure out gets Quaternion(0, 0, 0, 1).
  if (out) *out = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
  return false;
}

bool Properties::parseColor(const char* str, Vec3* out) {
  // Exactly seven characters, '#' and six read as hex. sscanf stops at the first non-hex
  // character, so "#12zzzz" still reads 0x12.
  if (str && strlen(str) == 7 && str[0] == '#') {
    unsigned int color;
    if (sscanf(str + 1, "%x", &color) == 1) {
      if (out) *out = Vec3::fromColor(color);
      return true;
    }
  }
  if (out) out->set(0.0f, 0.0f, 0.0f);
  return false;
}

bool Properties::parseColor(const char* str, Vec4* out) {
  // Exactly nine characters: '#' and eight read as hex.
  if (str && strlen(str) == 9 && str[0] == '#') {
    unsigned int color;
    if (sscanf(str + 1, "%x", &color) == 1) {
      if (out) *out = Vec4::fromColor(color);
      return true;
    }
  }
  if (out) out->set(0.0f, 0.0f, 0.0f, 0.0f);
  return false;
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const {
  if (!name) return defaultValue;
  // Looks in this namespace first and then in each enclosing one, so the nearest definition wins.
  for (const Properties* current = this; current; current = current->_parent) {
    if (current->_variables) {
      for (const auto& v : *current->_variables)
        if (v.name == name) return v.value.c_str();
    }
  }
  return defaultValue;
}

void Properties::setVariable(const char* name, const char* value) {
  if (!name) return;
  Property* prop = nullptr;
  // The outermost existing definition is the one updated.
  for (Properties* current = this; current; current = current->_parent) {
    if (current->_variables) {
      for (auto& v : *current->_variables)
        if (v.name == name) prop = &v;
    }
  }
  if (prop) {
    prop->value = value ? value : "";
    return;
  }
  // A new variable lives in this namespace. Setting one that an enclosing namespace already
  // defines changes it there, and sibling namespaces see the new value.
  if (!_variables) _variables = new std::vector<Property>();
  _variables->emplace_back(name, value ? value : "");
}

void Properties::setDirectoryPath(const std::string* path) { setDirectoryPathInternal(path); }
void Properties::setDirectoryPath(const std::string& path) { setDirectoryPathInternal(&path); }

void Properties::setDirectoryPathInternal(const std::string* path) {
  // Copies into a string this object owns; a null path deletes it.
  if (path) {
    if (_dirPath)
      *_dirPath = *path;
    else
      _dirPath = new std::string(*path);
  } else {
    delete _dirPath;
    _dirPath = nullptr;
  }
}

// Deep-copies names, properties, directory path and children, pointing each copied child at its
// new parent. The text buffer, the cursor pointer and the variables are not copied.
Properties* Properties::clone() {
  auto* p = new Properties();
  p->_namespace = _namespace;
  p->_id = _id;
  p->_parentID = _parentID;
  p->_properties = _properties;
  p->_propertiesItr = kEnd;
  p->setDirectoryPathInternal(_dirPath);
  for (Properties* child : _namespaces) {
    Properties* c = child->clone();
    c->_parent = p;
    p->_namespaces.push_back(c);
  }
  p->_namespacesItr = kEnd;
  return p;
}

void Properties::mergeWith(Properties* overrides) {
  // The overriding values win through setString, and names new to this namespace are appended.
  for (const auto& prop : overrides->_properties) setString(prop.name.c_str(), prop.value.c_str());
  for (Properties* overridesNamespace : overrides->_namespaces) {
    bool merged = false;
    for (Properties* derivedNamespace : _namespaces) {
      // Children with the same name and id merge recursively, and every such match is merged.
      // Children with no match are copied in.
      if (derivedNamespace->_namespace == overridesNamespace->_namespace &&
          derivedNamespace->_id == overridesNamespace->_id) {
        derivedNamespace->mergeWith(overridesNamespace);
        merged = true;
      }
    }
    if (!merged) {
      auto* copy = new Properties(*overridesNamespace);
      copy->_parent = this;
      _namespaces.push_back(copy);
    }
  }
  rewind();
}

bool Properties::resolveInheritance(size_t textSize) {
  std::vector<std::string> resolving;
  // Replaced namespaces are kept until the end: callers up the recursion may
  // still hold them.
  std::vector<Properties*> replaced;
  // A 100-byte file gets KT_INHERITANCE_COPY_FACTOR * 1024 units, so small files still have room.
  size_t budget = KT_INHERITANCE_COPY_FACTOR * std::max<size_t>(textSize, 1024);
  bool ok = resolveInheritance(nullptr, resolving, replaced, budget);
  for (Properties* p : replaced) delete p;
  return ok;
}

size_t Properties::subtreeWeight(const Properties* p) {
  // A namespace costs its header words and braces, a property its two texts.
  size_t weight = p->_namespace.size() + p->_id.size() + p->_parentID.size() + 2;
  // Namespace "a" with id "b", no parent and property k = v weighs 1 + 1 + 0 + 2 + 3 = 7.
  for (const Property& property : p->_properties) weight += property.name.size() + property.value.size() + 1;
  for (const Properties* child : p->_namespaces) weight += subtreeWeight(child);
  return weight;
}

bool Properties::resolveInheritance(const char* id, std::vector<std::string>& resolving,
                                    std::vector<Properties*>& replaced, size_t& budget) {
  // Works on a snapshot of the children so the cursors stay the caller's.
  std::vector<Properties*> selected;
  // With an id only that namespace is resolved; without one every child of this namespace is
  // resolved.
  if (id) {
    if (Properties* d = getNamespace(id)) selected.push_back(d);
  } else {
    selected = _namespaces;
  }
  for (Properties* derived : selected) {
    if (!derived->_parentID.empty()) {
      Properties* parent = getNamespace(derived->_parentID.c_str());
      if (parent) {
        // resolving holds the ids of namespaces whose parents are being resolved, so "a : b" and
        // "b : a" end here with false.
        for (const auto& r : resolving) {
          if (r == parent->_id) return false;  // the parent chain leads back
        }
        if (parent == derived) return false;
        resolving.push_back(derived->_id);
        const std::string parentId = derived->_parentID;
        // The parent is resolved first, so the derived namespace inherits content that is already
        // merged.
        bool ok = resolveInheritance(parent->_id.c_str(), resolving, replaced, budget);
        resolving.pop_back();
        if (!ok) return false;
        // Resolving the parent may have replaced namespaces in this subtree:
        // look both up again.
        if (id) {
          derived = getNamespace(id);
          if (!derived) continue;
        }
        parent = getNamespace(parentId.c_str());
        if (!parent || parent == derived) continue;

        // The parent may sit inside the derived namespace: copy it before
        // the derived namespace's children go.
        // Chains of inheritance can multiply the tree; refuse a runaway one.
        const size_t cost = subtreeWeight(derived) + subtreeWeight(parent);
        if (cost > budget) {
          log("Properties: inheritance copies more than %zu times the text", KT_INHERITANCE_COPY_FACTOR);
          return false;
        }
        budget -= cost;
        // The snapshot keeps the derived namespace's own entries. The namespace then takes the
        // parent's properties and copies of its children, and the snapshot is merged back: parent
        // k = 1, m = 2 and derived k = 3 end as k = 3, m = 2.
        Properties* overrides = new Properties(*derived);
        std::vector<Property> inherited = parent->_properties;
        std::vector<Properties*> inheritedChildren;
        for (Properties* child : parent->_namespaces) {
          auto* copy = new Properties(*child);
          copy->_parent = derived;
          inheritedChildren.push_back(copy);
        }
        for (Properties* child : derived->_namespaces) replaced.push_back(child);
        derived->_namespaces = std::move(inheritedChildren);
        derived->_properties = std::move(inherited);
        derived->mergeWith(overrides);
        delete overrides;
      }
    }
    std::vector<std::string> inner;
    // Nested namespaces are resolved afterwards with a fresh chain, relative to the now-merged
    // namespace.
    if (!derived->resolveInheritance(nullptr, inner, replaced, budget)) return false;
  }
  return true;
}

}  // namespace kite
