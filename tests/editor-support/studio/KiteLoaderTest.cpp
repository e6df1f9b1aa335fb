#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor-support/studio/KiteLoader.h"
#include "support/BinaryJson.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"

namespace kitestudio {
namespace {

using kite::test::BinaryJson;
using kite::test::BinaryJsonHeader;
using kite::test::Bytes;
using kite::test::binaryJson;

// Writes the node back as JSON, as a reader sees it.
void write(KiteLoader& loader, stExpKiteNode* node, rapidjson::Writer<rapidjson::StringBuffer>& w,
           int depth = 0) {
  ASSERT_LT(depth, KiteLoader::KT_MAX_DEPTH);
  const char* value = node->GetValue(&loader);
  switch (node->GetType(&loader)) {
    case 0: w.Null(); break;
    case 1: w.Bool(false); break;
    case 2: w.Bool(true); break;
    case 5: w.String(value); break;
    case 6: w.RawValue(value, std::strlen(value), rapidjson::kNumberType); break;
    case 3:
    case 4: {
      const bool object = node->GetType(&loader) == 3;
      object ? w.StartObject() : w.StartArray();
      stExpKiteNode* children = node->GetChildArray(&loader);
      for (int i = 0; i < node->GetChildNum(); ++i) {
        if (object) w.Key(children[i].GetName(&loader));
        write(loader, children + i, w, depth + 1);
      }
      object ? w.EndObject() : w.EndArray();
      break;
    }
    default: ADD_FAILURE() << "type " << node->GetType(&loader);
  }
}

std::string backToJson(KiteLoader& loader) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> w(out);
  write(loader, loader.GetRootNode(), w);
  return out.GetString();
}

bool sameJson(const std::string& a, const std::string& b) {
  rapidjson::Document da, db;
  da.Parse(a.c_str());
  db.Parse(b.c_str());
  return !da.HasParseError() && !db.HasParseError() && da == db;
}

bool read(KiteLoader& loader, Bytes& file) {
  return loader.ReadKiteBinBuff(reinterpret_cast<char*>(file.data()), file.size());
}

const char* kDocument = R"({
  "name": "hero", "version": 0.3, "count": -12, "big": 1e300, "on": true, "off": false,
  "nothing": null, "empty": "", "text": "a \"quoted\" word",
  "bone_data": [
    {"name": "body", "x": 1.5, "display_data": [{"name": "body.png"}]},
    {"name": "arm", "x": -2, "display_data": []},
    {"name": "leg"}
  ],
  "numbers": [1, 2.25, -3], "mixed": [null, true, false, "s", [1, [2]], {}],
  "inner": {"deep": {"deeper": {"k": "v"}}}
})";

// Raw and zlib documents walk back to the JSON they were made from.
TEST(KiteLoaderTest, DocumentsWalkBackToTheirJson) {
  const BinaryJson doc = binaryJson(kDocument);
  ASSERT_FALSE(doc.body.empty());
  for (bool zlib : {false, true}) {
    SCOPED_TRACE(zlib ? "zlib" : "raw");
    Bytes file = doc.file(zlib);
    KiteLoader loader;
    EXPECT_EQ(loader.GetRootNode(), nullptr);
    ASSERT_TRUE(read(loader, file));
    kite::test::LogCapture log;
    EXPECT_TRUE(sameJson(backToJson(loader), kDocument)) << backToJson(loader);
    EXPECT_TRUE(log.lines().empty());
  }
}

// The format's own rules for names, types and value texts.
TEST(KiteLoaderTest, NodeKinds) {
  std::string many = "[";
  for (int i = 0; i < 255; ++i) many += (i ? "," : "") + std::to_string(i);
  many += "]";
  BinaryJson doc = binaryJson(R"({"s": "null", "n": null, "t": true, "f": false,
      "list": [{"a": 1}, {"a": 2}], "many": )" + many + "}");
  ASSERT_FALSE(doc.body.empty());
  // A boolean's text decides: "0" is false, anything else true.
  const int64_t one = doc.stringOffset("1");
  ASSERT_GE(one, 0);
  Bytes file = doc.file();
  KiteLoader loader;
  ASSERT_TRUE(read(loader, file));
  stExpKiteNode* root = loader.GetRootNode();
  ASSERT_EQ(root->GetType(&loader), 3);
  ASSERT_EQ(root->GetChildNum(), 6);
  stExpKiteNode* m = root->GetChildArray(&loader);

  EXPECT_STREQ(m[0].GetName(&loader), "s");
  EXPECT_EQ(m[0].GetType(&loader), 5);
  EXPECT_STREQ(m[0].GetValue(&loader), "");  // the text "null" of a string reads empty
  EXPECT_STREQ(m[0].GetValue(&loader), "");
  EXPECT_EQ(m[1].GetType(&loader), 0);
  EXPECT_STREQ(m[1].GetValue(&loader), "null");  // a null keeps it, though it shares the text
  EXPECT_EQ(m[2].GetType(&loader), 2);
  EXPECT_STREQ(m[2].GetValue(&loader), "1");
  EXPECT_EQ(m[3].GetType(&loader), 1);
  EXPECT_STREQ(m[3].GetValue(&loader), "0");
  // Array elements that are objects with no value text take their class's name.
  EXPECT_EQ(m[4].GetType(&loader), 4);
  stExpKiteNode* elements = m[4].GetChildArray(&loader);
  EXPECT_EQ(elements[0].GetType(&loader), 3);
  EXPECT_STREQ(elements[0].GetName(&loader), "list");
  EXPECT_STREQ(elements[1].GetChildArray(&loader)[0].GetValue(&loader), "2");
  // 255 children, each a scalar without class whose count byte is its type.
  EXPECT_EQ(m[5].GetChildNum(), 255);
  stExpKiteNode* numbers = m[5].GetChildArray(&loader);
  EXPECT_EQ(numbers[254].GetType(&loader), 6);
  EXPECT_EQ(numbers[254].GetChildNum(), 6);
  EXPECT_STREQ(numbers[254].GetValue(&loader), "254");
  EXPECT_STREQ(numbers[254].GetName(&loader), "many");

  // A second read keeps the first document.
  Bytes other = binaryJson(R"({"other": 1})").file();
  EXPECT_TRUE(read(loader, other));
  EXPECT_EQ(loader.GetRootNode(), root);
  EXPECT_STREQ(root->GetChildArray(&loader)[0].GetName(&loader), "s");
}

