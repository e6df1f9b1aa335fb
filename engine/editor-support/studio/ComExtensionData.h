// The editor's extension data on a node: the custom property text and the
// action tag by which timelines find the node.
#pragma once

#include <string>

#include "foundation/ObjectFactory.h"
#include "nodes/Component.h"

namespace kitestudio {

namespace timeline {
class ActionTimelineData;
}

class ComExtensionData : public kite::Component {
 public:
  static const std::string COMPONENT_NAME;
  static kite::ObjectFactory::TInfo Type;

  static ComExtensionData* create();
  static kite::Ref* createInstance();

  ComExtensionData();
  ~ComExtensionData() override;

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onAdd() override;
  void onRemove() override;

  virtual void setCustomProperty(const std::string& customProperty) { _customProperty = customProperty; }
  virtual std::string getCustomProperty() const { return _customProperty; }
  // Without timeline data (not through init, or removed) a set is ignored and
  // the tag reads 0, both logged.
  virtual void setActionTag(int actionTag);
  virtual int getActionTag() const;

 protected:
  std::string _customProperty;
  timeline::ActionTimelineData* _timelineData = nullptr;
};

}  // namespace kitestudio
