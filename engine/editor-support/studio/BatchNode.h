// A node that draws each run of armature children inside a render group of its
// own, so their commands are sorted and drawn together where the run stands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nodes/Node.h"

namespace kite {
class GroupCommand;
}

namespace kitestudio {

class BatchNode : public kite::Node {
 public:
  static BatchNode* create();

  BatchNode();
  ~BatchNode() override;

  using kite::Node::addChild;
  void addChild(kite::Node* child, int localZOrder, int tag) override;
  void addChild(kite::Node* child, int localZOrder, const std::string& name) override;
  void removeChild(kite::Node* child, bool cleanup) override;
  void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override;
  using kite::Node::draw;
  void visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) override;
  using kite::Node::visit;
  bool init() override;

 protected:
  // Opens the group of the next armature run: its command, kept across
  // frames, is added to the renderer and its queue pushed on the group stack.
  void generateGroupCommand();

  std::vector<std::unique_ptr<kite::GroupCommand>> _groupCommands;
  size_t _groupsThisFrame = 0;
};

}  // namespace kitestudio