// Files the reader refuses as a whole: nothing is read, one line says why.
TEST(KiteLoaderTest, RefusedFiles) {
  const BinaryJson doc = binaryJson(R"({"a": [1, 2, 3], "b": "text"})");
  const uint32_t size = static_cast<uint32_t>(doc.body.size());
  const Bytes packed = doc.file(true);
  const int64_t packedSize = int64_t(packed.size()) - 88;
  struct Case {
    const char* what;
    Bytes file;
  };
  auto header = [&](BinaryJsonHeader h, bool zlib = false) { return doc.file(zlib, h); };
  auto cut = [](Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  std::vector<Case> cases = {
      {"shorter than the header", Bytes(87, 0)},
      {"stored body past the file", cut(doc.file(), 1)},
      {"compressed body past the file", cut(packed, 1)},
      {"body size past the file", header({size + 1})},
      {"empty body", header({0})},
      {"body size over the limit", header({int64_t(65) * 1024 * 1024})},
      {"stream inflates to less", header({size + 1, packedSize}, true)},
      {"stream inflates to more", header({size - 1, packedSize}, true)},
      {"stream cut short", header({size, packedSize - 4}, true)},
      {"not a zlib stream", header({-1, 8})},
      {"attribute table outside", header({-1, -1, size})},
      {"node table outside", header({-1, -1, -1, size - 15})},
      {"string area outside", header({-1, -1, -1, -1, 0xFFFFFFFFll})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    kite::test::LogCapture log;
    KiteLoader loader;
    EXPECT_FALSE(loader.ReadKiteBinBuff(reinterpret_cast<char*>(c.file.data()), c.file.size()));
    EXPECT_EQ(loader.GetRootNode(), nullptr);
    EXPECT_FALSE(log.lines().empty());
  }
  // The limit is a setting.
  KiteLoader::setMaxBodySize(size - 1);
  Bytes file = doc.file();
  KiteLoader small;
  EXPECT_FALSE(read(small, file));
  KiteLoader::setMaxBodySize(64u * 1024 * 1024);
  KiteLoader fits;
  EXPECT_TRUE(read(fits, file));
}

// Broken offsets inside records: the node reads as null, empty, childless,
// with one log line per document and no read outside the body.
TEST(KiteLoaderTest, BrokenRecordsReadAsNull) {
  // Root record 0; members 1 "a" (array), 2 "b", 3 "c"; elements 4, 5.
  const std::string json = R"({"a": [{"x": 1}, 7], "b": "text", "c": true})";
  enum Broken { kType, kName, kValue, kChildren };
  struct Case {
    const char* what;
    size_t record;   // the record patched and read back
    size_t at;       // byte offset within it
    uint32_t value;  // written little-endian, `width` bytes
    int width;
    Broken broken;
  };
  const std::vector<Case> cases = {
      {"class index past the body", 2, 0, 0x7FFF, 2, kType},
      {"attribute index past the body", 2, 2, 0x7FFF, 2, kName},
      {"value text past the body", 2, 8, 0x7FFFFFF0, 4, kValue},
      {"boolean text past the body", 3, 8, 0xFFFFFFFF, 4, kType},
      {"child array past the body", 1, 12, 0xFFFFFF00, 4, kChildren},
      {"element name past the body", 5, 12, 0xFFFFFFF0, 4, kName},
      {"element class past the body", 4, 0, 0x1000, 2, kType},
      {"type out of range", 5, 4, 200, 1, kType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BinaryJson doc = binaryJson(json);
    ASSERT_EQ(doc.nodeCount, 7u);
    for (int i = 0; i < c.width; ++i)
      doc.body[doc.node(c.record) + c.at + i] = static_cast<unsigned char>(c.value >> (8 * i));
    Bytes file = doc.file();
    KiteLoader loader;
    ASSERT_TRUE(read(loader, file));
    kite::test::LogCapture log;
    // Every node of the document, twice.
    for (int pass = 0; pass < 2; ++pass)
      loader.walk([&](stExpKiteNode* node, int) {
        node->GetType(&loader);
        node->GetName(&loader);
        node->GetValue(&loader);
        return true;
      });
    stExpKiteNode* broken = loader.GetRootNode() + c.record;
    switch (c.broken) {
      case kType: EXPECT_EQ(broken->GetType(&loader), 0); break;
      case kName: EXPECT_STREQ(broken->GetName(&loader), ""); break;
      case kValue: EXPECT_STREQ(broken->GetValue(&loader), ""); break;
      case kChildren: {
        // The children of a broken array are null nodes without children.
        stExpKiteNode* children = broken->GetChildArray(&loader);
        ASSERT_NE(children, nullptr);
        EXPECT_EQ(children[1].GetType(&loader), 0);
        EXPECT_STREQ(children[1].GetName(&loader), "");
        EXPECT_STREQ(children[1].GetValue(&loader), "");
        EXPECT_EQ(children[1].GetChildNum(), 0);
        break;
      }
    }
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

// A string whose terminator is past the body reads as empty.
TEST(KiteLoaderTest, UnterminatedString) {
  BinaryJson doc = binaryJson(R"({"k": "zz"})");
  ASSERT_EQ(doc.body.back(), 0);
  ASSERT_EQ(doc.stringOffset("k"), int64_t(doc.body.size() - doc.stringAreaOffset - 2));
  doc.body.back() = 'k';
  Bytes file = doc.file();
  KiteLoader loader;
  ASSERT_TRUE(read(loader, file));
  kite::test::LogCapture log;
  stExpKiteNode* member = loader.GetRootNode()->GetChildArray(&loader);
  EXPECT_STREQ(member->GetName(&loader), "");
  EXPECT_STREQ(member->GetValue(&loader), "zz");
  EXPECT_EQ(log.lines().size(), 1u);
}

// A child array that points back at its own node ends the walk at the depth limit.
TEST(KiteLoaderTest, SelfPointingChildArrayStops) {
  // A long string makes room for more walk steps than the depth limit.
  BinaryJson doc = binaryJson(R"({"a": [[[1]], 2], "pad": ")" + std::string(4000, 'p') + "\"}");
  // Record 1 is "a"; its children start at record 2. Point them at record 1.
  const size_t at = doc.node(1) + 12;
  kite::test::putLE32(doc.body, at, 16);
  Bytes file = doc.file();
  KiteLoader loader;
  ASSERT_TRUE(read(loader, file));
  kite::test::LogCapture log;
  int deepest = 0;
  size_t visits = 0;
  loader.walk([&](stExpKiteNode*, int depth) {
    deepest = std::max(deepest, depth);
    ++visits;
    return true;
  });
  EXPECT_LT(deepest, KiteLoader::KT_MAX_DEPTH);
  EXPECT_EQ(deepest, KiteLoader::KT_MAX_DEPTH - 1);
  EXPECT_LE(visits, (doc.body.size() - doc.nodeTableOffset) / 16);
  EXPECT_TRUE(log.contains("depth 64"));
}

}  // namespace
}  // namespace kitestudio

namespace kitestudio {
namespace {

// Writes the fuzz target's seeds (run with --gtest_also_run_disabled_tests
// from the source root): a good raw and zlib document, a self-pointing child
// array, offsets past the body and a body size past the file.
TEST(KiteLoaderTest, DISABLED_WriteFuzzSeeds) {
  const std::string dir = "tests/fuzz/corpus/studio_loader/";
  const BinaryJson doc = binaryJson(kDocument);
  ASSERT_TRUE(kite::test::writeFile(dir + "bjson_document.ksb", doc.file()));
  ASSERT_TRUE(kite::test::writeFile(dir + "bjson_document_zlib.ksb", doc.file(true)));
  BinaryJson self = binaryJson(R"({"a": [[[1]], 2]})");
  kite::test::putLE32(self.body, self.node(1) + 12, 16);
  ASSERT_TRUE(kite::test::writeFile(dir + "bjson_self_pointing.ksb", self.file()));
  BinaryJson past = binaryJson(R"({"a": [{"x": 1}, 7], "b": "text"})");
  kite::test::putLE32(past.body, past.node(1) + 12, 0xFFFFFF00);
  kite::test::putLE32(past.body, past.node(2) + 8, 0x7FFFFFF0);
  past.body[past.node(4)] = 0x40;
  ASSERT_TRUE(kite::test::writeFile(dir + "bjson_offsets_past_body.ksb", past.file()));
  BinaryJsonHeader longer;
  longer.bodySize = int64_t(doc.body.size()) + 64;
  ASSERT_TRUE(kite::test::writeFile(dir + "bjson_body_past_file.ksb", doc.file(false, longer)));
}

}  // namespace
}  // namespace kitestudio
