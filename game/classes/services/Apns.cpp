/*
 * Keeps local notifications in memory. Creating one stamps it with an absolute fire time and the
 * current time zone and appends it. Removing one drops the first match on key and value, and
 * removing all also resets the badge number.
 */
#include "classes/services/Apns.h"

#include <ctime>

#include "foundation/Log.h"

Apns* Apns::sharedInstance() {
  static Apns* instance = new Apns();
  return instance;
}

void Apns::createLocalNotification(int seconds, const std::string& body, const std::string& value,
                                   const std::string& key) {
  Notification n;
  // The fire time is absolute: a clock reading of 1000 with seconds 60 gives 1060.
  n.fireDate = static_cast<long long>(time(nullptr)) + seconds;
  tzset();
  n.timeZone = tzname[0] ? tzname[0] : "UTC";
  n.soundName = "default";
  n.alertBody = body;
  n.userInfoKey = key;
  n.userInfoValue = value;
  _scheduled.push_back(n);
  kite::log("local notification in %d s: %s", seconds, body.c_str());
}

void Apns::removeLocalNotication(const std::string& value, const std::string& key) {
  for (auto it = _scheduled.begin(); it != _scheduled.end(); ++it) {
    if (it->userInfoKey == key && it->userInfoValue == value) {
      kite::log("local notification cancelled: %s", it->alertBody.c_str());
      // It returns right after erase, so the invalidated iterator is never advanced and at most
      // one entry goes.
      _scheduled.erase(it);
      return;
    }
  }
}

void Apns::removeAllLocalNotification() {
  _scheduled.clear();
  _badgeNumber = 0;
  kite::log("local notifications cancelled");
}
