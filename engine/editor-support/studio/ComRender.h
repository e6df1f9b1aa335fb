// A component holding one render node (sprite, tile map, particles,
// armature or widget tree) that it puts under its owner; built from a scene
// file's entry.
#pragma once

#include <rapidjson/fwd.h>

#include <new>
#include <string>

#include "foundation/Macros.h"
#include "foundation/ObjectFactory.h"
#include "nodes/Component.h"

namespace kite {
class Node;
}

namespace kitestudio {

class ComRender : public kite::Component {
 public:
  static kite::ObjectFactory::TInfo Type;

  KT_CREATE_FUNC(ComRender)
  // Holds `node` (retained), named `comName`.
  static ComRender* create(kite::Node* node, const char* comName);
  static kite::Ref* createInstance();

  ComRender();
  ~ComRender() override;

  // With an owner, a render node without parent becomes the owner's child.
  void onEnter() override;
  void onAdd() override;
  // The render node stays where it is.
  void onExit() override {}
  void onRemove() override {}
  // Builds the render node from a SerializeSource; false, holding no node,
  // when the entry is incomplete or the node cannot be made.
  bool serialize(void* r) override;

  virtual kite::Node* getNode() { return _render; }
  virtual void setNode(kite::Node* node);

  // The file's text (not resolved again) parsed; false on a parse error.
  bool readJson(const std::string& fileName, rapidjson::Document& doc);

 private:
  void attachToOwner();
  kite::Node* makeNode(const std::string& className, int resourceType, const std::string& path, const std::string& file,
                       const std::string& plist);
  kite::Node* makeArmature(const std::string& file);
  kite::Node* makeWidget(const std::string& file);

  kite::Node* _render = nullptr;
};

}  // namespace kitestudio
