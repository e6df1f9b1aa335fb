// One entry of a bone's display list: the node that shows it, its display data
// and its collision contours, each held by count.
#pragma once

#include "foundation/Ref.h"

namespace kite {
class Node;
}

namespace kitestudio {

class ColliderDetector;
class DisplayData;

class DecorativeDisplay : public kite::Ref {
 public:
  static DecorativeDisplay* create();

  DecorativeDisplay() = default;
  ~DecorativeDisplay() override;

  virtual bool init() { return true; }
  virtual void setDisplay(kite::Node* display);
  virtual kite::Node* getDisplay() const { return _display; }
  virtual void setDisplayData(DisplayData* displayData);
  virtual DisplayData* getDisplayData() const { return _displayData; }
  virtual void setColliderDetector(ColliderDetector* detector);
  virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

 private:
  kite::Node* _display = nullptr;
  DisplayData* _displayData = nullptr;
  ColliderDetector* _colliderDetector = nullptr;
};

}  // namespace kitestudio
