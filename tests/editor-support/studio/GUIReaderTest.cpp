#include <gtest/gtest.h>

#include <string>

#include "editor-support/studio/GUIReader.h"

namespace kitestudio {
namespace {

class GUIReaderTest : public ::testing::Test {
 protected:
  void TearDown() override { GUIReader::destroyInstance(); }
};

// The file path is a file name's directory, with its slash.
TEST_F(GUIReaderTest, DirectoryOfFileName) {
  struct Case {
    const char* fileName;
    const char* directory;
  } cases[] = {{"ui/main.json", "ui/"}, {"main.json", ""},  {"a/b/c.json", "a/b/"},
               {"/abs.json", "/"},      {"dir/", "dir/"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(GUIReader::directoryOf(c.fileName), c.directory) << c.fileName;
}

// Design sizes are stored under the file name followed by "width" and "height";
// a later store of the same name replaces both.
TEST_F(GUIReaderTest, DesignSizesPerFile) {
  GUIReader* reader = GUIReader::getInstance();
  ASSERT_NE(reader, nullptr);
  reader->storeFileDesignSize("ui/main.json", kite::Size(960, 640));
  reader->storeFileDesignSize("ui/other.json", kite::Size(10, 20));
  const kite::ValueMap& sizes = reader->getDesignSizes();
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_FLOAT_EQ(sizes.at("ui/main.jsonwidth").asFloat(), 960);
  EXPECT_FLOAT_EQ(sizes.at("ui/main.jsonheight").asFloat(), 640);
  EXPECT_EQ(sizes.at("ui/main.jsonwidth").getType(), kite::Value::Type::FLOAT);

  reader->storeFileDesignSize("ui/main.json", kite::Size(480, 320));
  EXPECT_TRUE(reader->getFileDesignSize("ui/main.json").equals(kite::Size(480, 320)));
  EXPECT_TRUE(reader->getFileDesignSize("ui/other.json").equals(kite::Size(10, 20)));
  EXPECT_TRUE(reader->getFileDesignSize("missing.json").equals(kite::Size(0, 0)));
}

// A new instance after destroyInstance starts empty.
TEST_F(GUIReaderTest, DestroyForgetsState) {
  GUIReader::getInstance()->setFilePath("ui/");
  GUIReader::getInstance()->storeFileDesignSize("ui/main.json", kite::Size(1, 2));
  EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "ui/");
  GUIReader::destroyInstance();
  GUIReader::destroyInstance();  // nothing to destroy
  EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "");
  EXPECT_TRUE(GUIReader::getInstance()->getDesignSizes().empty());
}

}  // namespace
}  // namespace kitestudio
