/*
 * Manages render queue ids for group commands. The manager gives back a released id when it has
 * one, and otherwise asks the renderer to create a new queue. A GroupCommand takes an id when it
 * is built and returns it when it is destroyed; init gives its id back and takes one again.
 */
#include "renderer/GroupCommand.h"

#include "app/Director.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {
// Looks up the renderer's manager through the director on every call, so the director must exist
// whenever this is called.
GroupCommandManager* directorManager() {
  return Director::getInstance()->getRenderer()->getGroupCommandManager();
}
}  // namespace

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}
GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID() {
  int groupID;
  if (!_unusedIDs.empty()) {
    groupID = _unusedIDs.back();
    _unusedIDs.pop_back();
  } else {
    groupID = _renderer->createRenderQueue();
  }
  // Marks the id as in use; releaseGroupID marks it false again but keeps the entry.
  _groupMapping[groupID] = true;
  return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID) {
  _groupMapping[groupID] = false;
  // Released ids are reused last-in, first-out: after releasing 3 and then 5, the next getGroupID
  // returns 5.
  _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand() {
  _type = Type::GROUP_COMMAND;
  _renderQueueID = directorManager()->getGroupID();
}

GroupCommand::~GroupCommand() {
  // Skipped once the director has gone, such as at shutdown, and then the id is never returned.
  if (Director::hasInstance()) directorManager()->releaseGroupID(_renderQueueID);
}

void GroupCommand::init(float globalOrder) {
  _globalOrder = globalOrder;
  GroupCommandManager* manager = directorManager();
  // Because release pushes the id onto the back and getGroupID pops from the back, the command
  // gets its own id back.
  manager->releaseGroupID(_renderQueueID);
  _renderQueueID = manager->getGroupID();
}

}  // namespace kite
