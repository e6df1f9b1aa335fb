/*
 * Name lookups on an object group: a missing property yields a null Value and a missing object an
 * empty map, never an error.
 */
#include "particles-tilemaps/TMXObjectGroup.h"

namespace kite {

Value TMXObjectGroup::getProperty(const std::string& propertyName) const {
  auto it = _properties.find(propertyName);
  return it != _properties.end() ? it->second : Value();
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const {
  for (const Value& object : _objects) {
    // Entries that are not maps are skipped.
    if (object.getType() != Value::Type::MAP) continue;
    const ValueMap& map = object.asValueMap();
    auto name = map.find("name");
    if (name != map.end() && name->second.asString() == objectName) return map;
  }
  return ValueMap();
}

}  // namespace kite
