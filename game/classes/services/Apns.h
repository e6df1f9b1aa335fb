// Local notifications. The host keeps the scheduled ones in a list and logs
// what it would show; the badge number is kept beside them.
#pragma once

#include <string>
#include <vector>

class Apns {
 public:
  struct Notification {
    long long fireDate = 0;   // seconds since the epoch
    std::string timeZone;     // the system's default
    int repeatInterval = 2;   // the calendar unit "era": never repeats
    std::string soundName;
    std::string alertBody;
    int badgeNumber = 1;
    std::string userInfoKey;  // the user info holds one entry
    std::string userInfoValue;
  };

  static Apns* sharedInstance();

  void createLocalNotification(int seconds, const std::string& body, const std::string& value,
                               const std::string& key);
  // Cancels the first notification whose user info holds value under key.
  void removeLocalNotication(const std::string& value, const std::string& key);
  void removeAllLocalNotification();

  const std::vector<Notification>& scheduledLocalNotifications() const { return _scheduled; }
  int applicationBadgeNumber() const { return _badgeNumber; }

 private:
  Apns() = default;

  std::vector<Notification> _scheduled;
  int _badgeNumber = 0;
};
