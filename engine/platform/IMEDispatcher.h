// Connects the soft keyboard to the registered text-editing delegates.
// Main thread only.
#pragma once

#include <cstddef>
#include <list>

#include "platform/IMEDelegate.h"

namespace kite {

class IMEDispatcher {
 public:
  static IMEDispatcher* sharedDispatcher();

  // Typed text (UTF-8, byte length) and backspace go to the holder only.
  void dispatchInsertText(const char* text, size_t len);
  void dispatchDeleteBackward();
  // Keyboard notifications go to every delegate, newest first.
  void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

  // The delegate that holds the keyboard, or null.
  IMEDelegate* getDelegateWithIME() const { return _delegateWithIME; }
  bool isRegistered(const IMEDelegate* delegate) const;

 protected:
  friend class IMEDelegate;

  void addDelegate(IMEDelegate* delegate);
  void removeDelegate(IMEDelegate* delegate);
  bool attachDelegateWithIME(IMEDelegate* delegate);
  bool detachDelegateWithIME(IMEDelegate* delegate);

 private:
  IMEDispatcher() = default;
  using Notify = void (IMEDelegate::*)(IMEKeyboardNotificationInfo&);
  void notifyAll(Notify notify, IMEKeyboardNotificationInfo& info);

  std::list<IMEDelegate*> _delegates;  // newest first; not owned
  IMEDelegate* _delegateWithIME = nullptr;
};

}  // namespace kite
