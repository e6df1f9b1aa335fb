// A component of named values set by code, backed by a JSON document read
// from a file the scene names: a lookup takes the set value first, then the
// document's member, then the caller's default.
#pragma once

#include <rapidjson/fwd.h>

#include <memory>
#include <new>
#include <string>

#include "foundation/Macros.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Value.h"
#include "nodes/Component.h"

namespace kitestudio {

class ComAttribute : public kite::Component {
 public:
  static kite::ObjectFactory::TInfo Type;

  KT_CREATE_FUNC(ComAttribute)
  static kite::Ref* createInstance();

  ComAttribute();
  ~ComAttribute() override;

  bool init() override;
  // Reads a scene attribute entry (a SerializeSource) and parses its file.
  bool serialize(void* r) override;

  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setBool(const std::string& key, bool value);
  void setString(const std::string& key, const std::string& value);

  // A document member that is JSON null reads as 0, 0.0 or false; as text,
  // the default.
  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0.0f) const;
  bool getBool(const std::string& key, bool def = false) const;
  std::string getString(const std::string& key, const std::string& def = "") const;

  // Replaces the document with the file's; false (document empty) for a
  // file that cannot be read or is not JSON.
  bool parse(const std::string& jsonFile);

 private:
  // The document member of that key, or null.
  const rapidjson::Value* member(const std::string& key) const;
  // The set value, else the document member (`null` for JSON null), else
  // the default.
  template <class T, class FromValue, class FromMember>
  T lookup(const std::string& key, T def, T null, FromValue fromValue, FromMember fromMember) const;

  kite::ValueMap _dict;
  std::unique_ptr<rapidjson::Document> _doc;
};

}  // namespace kitestudio
