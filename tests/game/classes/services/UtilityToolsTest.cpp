// UtilityTools, PlatformBridge and Apns: time, files and folders inside the
// writable folder, the device identifier's keychain item, notifications.
#include <sys/stat.h>

#include <filesystem>

#include "classes/LuaTools.h"
#include "classes/services/Apns.h"
#include "classes/services/PlatformBridge.h"
#include "classes/services/UtilityTools.h"
#include "game/classes/services/ServicesFixture.h"

namespace kite::test {
namespace {

using UtilityToolsTest = ServicesFixture;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Upper-case version 4 UUID text.
bool isUuid(const std::string& s) {
  if (s.size() != 36 || s[14] != '4' || std::string("89AB").find(s[19]) == std::string::npos) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
    if (!dash && std::string("0123456789ABCDEF").find(s[i]) == std::string::npos) return false;
  }
  return true;
}

// Milliseconds drop the microseconds below a whole millisecond.
TEST_F(UtilityToolsTest, MillisecondsOfATimeOfDay) {
  EXPECT_EQ(UtilityTools::millisecondsOf(1700000000, 999), 1700000000000LL);
  EXPECT_EQ(UtilityTools::millisecondsOf(1700000000, 1000), 1700000000001LL);
  EXPECT_EQ(UtilityTools::millisecondsOf(5, 999999), 5999LL);
  auto* u = UtilityTools::getInstance();
  const long long s = u->getCurrentSecond();
  const long long ms = u->getCurrentMillisecond();
  EXPECT_GE(ms / 1000, s);
  EXPECT_LE(ms / 1000 - s, 1);
}

// Folders are made 0755 whatever the umask, which is left as it was; an
// existing folder is fine; a missing parent or a path leaving the writable
// folder is refused.
TEST_F(UtilityToolsTest, CreateDirectory) {
  auto* u = UtilityTools::getInstance();
  const mode_t old = umask(077);
  EXPECT_TRUE(u->createDirectory((dir.path() + "cache").c_str()));
  EXPECT_EQ(umask(077), 077);
  umask(old);
  EXPECT_EQ(modeOf(dir.path() + "cache"), 0755);
  EXPECT_TRUE(u->createDirectory((dir.path() + "cache").c_str()));
  EXPECT_TRUE(u->createDirectory("relative"));
  EXPECT_EQ(modeOf(dir.path() + "relative"), 0755);
  for (const std::string& bad : {dir.path() + "no/parent", std::string("../escape"), std::string("/tmp/escape"),
                                 dir.path() + "x/../../escape", std::string("")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(u->createDirectory(bad.c_str()));
  }
  dir.write("plain", "");
  EXPECT_FALSE(u->createDirectory((dir.path() + "plain").c_str()));
}

// Renames inside the writable folder; either end outside it is refused.
TEST_F(UtilityToolsTest, FileRenameAndFileData) {
  auto* u = UtilityTools::getInstance();
  const std::string a = dir.write("a.txt", "alpha");
  EXPECT_TRUE(u->fileRename(a.c_str(), (dir.path() + "b.txt").c_str()));
  EXPECT_EQ(u->getFileData((dir.path() + "b.txt").c_str()), "alpha");
  EXPECT_EQ(u->getFileData((dir.path() + "a.txt").c_str()), "");
  EXPECT_FALSE(u->fileRename((dir.path() + "b.txt").c_str(), "/tmp/stolen.txt"));
  EXPECT_FALSE(u->fileRename("../b.txt", "c.txt"));
  EXPECT_FALSE(u->fileRename((dir.path() + "missing").c_str(), "c.txt"));
  EXPECT_EQ(u->getFileData((dir.path() + "b.txt").c_str()), "alpha");
}

// The identifier is a UUID kept in a 0600 file: the same on every call,
// new after the item is removed.
TEST_F(UtilityToolsTest, DeviceIdentifierIsKept) {
  auto* p = PlatformBridge::getInstance();
  const std::string id = p->getOpenUDID();
  EXPECT_TRUE(isUuid(id)) << id;
  EXPECT_EQ(p->getOpenUDID(), id);
  EXPECT_EQ(modeOf(dir.path() + ".keychain/brask.DeviceOpenUDID"), 0600);
  EXPECT_EQ(modeOf(dir.path() + ".keychain"), 0700);
  EXPECT_FALSE(host::keychainAdd("DeviceOpenUDID", "brask", "other"));  // never replaced
  EXPECT_EQ(p->getOpenUDID(), id);
  ASSERT_TRUE(host::keychainRemove("DeviceOpenUDID", "brask"));
  const std::string next = p->getOpenUDID();
  EXPECT_NE(next, id);
  EXPECT_EQ(p->getOpenUDID(), next);
  const int reach = p->checkInternetConnectStatus();
  EXPECT_TRUE(reach == 0 || reach == 1);
  PlatformBridge::destroyInstance();
}

// exitApp ends the process with status 0. The exiting child set up a
// fixture of its own, whose folder no destructor removes.
TEST_F(UtilityToolsTest, ExitAppEndsWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::error_code ignored;
        std::filesystem::remove_all(dir.path(), ignored);
        PlatformBridge::getInstance()->exitApp();
      },
      ::testing::ExitedWithCode(0), "");
}

// Cancelling matches value under key; a value no notification carries
// leaves them all; cancelling all clears the badge.
TEST_F(UtilityToolsTest, LocalNotifications) {
  Apns* apns = Apns::sharedInstance();
  apns->removeAllLocalNotification();
  LogCapture log;
  apns->createLocalNotification(60, "Your crops are ready", "crops", "kind");
  apns->createLocalNotification(120, "Energy is full", "energy", "kind");
  EXPECT_TRUE(log.contains("Your crops are ready"));
  ASSERT_EQ(apns->scheduledLocalNotifications().size(), 2u);
  const auto& first = apns->scheduledLocalNotifications()[0];
  EXPECT_EQ(first.repeatInterval, 2);
  EXPECT_EQ(first.badgeNumber, 1);
  EXPECT_EQ(first.userInfoKey, "kind");
  EXPECT_NEAR(static_cast<double>(first.fireDate - time(nullptr)), 60.0, 2.0);
  apns->removeLocalNotication("gold", "kind");
  apns->removeLocalNotication("crops", "other");
  EXPECT_EQ(apns->scheduledLocalNotifications().size(), 2u);
  apns->removeLocalNotication("crops", "kind");
  ASSERT_EQ(apns->scheduledLocalNotifications().size(), 1u);
  EXPECT_EQ(apns->scheduledLocalNotifications()[0].alertBody, "Energy is full");
  apns->removeAllLocalNotification();
  EXPECT_TRUE(apns->scheduledLocalNotifications().empty());
  EXPECT_EQ(apns->applicationBadgeNumber(), 0);
}

// The received-message handler becomes the script call helpers' handler;
// from Lua it is a function turned into a handler id.
TEST_F(UtilityToolsTest, RegistersTheReceivedMessageHandler) {
  const int before = LuaTools::getMsgHandler();
  UtilityTools::getInstance()->registerRevMessageScriptHandler(42);
  EXPECT_EQ(LuaTools::getMsgHandler(), 42);
  EXPECT_EQ(run("UtilityTools:getInstance():registerRevMessageScriptHandler(function() end)"), "");
  EXPECT_NE(LuaTools::getMsgHandler(), 42);
  EXPECT_NE(LuaTools::getMsgHandler(), 0);
  LuaTools::setMsgHandler(before);
}

}  // namespace
}  // namespace kite::test
