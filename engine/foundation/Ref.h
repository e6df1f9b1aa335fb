// Intrusive reference counting: the base of every engine object.
#pragma once

#include <cstdint>
#include <memory>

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

  // For holders that do not own the object (see WeakRef): holds its address
  // while it lives and null from the start of its destruction on.
  using WeakHandle = std::shared_ptr<Ref*>;
  WeakHandle getWeakHandle();

 protected:
  Ref();
  // Makes every handle read null; a destructor calls it before it tears down.
  void expireWeakHandle() {
    if (_weak.handle) *_weak.handle = nullptr;
  }

  unsigned int _referenceCount = 1;

 private:
  // A copy of an object gets handles of its own.
  struct WeakSlot {
    WeakHandle handle;
    WeakSlot() = default;
    WeakSlot(const WeakSlot&) {}
    WeakSlot& operator=(const WeakSlot&) { return *this; }
  };
  WeakSlot _weak;
};

// A pointer to an object it does not own that reads null once the object is
// being destroyed. Assigning needs T complete; reading does not.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* target) { *this = target; }  // NOLINT: stands in for a plain pointer
  WeakRef& operator=(T* target) {
    _target = target;
    _handle = target ? static_cast<Ref*>(target)->getWeakHandle() : nullptr;
    return *this;
  }
  T* get() const { return _handle && *_handle ? _target : nullptr; }
  operator T*() const { return get(); }  // NOLINT
  T* operator->() const { return get(); }

 private:
  T* _target = nullptr;
  Ref::WeakHandle _handle;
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
