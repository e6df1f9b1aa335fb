#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/FileUtils.h"
#include "platform/host/FileUtilsHost.h"
#include "platform/host/PropertyList.h"
#include "support/TempDir.h"

using kite::FileUtils;
using kite::Value;
using kite::ValueMap;
using kite::ValueVector;
using kite::test::TempDir;

namespace {

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

class PropertyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::destroyInstance();
    kite::FileUtilsHost::setResourceFolder(dir.path());
    fu = FileUtils::getInstance();
  }
  void TearDown() override {
    FileUtils::destroyInstance();
    kite::FileUtilsHost::setResourceFolder("");
  }
  TempDir dir;
  FileUtils* fu = nullptr;
};

}  // namespace

// The kind mapping: 32-bit integers, doubles, booleans, skipped dates and data.
TEST_F(PropertyListTest, ReadsKinds) {
  dir.write("k.plist",
            plist("<dict><key>big</key><integer>4294967297</integer>"
                  "<key>neg</key><integer>-5</integer>"
                  "<key>half</key><real>0.5</real>"
                  "<key>yes</key><true/><key>no</key><false/>"
                  "<key>when</key><date>2020-01-01T00:00:00Z</date>"
                  "<key>blob</key><data>TWFu</data>"
                  "<key>s</key><string>a &amp; b</string><key>e</key><string/>"
                  "<key>list</key><array><integer>1</integer><date>2020-01-01T00:00:00Z</date>"
                  "<integer>3</integer><array/><dict><key>in</key><string>x</string></dict></array>"
                  "</dict>"));
  ValueMap m = fu->getValueMapFromFile("k.plist");
  EXPECT_EQ(m.size(), 8u);
  EXPECT_EQ(m["big"].getType(), Value::Type::INTEGER);
  EXPECT_EQ(m["big"].asInt(), 1);
  EXPECT_EQ(m["neg"].asInt(), -5);
  EXPECT_EQ(m["half"].getType(), Value::Type::DOUBLE);
  EXPECT_EQ(m["half"].asDouble(), 0.5);
  EXPECT_EQ(m["yes"].getType(), Value::Type::BOOLEAN);
  EXPECT_TRUE(m["yes"].asBool());
  EXPECT_FALSE(m["no"].asBool());
  EXPECT_EQ(m.count("when"), 0u);
  EXPECT_EQ(m.count("blob"), 0u);
  EXPECT_EQ(m["s"].asString(), "a & b");
  EXPECT_EQ(m["e"].getType(), Value::Type::STRING);
  const ValueVector& list = m["list"].asValueVector();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].asInt(), 1);
  EXPECT_EQ(list[1].asInt(), 3);
  EXPECT_EQ(list[2].getType(), Value::Type::VECTOR);
  EXPECT_EQ(list[3].asValueMap().at("in").asString(), "x");
}

// A root of the wrong kind, a malformed file or a missing one give empty results.
TEST_F(PropertyListTest, WrongRootsAndBadInputAreEmpty) {
  const std::string array = plist("<array><integer>1</integer><string>two</string></array>");
  dir.write("a.plist", array);
  EXPECT_TRUE(fu->getValueMapFromFile("a.plist").empty());
  EXPECT_TRUE(fu->getValueMapFromData(array.data(), static_cast<int>(array.size())).empty());
  ValueVector v = fu->getValueVectorFromFile("a.plist");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].asString(), "two");

  dir.write("d.plist", plist("<dict/>"));
  EXPECT_TRUE(fu->getValueVectorFromFile("d.plist").empty());
  EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
  for (const char* bad : {"<dict><key>a</key></dict>", "<dict><integer>1</integer></dict>",
                          "<dict><key>a</key><integer>x1</integer></dict>",
                          "<dict><key>a</key><data>T===</data></dict>", "<dict><key>a</key>",
                          "<foo/>"}) {
    std::string text = plist(bad);
    EXPECT_TRUE(fu->getValueMapFromData(text.data(), static_cast<int>(text.size())).empty()) << bad;
  }
  EXPECT_TRUE(fu->getValueMapFromData(nullptr, 10).empty());
  EXPECT_TRUE(fu->getValueMapFromData("x", -1).empty());
}

