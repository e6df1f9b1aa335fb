/*
 * Builds an event handler from a script block. It hands the generic part-section routine the
 * manager's factory, the handler's type and name setters, and the observer's attach method.
 */
#include "particles-3d/PUEventHandlerTranslator.h"

#include "particles-3d/PUEventHandler.h"
#include "particles-3d/PUEventHandlerManager.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUPartSection.h"

namespace kite {

// A handler without an observer above it belongs to nothing and never runs.
bool PUEventHandlerTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPartSection<PUEventHandler, PUObserver, PUEventHandlerManager> section{
      PUEventHandlerManager::Instance(), &PUEventHandlerManager::createEventHandler,
      &PUEventHandler::setEventHandlerType, &PUObserver::addEventHandler, &PUEventHandler::setName};
  // The lambda rejects every property, so this level reads none itself.
  return puTranslatePartSection(*this, compiler, node, section, &_eventHandler,
                                [](PUPropertyAbstractNode*) { return false; });
}

}  // namespace kite
