#include "actions/ActionManager.h"

namespace kite {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() = default;

void ActionManager::update(float /*dt*/) {}

}  // namespace kite
