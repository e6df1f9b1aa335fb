// The host's default notification centre: observers by name, called on the
// thread that posts. Posts carry no object.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kite {
namespace host {

class NotificationCenter {
 public:
  using Observer = std::function<void()>;

  static NotificationCenter* getInstance();

  // `owner` identifies the observer for removeObserver.
  void addObserver(const void* owner, const std::string& name, Observer observer);
  // Removes every observation of `owner`; none of its observers runs after this returns
  // on the posting thread.
  void removeObserver(const void* owner);
  void postNotification(const std::string& name);

 private:
  struct Entry {
    const void* owner;
    std::string name;
    Observer observer;
  };
  std::mutex _mutex;
  std::vector<Entry> _entries;
};

}  // namespace host
}  // namespace kite
