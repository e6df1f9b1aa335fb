// The nested, brace-structured text format of material files: a tree of
// namespaces, each with a type name, an optional id and parent id, ordered
// name/value properties, nested namespaces and text variables.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Data.h"

namespace kite {

class Vec2;
class Vec3;
class Vec4;
class Mat4;
class Quaternion;

class Properties {
 public:
  enum Type { NONE, STRING, NUMBER, VECTOR2, VECTOR3, VECTOR4, MATRIX };

  // url is "file" or "file#id/id/…". Null for an empty url, a path that does
  // not resolve, or inheritance that forms a cycle. The caller deletes it.
  static Properties* createNonRefCounted(const std::string& url);

  ~Properties();

  const char* getNamespace() const;
  const char* getId() const;

  Properties* getNextNamespace();
  const char* getNextProperty();
  void rewind();
  Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;

  bool exists(const char* name) const;
  Type getType(const char* name = nullptr) const;
  const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
  bool setString(const char* name, const char* value);
  bool getBool(const char* name = nullptr, bool defaultValue = false) const;
  int getInt(const char* name = nullptr) const;
  float getFloat(const char* name = nullptr) const;
  long getLong(const char* name = nullptr) const;
  bool getMat4(const char* name, Mat4* out) const;
  bool getVec2(const char* name, Vec2* out) const;
  bool getVec3(const char* name, Vec3* out) const;
  bool getVec4(const char* name, Vec4* out) const;
  bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;
  bool getColor(const char* name, Vec3* out) const;
  bool getColor(const char* name, Vec4* out) const;

  const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
  void setVariable(const char* name, const char* value);

  void setDirectoryPath(const std::string* path);
  void setDirectoryPath(const std::string& path);

  static bool parseVec2(const char* str, Vec2* out);
  static bool parseVec3(const char* str, Vec3* out);
  static bool parseVec4(const char* str, Vec4* out);
  static bool parseAxisAngle(const char* str, Quaternion* out);
  static bool parseColor(const char* str, Vec3* out);
  static bool parseColor(const char* str, Vec4* out);

  Properties(const Properties& copy);
  Properties& operator=(const Properties&) = delete;

  // Nesting deeper than this is not read.
  static constexpr int KT_MAX_NAMESPACE_DEPTH = 128;
  // Inheritance may copy this many times the text's size (in bytes of names
  // and values, at least that of a 1 KB text); a file needing more is refused.
  static constexpr size_t KT_INHERITANCE_COPY_FACTOR = 64;

 private:
  struct Property {
    std::string name;
    std::string value;
    Property(const std::string& aname, const std::string& avalue) : name(aname), value(avalue) {}
  };

  Properties();
  Properties(Data* data, ssize_t* dataIdx);
  Properties(Data* data, ssize_t* dataIdx, const std::string& name, const char* id,
             const char* parentID, Properties* parent);

  void readProperties();
  void skipWhiteSpace();
  char* readLine(char* output, int num);
  bool seekFromCurrent(int offset);
  bool eof() const;
  int depth() const;

  void mergeWith(Properties* overrides);
  Properties* clone();
  // False when the inheritance forms a cycle or copies more than the budget
  // allows for a text of textSize bytes.
  bool resolveInheritance(size_t textSize);
  bool resolveInheritance(const char* id, std::vector<std::string>& resolving,
                          std::vector<Properties*>& replaced, size_t& budget);
  // Bytes of the names and values of p and its subtree.
  static size_t subtreeWeight(const Properties* p);

  void setDirectoryPathInternal(const std::string* path);

  ssize_t* _dataIdx = nullptr;
  Data* _data = nullptr;
  std::string _namespace;
  std::string _id;
  std::string _parentID;
  std::vector<Property> _properties;
  size_t _propertiesItr;
  std::vector<Properties*> _namespaces;
  size_t _namespacesItr;
  std::vector<Property>* _variables = nullptr;
  std::string* _dirPath = nullptr;
  Properties* _parent = nullptr;
};

}  // namespace kite
