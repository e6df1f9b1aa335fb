// Class-name registry: editor readers create objects by the name stored in a file.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace kite {

class Ref;

class ObjectFactory {
 public:
  typedef Ref* (*Instance)();
  typedef std::function<Ref*()> InstanceFunc;

  struct TInfo {
    TInfo();
    TInfo(const std::string& type, Instance ins);
    TInfo(const std::string& type, const InstanceFunc& ins);
    TInfo(const TInfo& other) = default;
    TInfo& operator=(const TInfo& other) = default;
    ~TInfo();

    std::string _class;
    Instance _fun = nullptr;
    InstanceFunc _func;
  };

  static ObjectFactory* getInstance();
  static void destroyInstance();
  virtual ~ObjectFactory();

  // The first registration under a name stays.
  void registerType(const TInfo& t);
  Ref* createObject(const std::string& name);
  void removeAll();

 private:
  ObjectFactory() = default;
  std::unordered_map<std::string, TInfo> _typeMap;
  static ObjectFactory* _sharedFactory;
};

}  // namespace kite
