#include "platform/host/NotificationCenter.h"

namespace kite {
namespace host {

// Never destroyed: observers removing themselves from exit-time destructors
// (an audio manager ended by the application's) still find it.
NotificationCenter* NotificationCenter::getInstance() {
  static NotificationCenter* const s_center = new NotificationCenter();
  return s_center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Observer observer) {
  std::lock_guard<std::mutex> lock(_mutex);
  _entries.push_back({owner, name, std::move(observer)});
}

void NotificationCenter::removeObserver(const void* owner) {
  std::lock_guard<std::mutex> lock(_mutex);
  for (auto it = _entries.begin(); it != _entries.end();)
    it = it->owner == owner ? _entries.erase(it) : it + 1;
}

void NotificationCenter::postNotification(const std::string& name) {
  std::vector<Observer> observers;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& e : _entries)
      if (e.name == name) observers.push_back(e.observer);
  }
  // Called unlocked: an observer may post or remove observers.
  for (auto& o : observers) o();
}

}  // namespace host
}  // namespace kite
