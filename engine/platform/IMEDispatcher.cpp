/*
 * Keeps the registry of text-editing delegates and the one that holds the keyboard. Each delegate
 * adds itself in its constructor and removes itself in its destructor, so the dispatcher never
 * owns one. Attaching moves the keyboard only after both the current holder and the newcomer
 * agree. Typed text and backspace reach the holder alone, while keyboard notifications go through
 * one member-pointer loop to every registered delegate.
 */
#include "platform/IMEDispatcher.h"

#include <algorithm>
#include <vector>

namespace kite {

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() {
  return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
  return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
  // A function-local static, so the returned reference stays valid after the call.
  static const std::string empty;
  return empty;
}

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
  static IMEDispatcher instance;
  return &instance;
}

bool IMEDispatcher::isRegistered(const IMEDelegate* delegate) const {
  return std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
  // A duplicate registration is ignored; push_front puts the newest first.
  if (!delegate || isRegistered(delegate)) return;
  _delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
  if (!delegate || !isRegistered(delegate)) return;
  // The holder is dropped without being told didDetachWithIME.
  if (_delegateWithIME == delegate) _delegateWithIME = nullptr;
  _delegates.remove(delegate);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
  if (!delegate || !isRegistered(delegate)) return false;
  if (_delegateWithIME) {
    // Both sides must consent; on refusal the holder keeps the keyboard. Re-attaching the current
    // holder takes this path too, so it gets didDetachWithIME and then didAttachWithIME.
    if (!_delegateWithIME->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
    IMEDelegate* old = _delegateWithIME;
    // Cleared first, so getDelegateWithIME returns null while the old holder is told.
    _delegateWithIME = nullptr;
    old->didDetachWithIME();
  } else if (!delegate->canAttachWithIME()) {
    return false;
  }
  _delegateWithIME = delegate;
  delegate->didAttachWithIME();
  return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
  // False when the delegate is not the holder or refuses to let go.
  if (!delegate || _delegateWithIME != delegate || !delegate->canDetachWithIME()) return false;
  _delegateWithIME = nullptr;
  delegate->didDetachWithIME();
  return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len) {
  // Null or zero-length text is dropped, as is text with no holder.
  if (!text || len == 0 || !_delegateWithIME) return;
  _delegateWithIME->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
  if (_delegateWithIME) _delegateWithIME->deleteBackward();
}

void IMEDispatcher::notifyAll(Notify notify, IMEKeyboardNotificationInfo& info) {
  // A delegate may register or go away while being told; those gone are skipped.
  const std::vector<IMEDelegate*> snapshot(_delegates.begin(), _delegates.end());
  // Delegates added during the loop are not told this time.
  for (IMEDelegate* delegate : snapshot) {
    if (isRegistered(delegate)) (delegate->*notify)(info);
  }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardDidHide, info);
}

}  // namespace kite
