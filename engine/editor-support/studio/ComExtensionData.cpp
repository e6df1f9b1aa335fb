#include "editor-support/studio/ComExtensionData.h"

#include <new>

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "foundation/Log.h"

namespace kitestudio {

const std::string ComExtensionData::COMPONENT_NAME = "ComExtensionData";
kite::ObjectFactory::TInfo ComExtensionData::Type("ComExtensionData", &ComExtensionData::createInstance);

ComExtensionData::ComExtensionData() { _name = COMPONENT_NAME; }

ComExtensionData::~ComExtensionData() { KT_SAFE_RELEASE(_timelineData); }

ComExtensionData* ComExtensionData::create() {
  auto* component = new (std::nothrow) ComExtensionData();
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  delete component;
  return nullptr;
}

kite::Ref* ComExtensionData::createInstance() { return create(); }

bool ComExtensionData::init() {
  KT_SAFE_RELEASE(_timelineData);
  _timelineData = timeline::ActionTimelineData::create(0);
  if (_timelineData) _timelineData->retain();
  return _timelineData != nullptr;
}

void ComExtensionData::onEnter() {}

void ComExtensionData::onAdd() {}

void ComExtensionData::onRemove() {
  KT_SAFE_RELEASE(_timelineData);
  _timelineData = nullptr;
}

// The data stays while the owner is off the stage, so a node that enters again
// keeps its action tag; it goes with the component.
void ComExtensionData::onExit() {}

// Without timeline data (a component not through init, or removed) there is
// no tag: a set is ignored and a read gives 0, each logged.
void ComExtensionData::setActionTag(int actionTag) {
  if (!_timelineData) {
    kite::log("ComExtensionData: no timeline data, action tag %d ignored", actionTag);
    return;
  }
  _timelineData->setActionTag(actionTag);
}

int ComExtensionData::getActionTag() const {
  if (_timelineData) return _timelineData->getActionTag();
  kite::log("ComExtensionData: no timeline data, action tag reads 0");
  return 0;
}

}  // namespace kitestudio
