#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "foundation/FileUtils.h"
#include "foundation/UserDefault.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::FileUtils;
using kite::UserDefault;
using kite::test::TempDir;

namespace {

class UserDefaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefault::destroyInstance();
    FileUtils::getInstance()->setWritablePath(dir.path());
    ud = UserDefault::getInstance();
  }
  void TearDown() override {
    UserDefault::destroyInstance();
    FileUtils::getInstance()->setWritablePath("");
  }
  // A new run of the process over the same folder.
  void restart() {
    UserDefault::destroyInstance();
    ud = UserDefault::getInstance();
  }
  void writeLegacy(const std::string& body) {
    dir.write("Caches/UserDefault.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><userDefaultRoot>" + body +
                  "</userDefaultRoot>");
  }
  std::string legacyText() { return FileUtils::getInstance()->getStringFromFile(legacyPath()); }
  std::string legacyPath() { return dir.path() + "Caches/UserDefault.xml"; }

  TempDir dir;
  UserDefault* ud = nullptr;
};

}  // namespace

// Values are visible at once and persist into the next run, in a 0600 file.
TEST_F(UserDefaultTest, PersistsAcrossRuns) {
  EXPECT_EQ(ud->getIntegerForKey("n", 3), 3);
  EXPECT_EQ(ud->getStringForKey("unset"), "");
  ud->setIntegerForKey("n", 7);
  EXPECT_EQ(ud->getIntegerForKey("n", 3), 7);
  ud->setBoolForKey("b", true);
  ud->setFloatForKey("f", 1.5f);
  ud->setDoubleForKey("d", 0.1);
  ud->setStringForKey("s", "h\xc3\xa9llo <&>");
  const unsigned char bytes[] = {0, 1, 255};
  kite::Data data;
  data.copy(bytes, 3);
  ud->setDataForKey("data", data);

  restart();
  EXPECT_EQ(ud->getIntegerForKey("n"), 7);
  EXPECT_TRUE(ud->getBoolForKey("b"));
  EXPECT_EQ(ud->getFloatForKey("f"), 1.5f);
  EXPECT_EQ(ud->getDoubleForKey("d"), 0.1);
  EXPECT_EQ(ud->getStringForKey("s"), "h\xc3\xa9llo <&>");
  kite::Data back = ud->getDataForKey("data");
  ASSERT_EQ(back.getSize(), 3);
  EXPECT_EQ(back.getBytes()[2], 255);

  struct stat st;
  ASSERT_EQ(stat((dir.path() + "UserDefaults.plist").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ud->deleteValueForKey("n");
  restart();
  EXPECT_EQ(ud->getIntegerForKey("n", -1), -1);
}

// Stored values read with another kind are converted; bad keys are ignored.
TEST_F(UserDefaultTest, KindConversionAndBadKeys) {
  ud->setStringForKey("num", "12abc");
  EXPECT_EQ(ud->getIntegerForKey("num"), 12);
  EXPECT_EQ(ud->getDoubleForKey("num"), 12.0);
  EXPECT_TRUE(ud->getBoolForKey("num"));
  ud->setIntegerForKey("i", 5);
  EXPECT_EQ(ud->getStringForKey("i"), "5");
  EXPECT_TRUE(ud->getDataForKey("i").isNull());
  kite::Data d;
  d.copy(reinterpret_cast<const unsigned char*>("x"), 1);
  ud->setDataForKey("blob", d);
  EXPECT_EQ(ud->getIntegerForKey("blob", 9), 9);

  kite::test::LogCapture logs;
  ud->setIntegerForKey("bad\xff", 1);
  ud->setStringForKey("k", "\xff");
  ud->setIntegerForKey(nullptr, 1);
  EXPECT_EQ(ud->getIntegerForKey("bad\xff", 4), 4);
  EXPECT_EQ(ud->getStringForKey("k", "dflt"), "dflt");
  EXPECT_EQ(ud->getIntegerForKey(nullptr, 2), 2);
  EXPECT_TRUE(logs.contains("not valid UTF-8"));
}

// A legacy value moves into the store once and leaves the file; a later set
// wins in later runs; the emptied file is deleted on the next lookup.
TEST_F(UserDefaultTest, LegacyFileMigratesOnce) {
  writeLegacy("<level>12</level><flag>TRUE</flag><on>true</on><blob>TWFu</blob>"
              "<broken>T===</broken><empty/>");
  ASSERT_TRUE(UserDefault::isXMLFileExist());
  EXPECT_EQ(ud->getIntegerForKey("level", 0), 12);
  EXPECT_EQ(legacyText().find("level"), std::string::npos);
  ud->setIntegerForKey("level", 5);
  restart();
  EXPECT_EQ(ud->getIntegerForKey("level", 0), 5);

  EXPECT_FALSE(ud->getBoolForKey("flag", true));
  EXPECT_TRUE(ud->getBoolForKey("on", false));
  kite::Data blob = ud->getDataForKey("blob");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(blob.getBytes()),
                        static_cast<size_t>(blob.getSize())),
            "Man");
  // Undecodable data stays in the file; the store answers.
  EXPECT_TRUE(ud->getDataForKey("broken").isNull());
  EXPECT_NE(legacyText().find("broken"), std::string::npos);
  // An element without text is dropped and the store consulted.
  EXPECT_EQ(ud->getStringForKey("empty", "d"), "d");
  EXPECT_EQ(legacyText().find("empty"), std::string::npos);

  ud->setDataForKey("broken", kite::Data());
  EXPECT_TRUE(UserDefault::isXMLFileExist());
  ud->getIntegerForKey("anything");
  EXPECT_FALSE(UserDefault::isXMLFileExist());
}

