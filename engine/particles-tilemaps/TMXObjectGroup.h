// One object group of a TMX map: its name, offset, properties and objects
// (one map Value per object).
#pragma once

#include <string>

#include "foundation/Ref.h"
#include "foundation/Value.h"
#include "foundation/Vec2.h"

namespace kite {

class TMXObjectGroup : public Ref {
 public:
  TMXObjectGroup() = default;
  ~TMXObjectGroup() override = default;

  const std::string& getGroupName() const { return _groupName; }
  void setGroupName(const std::string& name) { _groupName = name; }
  // The group property, or a null Value.
  Value getProperty(const std::string& propertyName) const;
  // The first object whose "name" is this name; an empty map when none.
  ValueMap getObject(const std::string& objectName) const;

  const Vec2& getPositionOffset() const { return _positionOffset; }
  void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }
  const ValueMap& getProperties() const { return _properties; }
  ValueMap& getProperties() { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }
  const ValueVector& getObjects() const { return _objects; }
  ValueVector& getObjects() { return _objects; }
  void setObjects(const ValueVector& objects) { _objects = objects; }

 protected:
  std::string _groupName;
  Vec2 _positionOffset;
  ValueMap _properties;
  ValueVector _objects;
};

}  // namespace kite
