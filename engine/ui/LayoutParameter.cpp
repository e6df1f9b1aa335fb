/*
 * Creates layout parameters and copies them. clone asks the virtual createCloneInstance for a
 * fresh object of the receiver's class, then the virtual copyProperties fills it. Each subclass
 * copies the base margin first, and its own fields only when the source is of its class.
 */
#include "ui/LayoutParameter.h"

#include <new>

namespace kite::ui {

// Default-constructed, so all four sides are 0.
const Margin Margin::ZERO;

namespace {

template <typename T>
T* makeParameter() {
  // Allocation failure returns null; clone then skips the copy and returns null too.
  T* parameter = new (std::nothrow) T();
  if (parameter) parameter->autorelease();
  return parameter;
}

}  // namespace

LayoutParameter* LayoutParameter::create() { return makeParameter<LayoutParameter>(); }

LayoutParameter* LayoutParameter::clone() {
  LayoutParameter* copy = createCloneInstance();
  if (copy) copy->copyProperties(this);
  return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* source) {
  // A null source leaves the margin unchanged.
  if (source) _margin = source->_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create() { return makeParameter<LinearLayoutParameter>(); }

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* source) {
  LayoutParameter::copyProperties(source);
  if (auto* linear = dynamic_cast<LinearLayoutParameter*>(source)) _linearGravity = linear->_linearGravity;
}

RelativeLayoutParameter* RelativeLayoutParameter::create() { return makeParameter<RelativeLayoutParameter>(); }

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* source) {
  LayoutParameter::copyProperties(source);
  if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(source)) {
    _relativeAlign = relative->_relativeAlign;
    _relativeWidgetName = relative->_relativeWidgetName;
    _relativeLayoutName = relative->_relativeLayoutName;
  }
}

}  // namespace kite::ui