// A deleted key does not come back from the legacy file.
TEST_F(UserDefaultTest, DeletedKeyStaysDeleted) {
  writeLegacy("<gold>100</gold><keep>1</keep>");
  ud->deleteValueForKey("gold");
  EXPECT_EQ(ud->getIntegerForKey("gold", -1), -1);
  restart();
  EXPECT_EQ(ud->getIntegerForKey("gold", -1), -1);
  EXPECT_EQ(ud->getIntegerForKey("keep", -1), 1);
}

// Unreadable legacy files are reported and ignored.
TEST_F(UserDefaultTest, DamagedLegacyFile) {
  kite::test::LogCapture logs;
  dir.write("Caches/UserDefault.xml", "");
  EXPECT_EQ(ud->getIntegerForKey("x", 4), 4);
  EXPECT_TRUE(logs.contains("can not read xml file"));
  dir.write("Caches/UserDefault.xml", "not xml at all");
  EXPECT_EQ(ud->getIntegerForKey("x", 4), 4);
  EXPECT_TRUE(logs.contains("read root node error"));
}

// A damaged store file is set aside beside itself (a free ".damaged" name)
// before anything can overwrite it, with one line saying where; the getters
// give their defaults and later saves go to a fresh file.
TEST_F(UserDefaultTest, DamagedStoreIsSetAside) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"not a property list", "line 1:"},
      {head + "<dict><key>gold</key><integer>5</integer>\n<key>name</key><string>Ann</dict></plist>",
       "line 4: mismatched element"},
      {head + "<array><integer>5</integer></array></plist>", "its root is not a dictionary"},
      {head + "<dict><key>gold</key><integer>5</integer>\n<key>tint</key><color/></dict></plist>",
       "line 4: unknown element <color> left out"},
  };
  const std::string store = dir.path() + "UserDefaults.plist";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string aside = store + ".damaged" + (n++ ? "-" + std::to_string(n) : "");
    dir.write("UserDefaults.plist", c.text);
    kite::test::LogCapture logs;
    restart();
    EXPECT_EQ(ud->getIntegerForKey("gold", -1), -1);
    ud->setIntegerForKey("level", 3);
    ud->flush();
    restart();
    EXPECT_EQ(ud->getIntegerForKey("level"), 3);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains(store + " is damaged (")) << logs.lines()[0];
    EXPECT_TRUE(logs.contains(c.why)) << logs.lines()[0];
    EXPECT_TRUE(logs.contains("set aside as " + aside)) << logs.lines()[0];
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(aside), c.text);
  }
  // Every damaged file is still there, as it was.
  EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(store + ".damaged"), cases[0].text);
}
