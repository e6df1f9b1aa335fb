/*
 * Wraps each run of consecutive Armature children in a render group. draw walks the sorted
 * children, opens a GroupCommand when an armature run starts, and closes it when a non-armature
 * child or the end of the list comes. Adding an armature child sets this node as its batch node;
 * removing it, or destroying this node, clears that link. Group commands are pooled in
 * _groupCommands and reused across frames, and _groupsThisFrame is reset at the start of each
 * draw.
 */
#include "editor-support/studio/BatchNode.h"

#include "app/Director.h"
#include "editor-support/studio/Armature.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"

namespace kitestudio {

BatchNode* BatchNode::create() {
  auto* node = new BatchNode();
  if (!node->init()) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

BatchNode::BatchNode() = default;

// Clears the back-link in every armature child, so a child that outlives this node does not point
// at it.
BatchNode::~BatchNode() {
  for (kite::Node* child : _children)
    if (auto* armature = dynamic_cast<Armature*>(child)) armature->setBatchNode(nullptr);
}

bool BatchNode::init() {
  const bool ok = kite::Node::init();
  // The shader is set even when Node::init fails; the result still reports that failure.
  setGLProgramState(
      kite::GLProgramState::getOrCreateWithGLProgramName(kite::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  return ok;
}

void BatchNode::addChild(kite::Node* child, int localZOrder, int tag) {
  kite::Node::addChild(child, localZOrder, tag);
  if (auto* armature = dynamic_cast<Armature*>(child)) armature->setBatchNode(this);
}

void BatchNode::addChild(kite::Node* child, int localZOrder, const std::string& name) {
  kite::Node::addChild(child, localZOrder, name);
  if (auto* armature = dynamic_cast<Armature*>(child)) armature->setBatchNode(this);
}

void BatchNode::removeChild(kite::Node* child, bool cleanup) {
  // The link is cleared before the base removal, while the child is still in the list.
  if (auto* armature = dynamic_cast<Armature*>(child)) armature->setBatchNode(nullptr);
  kite::Node::removeChild(child, cleanup);
}

void BatchNode::visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) {
  // An invisible node returns before sorting, so neither it nor its children draw.
  if (!_visible) return;
  sortAllChildren();
  visitAlone(renderer, parentTransform, parentFlags);
}

void BatchNode::generateGroupCommand() {
  // The pool grows only when every pooled command is already in use this frame: a third run with
  // two pooled commands adds one more.
  if (_groupsThisFrame == _groupCommands.size()) _groupCommands.push_back(std::make_unique<kite::GroupCommand>());
  kite::GroupCommand* command = _groupCommands[_groupsThisFrame++].get();
  // The group takes this node's global z order, so it sorts where the node stands.
  command->init(_globalZOrder);
  kite::Renderer* renderer = kite::Director::getInstance()->getRenderer();
  renderer->addCommand(command);
  // Commands added after this go into the group's queue until popGroup.
  renderer->pushGroup(command->getRenderQueueID());
}

void BatchNode::draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) {
  _groupsThisFrame = 0;
  bool groupOpen = false;
  // For children [A1, A2, S, A3], A1 and A2 share the first group, S is drawn outside any group,
  // and A3 opens a second group: two group commands this frame.
  for (ssize_t i = 0; i < _children.size(); ++i) {
    kite::Node* child = _children.at(i);
    if (dynamic_cast<Armature*>(child)) {
      if (!groupOpen) {
        generateGroupCommand();
        groupOpen = true;
      }
      child->visit(renderer, transform, flags);
    } else {
      if (groupOpen) {
        renderer->popGroup();
        groupOpen = false;
      }
      child->visit(renderer, transform, flags);
    }
  }
  // Closes a run that reaches the end of the children.
  if (groupOpen) renderer->popGroup();
}

}  // namespace kitestudio
