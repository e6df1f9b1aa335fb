#include "editor-support/builder/KTBSequence.h"

#include "foundation/Macros.h"

namespace kitebuilder {

namespace {

// Retains the new reference before releasing the old, so setting the held
// object again keeps it alive.
template <class T>
void replaceHeld(T*& held, T* next) {
  KT_SAFE_RETAIN(next);
  KT_SAFE_RELEASE(held);
  held = next;
}

}  // namespace

KTBKeyframe::~KTBKeyframe() { KT_SAFE_RELEASE(_object); }

void KTBKeyframe::setObject(kite::Ref* object) { replaceHeld(_object, object); }

KTBSequenceProperty::KTBSequenceProperty() { init(); }

KTBSequenceProperty::~KTBSequenceProperty() = default;

bool KTBSequenceProperty::init() { return true; }

KTBSequence::~KTBSequence() {
  KT_SAFE_RELEASE(_callbackChannel);
  KT_SAFE_RELEASE(_soundChannel);
}

void KTBSequence::setCallbackChannel(KTBSequenceProperty* channel) { replaceHeld(_callbackChannel, channel); }

void KTBSequence::setSoundChannel(KTBSequenceProperty* channel) { replaceHeld(_soundChannel, channel); }

}  // namespace kitebuilder
