#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/LogCapture.h"

namespace {

// The widget readers' sources, from the source root.
std::string studioSource(const std::string& name) {
  std::ifstream in(kite::test::fixturePath("../../engine/editor-support/studio/" + name));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string withoutComments(const std::string& source) {
  return std::regex_replace(source, std::regex("//[^\n]*"), "");
}

// A spelling of the key tables written out again in a widget reader would be
// a second place for it: every reader names a property through its row.
TEST(WidgetKeysTest, SpellingsLiveInTheKeyTablesAlone) {
  const std::string table = withoutComments(studioSource("WidgetKeys.h"));
  ASSERT_FALSE(table.empty()) << "WidgetKeys.h not found";
  std::set<std::string> spellings;
  const std::regex quoted("\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), quoted); it != std::sregex_iterator(); ++it) {
    spellings.insert((*it)[0]);
  }
  EXPECT_GT(spellings.size(), 100u);

  const char* readers[] = {
      "ButtonReader.cpp",      "CheckBoxReader.cpp",   "ImageViewReader.cpp",  "LayoutReader.cpp",
      "ListViewReader.cpp",    "LoadingBarReader.cpp", "PageViewReader.cpp",   "ScrollViewReader.cpp",
      "SliderReader.cpp",      "TextAtlasReader.cpp",  "TextBMFontReader.cpp", "TextFieldReader.cpp",
      "TextReader.cpp",        "WidgetImages.cpp",     "WidgetReader.cpp",     "WidgetPropertiesReader0250.cpp",
      "WidgetPropertiesReader0300.cpp",
  };
  for (const char* reader : readers) {
    const std::string source = withoutComments(studioSource(reader));
    ASSERT_FALSE(source.empty()) << reader << " not found";
    for (const std::string& spelling : spellings) {
      EXPECT_EQ(source.find(spelling), std::string::npos) << reader << " spells " << spelling << " itself";
    }
  }
}

}  // namespace
