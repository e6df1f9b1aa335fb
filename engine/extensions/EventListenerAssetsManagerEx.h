// Hears the events of one manifest-driven updater, as typed objects.
#pragma once

#include <functional>
#include <string>

#include "foundation/EventListenerCustom.h"

namespace kite::extension {

class AssetsManagerEx;
class EventAssetsManagerEx;

class EventListenerAssetsManagerEx : public EventListenerCustom {
 public:
  static const std::string LISTENER_ID;

  // The event name an updater at this address sends under.
  static std::string eventNameFor(const AssetsManagerEx* manager);

  static EventListenerAssetsManagerEx* create(
      const AssetsManagerEx* manager, const std::function<void(EventAssetsManagerEx*)>& callback);

  ~EventListenerAssetsManagerEx() override;
  bool checkAvailable() override;
  EventListenerAssetsManagerEx* clone() override;

 protected:
  EventListenerAssetsManagerEx();
  bool init(const AssetsManagerEx* manager,
            const std::function<void(EventAssetsManagerEx*)>& callback);

  std::function<void(EventAssetsManagerEx*)> _onAssetsManagerExEvent;
  const AssetsManagerEx* _AssetsManagerEx = nullptr;
};

}  // namespace kite::extension
