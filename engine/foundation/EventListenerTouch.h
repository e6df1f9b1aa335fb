// Touch listeners: one touch at a time with claiming and swallowing, or all
// changed touches of an event at once.
#pragma once

#include <functional>
#include <new>
#include <vector>

#include "foundation/EventListener.h"
#include "foundation/Macros.h"

namespace kite {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
 public:
  static const std::string LISTENER_ID;

  KT_CREATE_FUNC(EventListenerTouchOneByOne)
  ~EventListenerTouchOneByOne() override;

  void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
  bool isSwallowTouches() const { return _needSwallow; }

  // True when onTouchBegan is set.
  bool checkAvailable() override;
  EventListenerTouchOneByOne* clone() override;

  // The touches this listener claimed that have not ended or been cancelled.
  const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

  // Returning true claims the touch: its moves and end reach this listener.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 protected:
  friend class EventDispatcher;
  EventListenerTouchOneByOne();
  bool init();

  std::vector<Touch*> _claimedTouches;  // not retained
  bool _needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static const std::string LISTENER_ID;

  KT_CREATE_FUNC(EventListenerTouchAllAtOnce)
  ~EventListenerTouchAllAtOnce() override;

  // True when any of the four callbacks is set.
  bool checkAvailable() override;
  EventListenerTouchAllAtOnce* clone() override;

  typedef std::function<void(const std::vector<Touch*>&, Event*)> TouchesCallback;
  TouchesCallback onTouchesBegan;
  TouchesCallback onTouchesMoved;
  TouchesCallback onTouchesEnded;
  TouchesCallback onTouchesCancelled;

 protected:
  EventListenerTouchAllAtOnce();
  bool init();
};

}  // namespace kite
