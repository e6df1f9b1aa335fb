/*
 * Tests property-list XML through FileUtils: how each element kind maps to a Value type, empty
 * results for a wrong root or malformed input, log lines that place parse errors, round trips of
 * the writable kinds and of awkward strings, and refusal of text XML cannot hold. It also checks
 * UserDefault persistence built on top of that. The fixture points the host FileUtils at a fresh
 * temporary resource folder and recreates the singleton, so relative names such as "k.plist"
 * resolve into it. Two further tests cover the host PlistObject tree directly and how the writable
 * folder is derived from XDG_DATA_HOME and the resource folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/FileUtils.h"
#include "foundation/UserDefault.h"
#include "platform/host/FileUtilsHost.h"
#include "platform/host/PropertyList.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::FileUtils;
using kite::Value;
using kite::ValueMap;
using kite::ValueVector;
using kite::test::TempDir;

namespace {

// Wraps the body in the XML declaration and a plist element, so the body becomes the root element.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

class PropertyListTest : public ::testing::Test {
 protected:
  // The existing instance is destroyed before the folder is set, so the instance that getInstance
  // builds afterwards resolves names against this test's folder.
  void SetUp() override {
    FileUtils::destroyInstance();
    kite::FileUtilsHost::setResourceFolder(dir.path());
    fu = FileUtils::getInstance();
  }
  // Destroying the instance here means no FileUtils outlives the temporary folder it was pointed
  // at.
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
  // The map should end up with 8 keys: big, neg, half, yes, no, s, e and list. The date and data
  // entries are dropped together with their keys. Inside list, the date is skipped, which leaves
  // 1, 3, an empty array and a dict.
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
  // 4294967297 is 2^32 + 1. Keeping only the low 32 bits gives 1.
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
  // An empty <string/> still gives a STRING value.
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
  // An array root gives an empty map, whether read from a file or from data, yet the same file
  // reads fine as a vector.
  EXPECT_TRUE(fu->getValueMapFromFile("a.plist").empty());
  EXPECT_TRUE(fu->getValueMapFromData(array.data(), static_cast<int>(array.size())).empty());
  ValueVector v = fu->getValueVectorFromFile("a.plist");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].asString(), "two");

  dir.write("d.plist", plist("<dict/>"));
  EXPECT_TRUE(fu->getValueVectorFromFile("d.plist").empty());
  EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
  // The inputs are a key without a value, a value without a key, an integer that is not a number,
  // undecodable data, an unclosed dict and an unknown root element. Any of them empties the whole
  // result. Well-formed data is only skipped, but undecodable data fails the parse.
  for (const char* bad : {"<dict><key>a</key></dict>", "<dict><integer>1</integer></dict>",
                          "<dict><key>a</key><integer>x1</integer></dict>",
                          "<dict><key>a</key><data>T===</data></dict>", "<dict><key>a</key>",
                          "<foo/>"}) {
    std::string text = plist(bad);
    EXPECT_TRUE(fu->getValueMapFromData(text.data(), static_cast<int>(text.size())).empty()) << bad;
  }
  // A null buffer or a negative size gives an empty map.
  EXPECT_TRUE(fu->getValueMapFromData(nullptr, 10).empty());
  EXPECT_TRUE(fu->getValueMapFromData("x", -1).empty());
}

// A file that does not parse gives one line naming the file, the line and
// what was wrong; an element of an unknown kind is left out with a line and
// the keys around it are kept.
TEST_F(PropertyListTest, BadFilesSayWhereAndUnknownElementsKeepTheRest) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  const struct {
    const char* body;  // from line 3 on
    const char* logged;
    std::vector<std::string> keys;  // what the map holds
  } cases[] = {
      {"<dict>\n<key>a</key>\n<string>x</dict>\n</plist>", "is not a property list: line 5: mismatched element", {}},
      {"<dict>\n<key>a</key>\n<integer>x1</integer>\n</dict>\n</plist>",
       "is not a property list: line 5: <integer> is not a whole number", {}},
      {"<dict>\n<string>a</string>\n</dict>\n</plist>", "is not a property list: line 4: <string> in a <dict>", {}},
      {"<dict>\n<key>a</key>\n</dict>\n</plist>", "is not a property list: line 4: <key> without a value", {}},
      {"<array/>\n</plist>", "its root is not a dictionary", {}},
      {"<dict>\n<key>gold</key><integer>5</integer>\n<key>tint</key><color>red</color>\n"
       "<key>name</key><string>Ann</string>\n<key>more</key><dict><key>x</key><vec/></dict>\n</dict>\n</plist>",
       "bad.plist: line 5: unknown element <color> left out (and 1 more)", {"gold", "more", "name"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string path = dir.write("bad.plist", head + c.body);
    kite::test::LogCapture logs;
    ValueMap m = fu->getValueMapFromFile("bad.plist");
    std::vector<std::string> keys;
    for (const auto& e : m) keys.push_back(e.first);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys);
    // Each file must produce exactly one log line, and it must contain the full path and the
    // reason.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains(path)) << logs.lines()[0];
    EXPECT_TRUE(logs.contains(c.logged)) << logs.lines()[0];
  }
  dir.write("list.plist", head + "<array><integer>1</integer>\n<foo><bar/></foo><integer>3</integer></array></plist>");
  kite::test::LogCapture logs;
  ValueVector v = fu->getValueVectorFromFile("list.plist");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].asInt(), 3);
  EXPECT_TRUE(logs.contains("list.plist: line 4: unknown element <foo> left out"));
  const std::string data = head + "<dict><key>a</key>\n<string>x</dict></plist>";
  EXPECT_TRUE(fu->getValueMapFromData(data.data(), static_cast<int>(data.size())).empty());
  EXPECT_TRUE(logs.contains("property-list data is not a property list: line 4: mismatched element"));
}

// What is written reads back the same, FLOAT as DOUBLE, unwritable kinds gone.
TEST_F(PropertyListTest, RoundTrip) {
  // INT_MIN is written as -2147483647 - 1 because 2147483648 on its own is not an int literal.
  ValueMap inner{{"deep", Value(ValueVector{Value(1), Value("two"), Value(ValueMap{})})}};
  ValueMap m{{"i", Value(-2147483647 - 1)},
             {"f", Value(0.25f)},
             {"d", Value(1.0 / 3.0)},
             {"b", Value(true)},
             {"s", Value("<tag> & \"quote\" \xc3\xa9")},
             {"empty", Value("")},
             {"none", Value()},
             {"byte", Value(static_cast<unsigned char>(7))},
             {"map", Value(inner)}};
  const std::string path = dir.path() + "out.plist";
  ASSERT_TRUE(fu->writeToFile(m, path));
  ValueMap back = fu->getValueMapFromFile(path);
  // Of the 9 entries, the null value and the unsigned char cannot be written, which leaves 7. The
  // float 0.25 comes back as an exact DOUBLE.
  EXPECT_EQ(back.size(), 7u);
  EXPECT_EQ(back["i"].asInt(), -2147483647 - 1);
  EXPECT_EQ(back["f"].getType(), Value::Type::DOUBLE);
  EXPECT_EQ(back["f"].asDouble(), 0.25);
  EXPECT_EQ(back["d"].asDouble(), 1.0 / 3.0);
  EXPECT_TRUE(back["b"].asBool());
  EXPECT_EQ(back["s"].asString(), m["s"].asString());
  EXPECT_EQ(back["empty"].asString(), "");
  EXPECT_EQ(back.count("none") + back.count("byte"), 0u);
  const ValueVector& deep = back["map"].asValueMap().at("deep").asValueVector();
  ASSERT_EQ(deep.size(), 3u);
  EXPECT_EQ(deep[1].asString(), "two");
  EXPECT_EQ(deep[2].getType(), Value::Type::MAP);

  // The null entry is dropped when written, so 2.5 moves from index 2 to index 1.
  ValueVector vec{Value(1), Value(), Value(2.5)};
  ASSERT_TRUE(fu->writeValueVectorToFile(vec, path));
  ValueVector vback = fu->getValueVectorFromFile(path);
  ASSERT_EQ(vback.size(), 2u);
  EXPECT_EQ(vback[1].asDouble(), 2.5);
  // Writing into a folder that does not exist fails.
  EXPECT_FALSE(fu->writeToFile(m, dir.path() + "no/dir/x.plist"));
}

// Texts the reader would change or drop (control characters, carriage
// returns, all-blank texts), as values and as keys, come back as written
// through the file utilities and through the user defaults after a restart.
TEST_F(PropertyListTest, OddTextsRoundTrip) {
  // Each text is used both as a value under "value " + text and as a key, and the list keeps them
  // in order. That gives 25 entries in total, all of which must come back.
  const std::string texts[] = {"a\1b", "\x1f\x7f", "a\rb", "x\r\ny", "\r", "   ", "\t", "\n", " \t\r\n",
                               "  a  ", "<a>&amp;", "\x1b[0m"};
  ValueMap m;
  for (const std::string& text : texts) {
    m["value " + text] = Value(text);
    m[text] = Value("key");
  }
  m["list"] = Value(ValueVector(std::begin(texts), std::end(texts)));
  const std::string path = dir.path() + "odd.plist";
  ASSERT_TRUE(fu->writeToFile(m, path));
  ValueMap back = fu->getValueMapFromFile(path);
  ASSERT_EQ(back.size(), m.size());
  for (const std::string& text : texts) {
    EXPECT_EQ(back["value " + text].asString(), text);
    EXPECT_EQ(back[text].asString(), "key");
  }
  const ValueVector& list = back["list"].asValueVector();
  ASSERT_EQ(list.size(), std::size(texts));
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].asString(), texts[i]);

  // The user defaults store lives in the writable folder. Destroying the instance in between
  // forces the next getInstance to read what was saved.
  fu->setWritablePath(dir.path());
  kite::UserDefault::destroyInstance();
  for (const std::string& text : texts) {
    kite::UserDefault::getInstance()->setStringForKey(("value " + text).c_str(), text);
    kite::UserDefault::getInstance()->setStringForKey(text.c_str(), "key");
  }
  kite::UserDefault::destroyInstance();  // a new run reads the file
  for (const std::string& text : texts) {
    EXPECT_EQ(kite::UserDefault::getInstance()->getStringForKey(("value " + text).c_str()), text);
    EXPECT_EQ(kite::UserDefault::getInstance()->getStringForKey(text.c_str()), "key");
  }
  kite::UserDefault::destroyInstance();
  fu->setWritablePath("");
}

// Text XML cannot hold (a zero byte, bytes that are not UTF-8) refuses the
// whole write with a line naming where it is; the file keeps what it held.
TEST_F(PropertyListTest, UnholdableTextRefusesTheWrite) {
  const std::string path = dir.path() + "save.plist";
  const ValueMap good{{"name", Value("ok")}};
  // The length is passed explicitly so the zero byte stays in the string; building it from the
  // literal alone would stop at the zero.
  const std::string zero("a\0b", 3);
  struct Case {
    ValueMap map;
    std::string logged;  // where the line says the text is
  } cases[] = {
      {{{"name", Value(zero)}}, "\"name\""},
      {{{"name", Value("\xff")}}, "\"name\""},
      {{{"bad\xff", Value(1)}}, "\"bad\\xff\""},
      {{{"deep", Value(ValueMap{{"list", Value(ValueVector{Value("x"), Value(zero)})}})}}, "\"deep.list[1]\""},
      {{{"name", Value("ok")}, {"\xc0\x80", Value(1)}}, "\"\\xc0\\x80\""},
  };
  for (const Case& c : cases) {
    // Each case first writes a good file, and the refused write must leave its bytes unchanged.
    // The expected log names where the bad text sits: a key, a dotted path with list indices, or
    // key bytes shown as backslash-x escapes.
    ASSERT_TRUE(fu->writeToFile(good, path));
    const std::string before = fu->getStringFromFile(path);
    kite::test::LogCapture logs;
    EXPECT_FALSE(fu->writeToFile(c.map, path)) << c.logged;
    EXPECT_TRUE(logs.contains(c.logged)) << c.logged;
    EXPECT_EQ(fu->getStringFromFile(path), before) << c.logged;
  }

  // The user defaults refuse such a value when it is set; the rest is kept.
  fu->setWritablePath(dir.path());
  kite::UserDefault::destroyInstance();
  // Only the value holding a zero byte is refused. After a restart, "name" gives its default and
  // "other" is still there.
  kite::UserDefault::getInstance()->setStringForKey("name", zero);
  kite::UserDefault::getInstance()->setStringForKey("other", "kept");
  kite::UserDefault::destroyInstance();
  EXPECT_EQ(kite::UserDefault::getInstance()->getStringForKey("name", "none"), "none");
  EXPECT_EQ(kite::UserDefault::getInstance()->getStringForKey("other"), "kept");
  kite::UserDefault::destroyInstance();

  // A saved file holding such text (made by another writer) loses only that
  // entry, so every later save still succeeds; the file as it was is set aside.
  const std::string original = plist("<dict><key>bad</key><string>\xff</string>"
                                     "<key>good</key><string>g</string></dict>");
  // A stored file with an unholdable string loses only that entry when it is loaded. The untouched
  // original is copied to the ".damaged" name, and the next save succeeds.
  dir.write("UserDefaults.plist", original);
  kite::test::LogCapture logs;
  kite::UserDefault::getInstance()->setStringForKey("later", "saved");
  EXPECT_TRUE(logs.contains("set aside as " + dir.path() + "UserDefaults.plist.damaged"));
  EXPECT_EQ(fu->getStringFromFile(dir.path() + "UserDefaults.plist.damaged"), original);
  kite::UserDefault::destroyInstance();
  EXPECT_EQ(kite::UserDefault::getInstance()->getStringForKey("good"), "g");
  EXPECT_EQ(kite::UserDefault::getInstance()->getStringForKey("later"), "saved");
  EXPECT_EQ(kite::UserDefault::getInstance()->getStringForKey("bad", "gone"), "gone");
  kite::UserDefault::destroyInstance();
  fu->setWritablePath("");
}

// The host object tree keeps data, dates and wide integers through the XML form.
TEST(HostPropertyList, ObjectTreeRoundTrip) {
  using kite::host::PlistObject;
  // Data objects of every length from zero to five bytes, including empty ones and bytes above
  // 127, must come back byte for byte.
  PlistObject root = PlistObject::makeDictionary();
  const unsigned char bytes[] = {0, 1, 2, 250, 251};
  for (size_t n = 0; n <= sizeof bytes; ++n)
    root.set("data" + std::to_string(n), PlistObject::makeData(bytes, n));
  // The value 2^40 does not fit in 32 bits. Unlike the Value path, the host tree keeps the full
  // 64-bit integer.
  root.set("wide", PlistObject::makeInteger(int64_t(1) << 40));
  root.set("inf", PlistObject::makeReal(-1.0 / 0.0));
  std::string xml;
  ASSERT_TRUE(kite::host::serializePropertyList(root, xml));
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

// The writable folder: an explicit setting, else the game's own folder in the
// per-user data folder, named after its bundle identifier or its folder.
TEST(FileUtilsHost, WritablePath) {
  // dir stands in for the per-user data folder through XDG_DATA_HOME, and games holds one folder
  // per game. The environment variable and the resource folder are both restored at the end.
  TempDir dir, games;
  FileUtils::destroyInstance();
  const std::string oldResources = kite::FileUtilsHost::getResourceFolder();
  const char* old = getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  const std::string plist = "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>%s</string></dict></plist>";
  // Builds an Info.plist whose bundle identifier is id by replacing the %s placeholder.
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
    // The expected folder is the data folder plus a fixed subfolder plus the derived name, and
    // getWritablePath must also create that folder.
    const std::string expected = dir.path() + "tovarn/" + c.expected + "/";
    EXPECT_EQ(fu->getWritablePath(), expected);
    EXPECT_TRUE(fu->isDirectoryExist(expected));
    FileUtils::destroyInstance();
  }
  FileUtils* fu = FileUtils::getInstance();
  // An explicit setting takes priority over the derived folder.
  fu->setWritablePath("/elsewhere/");
  EXPECT_EQ(fu->getWritablePath(), "/elsewhere/");
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  FileUtils::destroyInstance();
  kite::FileUtilsHost::setResourceFolder(oldResources);
}
