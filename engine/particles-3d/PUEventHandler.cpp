/*
 * Copies the base fields shared by all event handlers onto another handler.
 */
#include "particles-3d/PUEventHandler.h"

namespace kite {

void PUEventHandler::copyAttributesTo(PUEventHandler* eventHandler) {
  eventHandler->_name = _name;
  eventHandler->_parentObserver = _parentObserver;
  eventHandler->_eventHandlerScale = _eventHandlerScale;
}

}  // namespace kite
