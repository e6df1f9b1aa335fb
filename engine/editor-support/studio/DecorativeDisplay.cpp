/*
 * Keeps one count on each object a display-list entry points to. Every setter and the destructor
 * go through hold, which retains the new value before releasing the old one, so destruction drops
 * all three counts.
 */
#include "editor-support/studio/DecorativeDisplay.h"

#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/ColliderDetector.h"
#include "nodes/Node.h"

namespace kitestudio {

namespace {
// Assigning the same pointer again changes no count, and a null old or new value is skipped on its
// side.
template <typename T>
void hold(T*& field, T* value) {
  if (field == value) return;
  if (value) value->retain();
  if (field) field->release();
  field = value;
}
}  // namespace

DecorativeDisplay* DecorativeDisplay::create() {
  auto* entry = new DecorativeDisplay();
  entry->init();
  entry->autorelease();
  return entry;
}

DecorativeDisplay::~DecorativeDisplay() {
  hold<kite::Node>(_display, nullptr);
  hold<DisplayData>(_displayData, nullptr);
  hold<ColliderDetector>(_colliderDetector, nullptr);
}

void DecorativeDisplay::setDisplay(kite::Node* display) { hold(_display, display); }
void DecorativeDisplay::setDisplayData(DisplayData* displayData) { hold(_displayData, displayData); }
void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) {
  hold(_colliderDetector, detector);
}

}  // namespace kitestudio
