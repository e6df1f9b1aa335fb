/*
 * Gives the action manager empty bodies: update does nothing, the pause, resume and remove calls
 * ignore their node, and the running-action count is always 0.
 */
#include "actions/ActionManager.h"

namespace kite {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() = default;

void ActionManager::update(float /*dt*/) {}

void ActionManager::removeAllActionsFromTarget(Node* /*target*/) {}

void ActionManager::pauseTarget(Node* /*target*/) {}

void ActionManager::resumeTarget(Node* /*target*/) {}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* /*target*/) const { return 0; }

}  // namespace kite
