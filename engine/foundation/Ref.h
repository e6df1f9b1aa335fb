// Intrusive reference counting: the base of every engine object.
#pragma once

#include <cstdint>

namespace kite {

class Ref {
 public:
  void retain();
  void release();
  Ref* autorelease();
  unsigned int getReferenceCount() const { return _referenceCount; }

  virtual ~Ref();

  // Set by the script layer; the script side keys its entry by _ID.
  unsigned int _ID;
  int _luaID = 0;
  void* _scriptObject = nullptr;

 protected:
  Ref();

  unsigned int _referenceCount = 1;
};

// Pointer-to-member types used by the scheduler and menus.
class Node;
class Event;
typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_CallFuncN)(Node*);
typedef void (Ref::*SEL_CallFuncND)(Node*, void*);
typedef void (Ref::*SEL_CallFuncO)(Ref*);
typedef void (Ref::*SEL_MenuHandler)(Ref*);
typedef void (Ref::*SEL_SCHEDULE)(float);

#define KT_CALLFUNC_SELECTOR(_SELECTOR) static_cast<kite::SEL_CallFunc>(&_SELECTOR)
#define KT_CALLFUNCN_SELECTOR(_SELECTOR) static_cast<kite::SEL_CallFuncN>(&_SELECTOR)
#define KT_CALLFUNCND_SELECTOR(_SELECTOR) static_cast<kite::SEL_CallFuncND>(&_SELECTOR)
#define KT_CALLFUNCO_SELECTOR(_SELECTOR) static_cast<kite::SEL_CallFuncO>(&_SELECTOR)
#define KT_MENU_SELECTOR(_SELECTOR) static_cast<kite::SEL_MenuHandler>(&_SELECTOR)
#define KT_SCHEDULE_SELECTOR(_SELECTOR) static_cast<kite::SEL_SCHEDULE>(&_SELECTOR)

}  // namespace kite
