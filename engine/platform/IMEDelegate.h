// An object that edits text with the soft keyboard. It is registered with
// the input-method dispatcher for its whole life; at most one delegate at a
// time holds the keyboard and receives typed text.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/Geometry.h"

namespace kite {

// The keyboard's frames before and after its animation, in design points.
struct IMEKeyboardNotificationInfo {
  Rect begin;
  Rect end;
  float duration = 0.0f;
};

class IMEDelegate {
 public:
  virtual ~IMEDelegate();

  virtual bool attachWithIME();
  virtual bool detachWithIME();

  virtual bool canAttachWithIME() { return false; }
  virtual void didAttachWithIME() {}
  virtual bool canDetachWithIME() { return false; }
  virtual void didDetachWithIME() {}
  virtual void insertText(const char* /*text*/, size_t /*len*/) {}
  virtual void deleteBackward() {}
  virtual const std::string& getContentText();

  virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
  virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
  virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
  virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

 protected:
  IMEDelegate();
};

}  // namespace kite
