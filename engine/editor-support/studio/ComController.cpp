/*
 * `onAdd` and `onEnter` both ask the owner to schedule its update, so the controller is updated
 * per frame whether it is added on stage or its owner enters later.
 */
#include "editor-support/studio/ComController.h"

#include <new>

#include "nodes/Node.h"

namespace kitestudio {

kite::ObjectFactory::TInfo ComController::Type("ComController", &ComController::createInstance);

ComController::ComController() { _name = "KTComController"; }

ComController::~ComController() = default;

kite::Ref* ComController::createInstance() { return create(); }

bool ComController::init() { return true; }

void ComController::onEnter() {
  if (_owner) _owner->scheduleUpdate();
}

void ComController::onAdd() {
  if (_owner) _owner->scheduleUpdate();
}

}  // namespace kitestudio