// What is written reads back the same, FLOAT as DOUBLE, unwritable kinds gone.
TEST_F(PropertyListTest, RoundTrip) {
  ValueMap inner{{"deep", Value(ValueVector{Value(1), Value("two"), Value(ValueMap{})})}};
  ValueMap m{{"i", Value(-2147483647 - 1)},
             {"f", Value(0.25f)},
             {"d", Value(1.0 / 3.0)},
             {"b", Value(true)},
             {"s", Value("<tag> & \"quote\" \xc3\xa9")},
             {"empty", Value("")},
             {"none", Value()},
             {"byte", Value(static_cast<unsigned char>(7))},
             {"bad\xff", Value(1)},
             {"badvalue", Value("\xc0\x80")},
             {"map", Value(inner)}};
  const std::string path = dir.path() + "out.plist";
  ASSERT_TRUE(fu->writeToFile(m, path));
  ValueMap back = fu->getValueMapFromFile(path);
  EXPECT_EQ(back.size(), 7u);
  EXPECT_EQ(back["i"].asInt(), -2147483647 - 1);
  EXPECT_EQ(back["f"].getType(), Value::Type::DOUBLE);
  EXPECT_EQ(back["f"].asDouble(), 0.25);
  EXPECT_EQ(back["d"].asDouble(), 1.0 / 3.0);
  EXPECT_TRUE(back["b"].asBool());
  EXPECT_EQ(back["s"].asString(), m["s"].asString());
  EXPECT_EQ(back["empty"].asString(), "");
  EXPECT_EQ(back.count("none") + back.count("byte") + back.count("badvalue"), 0u);
  const ValueVector& deep = back["map"].asValueMap().at("deep").asValueVector();
  ASSERT_EQ(deep.size(), 3u);
  EXPECT_EQ(deep[1].asString(), "two");
  EXPECT_EQ(deep[2].getType(), Value::Type::MAP);

  ValueVector vec{Value(1), Value(), Value(2.5)};
  ASSERT_TRUE(fu->writeValueVectorToFile(vec, path));
  ValueVector vback = fu->getValueVectorFromFile(path);
  ASSERT_EQ(vback.size(), 2u);
  EXPECT_EQ(vback[1].asDouble(), 2.5);
  EXPECT_FALSE(fu->writeToFile(m, dir.path() + "no/dir/x.plist"));
}

// The host object tree keeps data, dates and wide integers through the XML form.
TEST(HostPropertyList, ObjectTreeRoundTrip) {
  using kite::host::PlistObject;
  PlistObject root = PlistObject::makeDictionary();
  const unsigned char bytes[] = {0, 1, 2, 250, 251};
  for (size_t n = 0; n <= sizeof bytes; ++n)
    root.set("data" + std::to_string(n), PlistObject::makeData(bytes, n));
  root.set("wide", PlistObject::makeInteger(int64_t(1) << 40));
  root.set("inf", PlistObject::makeReal(-1.0 / 0.0));
  std::string xml = kite::host::serializePropertyList(root);
  PlistObject back;
  ASSERT_TRUE(kite::host::parsePropertyList(xml.data(), xml.size(), back));
  for (size_t n = 0; n <= sizeof bytes; ++n) {
    const PlistObject* d = back.find("data" + std::to_string(n));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, PlistObject::Kind::DATA);
    EXPECT_EQ(d->text, std::string(reinterpret_cast<const char*>(bytes), n));
  }
  EXPECT_EQ(back.find("wide")->integer, int64_t(1) << 40);
  EXPECT_EQ(back.find("inf")->real, -1.0 / 0.0);
}

// An atomic write leaves no temporary file and sets the requested mode.
TEST(HostPropertyList, AtomicWrite) {
  TempDir dir;
  const std::string path = dir.path() + "f";
  ASSERT_TRUE(kite::host::writeFileAtomically(path, "one", 0600));
  ASSERT_TRUE(kite::host::writeFileAtomically(path, "two", 0600));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 3);
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(kite::host::writeFileAtomically(dir.path() + "no/f", "x", 0600));
}

// The writable folder: an explicit setting, else the game's own folder in the
// per-user data folder, named after its bundle identifier or its folder.
TEST(FileUtilsHost, WritablePath) {
  TempDir dir, games;
  FileUtils::destroyInstance();
  const std::string oldResources = kite::FileUtilsHost::getResourceFolder();
  const char* old = getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  const std::string plist = "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>%s</string></dict></plist>";
  auto withId = [&](const std::string& id) {
    std::string text = plist;
    return text.replace(text.find("%s"), 2, id);
  };
  games.write("breakout/Info.plist", withId("org.example.breakout"));
  games.write("odd id/Info.plist", withId("../a b"));
  games.write("my game!/main.lua", "");
  games.write("no id/Info.plist", "<plist version=\"1.0\"><dict/></plist>");
  const struct {
    const char* folder;
    const char* expected;
  } cases[] = {
      {"breakout", "org.example.breakout"}, {"odd id", ".._a_b"}, {"my game!", "my_game_"},
      {"no id", "no_id"}, {"breakout/..", "game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    kite::FileUtilsHost::setResourceFolder(games.path() + c.folder);
    FileUtils* fu = FileUtils::getInstance();
    const std::string expected = dir.path() + "tovarn/" + c.expected + "/";
    EXPECT_EQ(fu->getWritablePath(), expected);
    EXPECT_TRUE(fu->isDirectoryExist(expected));
    FileUtils::destroyInstance();
  }
  FileUtils* fu = FileUtils::getInstance();
  fu->setWritablePath("/elsewhere/");
  EXPECT_EQ(fu->getWritablePath(), "/elsewhere/");
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  FileUtils::destroyInstance();
  kite::FileUtilsHost::setResourceFolder(oldResources);
}
