/*
 * A process-wide registry that maps class names to creation functions. Each non-default TInfo
 * constructor registers itself with the lazily created singleton. createObject finds the entry by
 * name and calls its plain function pointer, or else its std::function.
 */
#include "foundation/ObjectFactory.h"

#include <new>

namespace kite {

ObjectFactory* ObjectFactory::_sharedFactory = nullptr;

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins) {
  ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::TInfo(const std::string& type, const InstanceFunc& ins) : _class(type), _func(ins) {
  ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::~TInfo() = default;

ObjectFactory* ObjectFactory::getInstance() {
  // std::nothrow makes allocation failure give a null pointer instead of throwing.
  if (!_sharedFactory) _sharedFactory = new (std::nothrow) ObjectFactory();
  return _sharedFactory;
}

void ObjectFactory::destroyInstance() {
  // A later getInstance builds a new, empty factory, so registrations made earlier are gone.
  delete _sharedFactory;
  _sharedFactory = nullptr;
}

ObjectFactory::~ObjectFactory() { _typeMap.clear(); }

void ObjectFactory::registerType(const TInfo& t) { _typeMap.emplace(t._class, t); }

Ref* ObjectFactory::createObject(const std::string& name) {
  // A failed lookup inserts nothing, so a later registration still takes effect.
  auto it = _typeMap.find(name);
  if (it == _typeMap.end()) return nullptr;
  const TInfo& t = it->second;
  // The plain pointer wins when both are set; a default TInfo has neither and creates nothing.
  if (t._fun) return t._fun();
  if (t._func) return t._func();
  return nullptr;
}

void ObjectFactory::removeAll() { _typeMap.clear(); }

}  // namespace kite
